/*
 * Redirects the process's environment to folders under one temporary root and puts the old values
 * back on destruction. The constructor saves the variables, then creates each folder and sets its
 * variable. Objects that overlap must go in reverse order of creation, since each restores the
 * values it found.
 */
#include "TempPrefs.h"

#include <QDir>
#include <QFile>

namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR"};
// The explicit length makes this one zero byte instead of an empty array. An environment value
// can't contain that byte, so a variable set to empty is still told apart from an unset one.
const QByteArray kUnset("\0", 1);
} // namespace

TempPrefs::TempPrefs()
{
    const QString base = m_dir.path();
    const QList<QPair<const char*, QString>> values = {
        {"HOME", base + QStringLiteral("/home")},
        {"XDG_CONFIG_HOME", base + QStringLiteral("/config")},
        {"XDG_DATA_HOME", base + QStringLiteral("/data")},
        {"XDG_CACHE_HOME", base + QStringLiteral("/cache")},
        {"XDG_RUNTIME_DIR", base + QStringLiteral("/runtime")},
        {"XDG_DOCUMENTS_DIR", base + QStringLiteral("/home/Documents")},
    };
    for (const char* name : kVariables)
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset});
    for (const auto& [name, path] : values) {
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TempPrefs::~TempPrefs()
{
    for (const auto& [name, value] : m_saved) {
        if (value == kUnset)
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString TempPrefs::configHome() const
{
    return root() + QStringLiteral("/config");
}

QString TempPrefs::runtimeDir() const
{
    return root() + QStringLiteral("/runtime");
}
