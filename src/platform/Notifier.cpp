/*
 * Sends a notification as an asynchronous D-Bus call and falls back to a tray balloon, both when
 * there is no session bus and when the reply is an error. The availability check looks at the same
 * two routes in the same order, but its questions to the bus wait for their answers, while notify
 * does not wait for the service's reply.
 */
#include "platform/Notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

bool trayShowsMessages()
{
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

void trayMessage(const QString& title, const QString& text)
{
    if (!trayShowsMessages())
        return;
    // Made on the first fallback and reused, so repeated messages add no further icons. It stays
    // shown because Qt drops a balloon whose icon is hidden.
    static QSystemTrayIcon* tray = nullptr;
    if (!tray) {
        tray = new QSystemTrayIcon;
        tray->show();
    }
    tray->showMessage(title, text);
}

} // namespace

void RealNotifier::notify(const QString& title, const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        trayMessage(title, text);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"), kService,
                                                       QStringLiteral("Notify"));
    // application, replaces id, icon, summary, body, actions, hints, time-out (-1: the service's own)
    call << QStringLiteral("Quillmar") << uint(0) << QString() << title << text << QStringList() << QVariantMap()
         << int(-1);
    // Owned by the application object, so the fallback still works if this notifier is gone before
    // the reply comes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [title, text](QDBusPendingCallWatcher* w) {
        if (w->isError())
            trayMessage(title, text);
        // Deferred, since the watcher is still emitting its signal here.
        w->deleteLater();
    });
}

bool RealNotifier::available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        // A service the bus starts on the first call is not registered before it.
        if (bus.interface()->isServiceRegistered(kService).value())
            return true;
        if (bus.interface()->activatableServiceNames().value().contains(kService))
            return true;
    }
    return trayShowsMessages();
}
