/*
 * Runs Xvfb as a helper process and takes the display name from the number the server reports, so
 * display() is set only once start() has succeeded.
 */
#include "XvfbServer.h"

#include <QStandardPaths>

bool XvfbServer::start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_error = "Xvfb is needed (scripts/install-deps installs it)";
        return false;
    }
    // With -displayfd the server picks a free number itself and writes it to descriptor 1, its
    // standard output.
    if (!m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")})) {
        m_error = "Xvfb did not start";
        return false;
    }
    // Blocks until the number is there; a line "99" gives ":99" below.
    const QByteArray number = m_server.waitForLine().trimmed();
    if (number.isEmpty()) {
        m_error = "Xvfb gave no display number";
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}
