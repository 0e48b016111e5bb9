// TempPrefs: points HOME and the XDG folders (configuration, data, cache, runtime) at a
// fresh temporary folder for as long as it lives, so the program's preferences folder and
// documents never touch the real ones. The test main makes one before the application
// object exists; tests can make more for a clean start.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

class TempPrefs {
public:
    TempPrefs();
    ~TempPrefs();
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    QString root() const { return m_dir.path(); }
    QString configHome() const;  // XDG_CONFIG_HOME
    QString runtimeDir() const;  // XDG_RUNTIME_DIR (mode 0700)

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;  // variable, old value ("\0" when unset)
};
