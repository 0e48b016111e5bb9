// The application's serial port list read from a "ports.ini" that names one device, in a
// temporary folder the caller keeps.
#pragma once

#include "app/App.h"
#include "system/SerialPortList.h"

#include <QFile>
#include <QTemporaryDir>

inline bool listOnlyPort(const QTemporaryDir& lists, const QString& device)
{
    QFile ini(lists.filePath(QStringLiteral("ports.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(QFile::encodeName(device) + '\n') < 0)
        return false;
    ini.close();
    App* app = App::instance();
    app->serialPortList().locations = {lists.path(), lists.path()};
    app->GetSerialPorts(false, true);
    return true;
}
