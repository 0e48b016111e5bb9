/*
 * Asks python3 once for its own sys.executable and keeps the answer in a static; when nothing is
 * printed, the plain name serves.
 */
#include "TestPython.h"

#include <QProcess>

QString testPython()
{
    static const QString path = [] {
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
        p.waitForFinished(30000);
        const QString exe = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return exe.isEmpty() ? QStringLiteral("python3") : exe;
    }();
    return path;
}
