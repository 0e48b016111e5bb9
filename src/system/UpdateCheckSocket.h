// UpdateCheckSocket: one update check. CheckUpdate starts an HTTP GET of "Quillmar.ver" in
// the update server's "/version/" folder (or "/version/dev/" for development releases) and
// returns; when the answer comes, a status of 200 with a six-field version text is compared
// with the running program and reported through report() (only a newer version when the
// check reports new versions only). A failure (status, text, network, proxy, time-out, an
// answer over 4 KiB) is reported through failed(), with its reason, by a check that reports
// every outcome (one the user asked for); a check that reports new versions only (the one at
// start) ends silently. finished() always ends a check. The answer is only read as a
// version: nothing downloaded is run or kept.
//
// The proxy's user and password travel as the request header "Proxy-Authorization" for an
// http server; for https they go to the proxy's own authentication, since a header would
// travel inside the tunnel to the server. Neither is ever logged.
//
// Deleting the socket aborts its request without a report.
#pragma once

#include "system/AboutModule.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateCheckSocket : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Newer, Same, Older };
    struct Result {
        Outcome outcome = Outcome::Same;
        AboutModule::Version online;
        AboutModule::Version running;
    };

    explicit UpdateCheckSocket(QObject* parent = nullptr);
    ~UpdateCheckSocket() override;

    // An empty address or port 0: no proxy (the request goes out directly).
    void setProxy(const QString& address, int port);
    void setProxyCredentials(const QString& user, const QString& password);

    bool mReportNewOnly = false;
    // Starts the request and returns at once.
    void CheckUpdate(bool reportNewOnly, const QUrl& server, bool beta);
    bool isRunning() const;
    QUrl requestedUrl() const { return m_url; }

    // "<server>/version/Quillmar.ver" or "<server>/version/dev/Quillmar.ver".
    static QUrl RequestUrl(const QUrl& server, bool beta);
    // "Basic " and the Base64 of "user:password" on one line.
    static QByteArray BasicAuthorization(const QString& user, const QString& password);
    // Evaluates an answer as the check does; none when nothing is to be reported.
    static std::optional<Result> Evaluate(int status, const QByteArray& body, bool reportNewOnly);

    // How long a request may take before it ends silently (ms); tests shorten it.
    static int TimeoutMs;
    static constexpr qint64 MaxAnswerBytes = 4096;

signals:
    void report(const UpdateCheckSocket::Result& result);
    // Why the check could not tell ("No answer from ... within 15 seconds.").
    void failed(const QString& reason);
    void finished();

private:
    void Event_PageReceived(int status, const QByteArray& body);
    void replyFinished();
    void fail(const QString& reason);
    void end();

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_proxyAddress;
    int m_proxyPort = 0;
    QString m_proxyUser;
    QString m_proxyPassword;
    bool m_hasCredentials = false;
    QUrl m_url;
    bool m_tooLong = false;  // aborted: the answer passed MaxAnswerBytes
    bool m_done = false;
};
