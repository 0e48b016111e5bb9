/*
 * Runs a private dbus-daemon for the object's lifetime. start() finds the executable, writes a
 * configuration into the temporary folder, launches the daemon on it and reads back the address it
 * prints. A step that fails puts its reason in m_error and ends the start with false.
 */
#include "SessionBus.h"

#include <QFile>
#include <QStandardPaths>

bool SessionBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = "dbus-daemon is needed (scripts/install-deps installs it)";
        return false;
    }
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly)) {
        m_error = "no temporary folder for the bus";
        return false;
    }
    // With unix:dir= the daemon makes up the socket's name inside the folder, so the address is
    // known only from what --print-address prints.
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir="
                 + QFile::encodeName(m_dir.path())
                 + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
    // The daemon is another process and reads the file by name, so the buffered text must be
    // written out before it starts.
    config.close();
    if (!m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address")})) {
        m_error = "dbus-daemon did not start";
        return false;
    }
    m_address = QString::fromUtf8(m_daemon.waitForLine()).trimmed();
    if (m_address.isEmpty())
        m_error = "dbus-daemon gave no address";
    return !m_address.isEmpty();
}
