/*
 * Writes the device as the only line of ports.ini, then points both locations of the current
 * AppPorts, which must exist, at that folder and calls GetSerialPorts().
 */
#include "ListedPorts.h"

#include "prefs/AppPorts.h"
#include "system/SerialPortList.h"

#include <QFile>
#include <QTemporaryDir>

bool listOnlyPort(const QTemporaryDir& lists, const QString& device)
{
    QFile ini(lists.filePath(QStringLiteral("ports.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(QFile::encodeName(device) + '\n') < 0)
        return false;
    ini.close();
    AppPorts* app = AppPorts::current();
    app->serialPortList().locations = {lists.path(), lists.path()};
    app->GetSerialPorts(false, true);
    return true;
}
