// RuntimeException: the base of the program's own exceptions. C++ exceptions carry no call
// stack, so this one records where it was made: the frames of the stack at construction,
// innermost first, each as its demangled function signature ("winTerm::Send(QString const&,
// bool)"), or as "<module>+0x<offset>" where the symbol is not exported. The crash report
// prints them through StackCleaner (ui/StackCleaner.h).
//
//   throw RuntimeException("no such window");
//   catch (const RuntimeException& e) { e.Stack(); }
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const QString& message);
    explicit RuntimeException(const char* message);

    const QStringList& Stack() const { return m_stack; }
    QString Message() const { return QString::fromUtf8(what()); }

    // The caller's stack, innermost frame first, leaving out `skip` frames above the caller.
    // Never throws; at most 64 frames.
    static QStringList CaptureStack(int skip = 0) noexcept;

private:
    QStringList m_stack;
};
