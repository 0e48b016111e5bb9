#include "platform/NamedMutex.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

QString NamedMutex::runtimeFolder()
{
    // Qt creates the runtime folder with mode 0700 when XDG_RUNTIME_DIR is unset.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

NamedMutex::NamedMutex(const QString& name)
    : m_path(runtimeFolder() + QLatin1Char('/') + name + QStringLiteral(".lock")),
      m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead owner makes the lock stale, never its age: a first instance may run for weeks.
    m_lock->setStaleLockTime(0);
}

NamedMutex::~NamedMutex()
{
    leave();
}

bool NamedMutex::tryEnter()
{
    if (m_held)
        return true;
    m_held = m_lock->tryLock(0);
    if (m_held)
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    return m_held;
}

void NamedMutex::leave()
{
    if (!m_held)
        return;
    m_lock->unlock();
    m_held = false;
}
