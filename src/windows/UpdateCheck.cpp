/*
 * Starts an update check with the current preferences and shows its result in a modal message.
 * CheckUpdate retires the socket of the previous check, makes a new one, sets its proxy, connects
 * its signals and then starts it. The socket answers through those signals, which call
 * ReportUpdate or ReportFailure. Both show whatever they are given: reportNewOnly goes to the
 * socket and is not looked at here again.
 */
#include "windows/UpdateCheck.h"

#include "platform/OpenUrl.h"
#include "prefs/AppPrefs.h"
#include "ui/MyMessageDialog.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// A phrase the message box must not wrap ("Version: 2.4.0 (Build 1425)"): its blanks do
// not break.
QString unbroken(QString phrase)
{
    return phrase.replace(QLatin1Char(' '), QChar(0x00A0));
}

QPointer<UpdateCheckSocket>& latestUpdateCheck()
{
    // The QPointer turns null by itself when the socket is deleted, so callers get null and not a
    // dangling pointer.
    static QPointer<UpdateCheckSocket> socket;
    return socket;
}

} // namespace

namespace AboutModule {

UpdateCheckSocket* mUpdateCheckSocket()
{
    return latestUpdateCheck();
}

void CheckUpdate(bool reportNewOnly)
{
    AppPrefs* app = AppPrefs::current();
    if (!app)
        return;
    if (UpdateCheckSocket* old = latestUpdateCheck()) {
        // It may be inside its own report (a modal message): disconnected, it tells nothing
        // more and goes once control is back in the event loop.
        old->disconnect();
        old->deleteLater();
    }
    // The application object is the parent, so the socket is freed at exit at the latest.
    auto* socket = new UpdateCheckSocket(QCoreApplication::instance());
    latestUpdateCheck() = socket;
    if (app->Pref_UseProxy) {
        socket->setProxy(app->Pref_ProxyIP, int(app->Pref_ProxyPort));
        if (app->Pref_UseProxyAuthentication)
            socket->setProxyCredentials(app->Pref_ProxyUsername, app->Pref_ProxyPassword);
    } else {
        socket->setProxy(QString(), 0);
    }
    QObject::connect(socket, &UpdateCheckSocket::report, socket, &ReportUpdate);
    QObject::connect(socket, &UpdateCheckSocket::failed, socket, &ReportFailure);
    // The socket of the latest check is kept after it finishes, so mUpdateCheckSocket can still
    // return it; the next CheckUpdate deletes it.
    QObject::connect(socket, &UpdateCheckSocket::finished, socket, [socket] {
        if (latestUpdateCheck() != socket)
            socket->deleteLater();
    });
    socket->CheckUpdate(reportNewOnly, QUrl(app->Pref_UpdateServer), app->Pref_UpdateCheckBeta);
}

void ReportUpdate(const UpdateCheckSocket::Result& r)
{
    const QString running = VersionString(r.running, false);
    const QString online = VersionString(r.online, false);
    MyMessageDialog d;
    d.Title = QStringLiteral("Quillmar");
    d.Icon = Prompter::Icon::Note;
    d.ActionButton.Caption = QStringLiteral("OK");
    d.AlternateActionButton.Caption = QStringLiteral("Visit Website");
    d.AlternateActionButton.Visible = r.outcome == UpdateCheckSocket::Outcome::Newer;
    d.CancelButton.Visible = false;
    switch (r.outcome) {
    case UpdateCheckSocket::Outcome::Newer:
        d.Message = QStringLiteral("A new version is available online.");
        d.Explanation = unbroken(QStringLiteral("Your version: ") + running) + u'\n'
                        + unbroken(QStringLiteral("New version: ") + online);
        break;
    case UpdateCheckSocket::Outcome::Same:
        d.Message = QStringLiteral("Your version is up to date.");
        d.Explanation = unbroken(QStringLiteral("Version: ") + running);
        break;
    case UpdateCheckSocket::Outcome::Older:
        d.Message = QStringLiteral("Your version is newer than the online version.");
        d.Explanation = unbroken(QStringLiteral("Your version: ") + running) + u'\n'
                        + unbroken(QStringLiteral("Online version: ") + online);
        break;
    }
    const bool final = r.online.size() == 6 && r.online.at(3) == 3;
    // ShowModal tells the pressed button by its address. "Visit Website" is visible for Newer
    // alone, so the other outcomes end here.
    if (d.ShowModal() != &d.AlternateActionButton)
        return;
    // The preferences are fetched again, as the message may have been open for long. The relative
    // "dev/" replaces what follows the last slash of the path: "/app/" gives "/app/dev/", but
    // "/app" gives "/dev/".
    if (AppPrefs* app = AppPrefs::current())
        OpenUrl::orShowAddress(final ? app->WebsiteUrl : app->WebsiteUrl.resolved(QUrl(QStringLiteral("dev/"))));
}

void ReportFailure(const QString& reason)
{
    MyMessageDialog d;
    d.Title = QStringLiteral("Quillmar");
    d.Icon = Prompter::Icon::Caution;
    d.Message = QStringLiteral("Could not check for updates.");
    d.Explanation = reason;
    d.ShowModal();
}

} // namespace AboutModule
