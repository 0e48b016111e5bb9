#include "platform/Notifier.h"

#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>

void RealNotifier::notify(const QString& title, const QString& text)
{
    const QString notifySend = QStandardPaths::findExecutable(QStringLiteral("notify-send"));
    if (!notifySend.isEmpty()) {
        QProcess::startDetached(notifySend, {QStringLiteral("--app-name=Quillmar"), QStringLiteral("--"), title, text});
        return;
    }
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        static QSystemTrayIcon* tray = nullptr;
        if (!tray) {
            tray = new QSystemTrayIcon;
            tray->show();
        }
        tray->showMessage(title, text);
    }
}
