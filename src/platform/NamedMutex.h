// NamedMutex: a lock between processes of one user, named like the program, that elects
// the first running copy. It is the kernel's flock on a file in a folder private to the
// user (runtimeFolder), so no other user can take or probe it, and it ends with the process
// that holds it: a file left by a killed copy, whatever it holds, never keeps the next out.
//
//   NamedMutex m(QStringLiteral("Quillmar"));
//   if (m.tryEnter()) ...   // the first instance; trying again in it succeeds
//   m.leave();              // harmless when this process never held it
#pragma once

#include <QString>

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

    // The per-user folder that holds the lock and the single-instance socket: the runtime
    // folder when it is private to the user (0700, the user's own), else "Quillmar/runtime"
    // in the user's cache folder; never a shared folder. Empty when neither can be had;
    // the copy then runs on its own (tryEnter succeeds, no channel).
    static QString runtimeFolder();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_held = false;
};
