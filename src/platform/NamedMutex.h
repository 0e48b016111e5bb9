// NamedMutex: a lock between processes of one user, named like the program, that elects
// the first running copy. It is a lock file in the user's runtime folder (mode 0700), so
// no other user can take or probe it; a lock left by a killed process is taken over.
//
//   NamedMutex m(QStringLiteral("Quillmar"));
//   if (m.tryEnter()) ...   // the first instance; trying again in it succeeds
//   m.leave();              // harmless when this process never held it
#pragma once

#include <QString>
#include <memory>

class QLockFile;

class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the lock without waiting; true when this process holds it afterwards.
    bool tryEnter();
    void leave();
    bool held() const { return m_held; }

    // The per-user folder that holds the lock and the single-instance socket.
    static QString runtimeFolder();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
