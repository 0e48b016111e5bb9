/*
 * Runs one update check per object on top of a network reply. CheckUpdate() sends the request,
 * replyFinished() sorts the outcome into a received page or a failure, and end() sets m_done and
 * emits finished(). The proxy settings are read while the request is built, so they must be set
 * before CheckUpdate(). m_done is not reset, so an object that has ended reports nothing for a
 * second check. An unusable address or proxy port ends the check inside CheckUpdate() itself, so
 * the signals must be connected beforehand.
 */
#include "system/UpdateCheckSocket.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

int UpdateCheckSocket::TimeoutMs = 15000;

namespace {

QString answerTooLong(const QUrl& url)
{
    return QStringLiteral("The answer of %1 is too long for a version number.").arg(url.host());
}

} // namespace

UpdateCheckSocket::UpdateCheckSocket(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

UpdateCheckSocket::~UpdateCheckSocket()
{
    m_done = true;  // an abort below reports nothing
    if (m_reply) {
        // abort() emits finished() at once, so the connection is cut first; otherwise
        // replyFinished() would run on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UpdateCheckSocket::setProxy(const QString& address, int port)
{
    m_proxyAddress = address;
    m_proxyPort = port;
}

void UpdateCheckSocket::setProxyCredentials(const QString& user, const QString& password)
{
    m_proxyUser = user;
    m_proxyPassword = password;
    m_hasCredentials = true;
}

QUrl UpdateCheckSocket::RequestUrl(const QUrl& server, bool beta)
{
    QString base = server.toString(QUrl::FullyEncoded);
    // Trailing slashes go so that the joined path has no double one: a base ending in /u// gives
    // /u/version/Quillmar.ver.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + (beta ? QStringLiteral("/version/dev/") : QStringLiteral("/version/")) + QStringLiteral("Quillmar.ver"),
                QUrl::StrictMode);
}

QByteArray UpdateCheckSocket::BasicAuthorization(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

bool UpdateCheckSocket::isRunning() const
{
    return !m_done && m_reply;
}

void UpdateCheckSocket::CheckUpdate(bool reportNewOnly, const QUrl& server, bool beta)
{
    mReportNewOnly = reportNewOnly;
    m_url = RequestUrl(server, beta);
    if (!m_url.isValid() || (m_url.scheme() != QLatin1String("http") && m_url.scheme() != QLatin1String("https"))) {
        fail(QStringLiteral("The update server's address is not a web address: \"%1\".").arg(server.toString()));
        end();
        return;
    }

    QNetworkRequest request(m_url);
    request.setTransferTimeout(TimeoutMs);
    // A redirect is an answer other than 200, like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    // NoProxy is set explicitly, so an application-wide proxy is not used when this check has none
    // of its own.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (!m_proxyAddress.isEmpty() && m_proxyPort > 65535) {
        // A proxy that cannot be reached: not around it either.
        fail(QStringLiteral("The proxy's port %1 is not a port number.").arg(m_proxyPort));
        end();
        return;
    }
    if (!m_proxyAddress.isEmpty() && m_proxyPort > 0) {
        // The checks above keep the port within 1 to 65535, so narrowing it to 16 bits loses
        // nothing.
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, m_proxyAddress, quint16(m_proxyPort));
        if (m_hasCredentials) {
            if (m_url.scheme() == QLatin1String("http")) {
                request.setRawHeader("Proxy-Authorization", BasicAuthorization(m_proxyUser, m_proxyPassword));
            } else {
                proxy.setUser(m_proxyUser);
                proxy.setPassword(m_proxyPassword);
            }
        }
    }
    m_manager->setProxy(proxy);

    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // total is -1 when the length is unknown, so the received bytes are tested as well; an
        // announced length over the limit stops the transfer early.
        if ((received > MaxAnswerBytes || total > MaxAnswerBytes) && m_reply) {
            // Set before abort(), which runs replyFinished() straight away; there the flag tells
            // this cancellation from a time-out.
            m_tooLong = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheckSocket::replyFinished);
}

void UpdateCheckSocket::replyFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // The reply is still emitting its signal, so its deletion is left to the event loop; its data
    // stays readable below.
    reply->deleteLater();
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // A report is a modal message: a check started from inside it may delete this one.
    const QPointer<UpdateCheckSocket> alive(this);
    if (m_tooLong) {
        fail(answerTooLong(m_url));
    } else if (error == QNetworkReply::NoError || (error >= QNetworkReply::ContentAccessDenied && status > 0)) {
        // An HTTP error such as 404 also arrives here, with its status. One byte past the limit is
        // read so that an overlong body shows: 4097 bytes fail the size test, 4096 pass.
        Event_PageReceived(status, reply->read(MaxAnswerBytes + 1));
    } else if (error == QNetworkReply::OperationCanceledError) {
        // Only the transfer's time-out cancels it: a socket deleted reports nothing.
        const int seconds = (TimeoutMs + 999) / 1000;
        // The seconds are rounded up: 15000 ms gives 15, 500 ms gives 1.
        fail(QStringLiteral("No answer from %1 within %2 %3.")
                 .arg(m_url.host())
                 .arg(seconds)
                 .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds")));
    } else if (error >= QNetworkReply::ProxyConnectionRefusedError && error < QNetworkReply::ContentAccessDenied) {
        fail(QStringLiteral("The proxy %1:%2 could not be used: %3.").arg(m_proxyAddress).arg(m_proxyPort).arg(reply->errorString()));
    } else {
        fail(QStringLiteral("%1 could not be reached: %2.").arg(m_url.host(), reply->errorString()));
    }
    if (alive)
        end();
}

std::optional<UpdateCheckSocket::Result> UpdateCheckSocket::Evaluate(int status, const QByteArray& body, bool reportNewOnly)
{
    if (status != 200 || body.size() > MaxAnswerBytes)
        return std::nullopt;
    const std::optional<AboutModule::Version> online = AboutModule::ParseVersionText(body);
    if (!online)
        return std::nullopt;
    Result r;
    r.online = *online;
    r.running = AboutModule::CurrentVersion();
    const quint64 onlineNumber = AboutModule::VersionNumber(r.online);
    const quint64 runningNumber = AboutModule::VersionNumber(r.running);
    r.outcome = runningNumber < onlineNumber ? Outcome::Newer : runningNumber == onlineNumber ? Outcome::Same : Outcome::Older;
    if (reportNewOnly && r.outcome != Outcome::Newer)
        return std::nullopt;
    return r;
}

void UpdateCheckSocket::Event_PageReceived(int status, const QByteArray& body)
{
    if (m_done)
        return;
    // When Evaluate() gives nothing, its tests are repeated one by one to find the reason; a valid
    // version that is merely not newer matches none of them and passes in silence.
    if (const std::optional<Result> r = Evaluate(status, body, mReportNewOnly))
        emit report(*r);
    else if (status != 200)
        fail(QStringLiteral("%1 answered with status %2.").arg(m_url.host()).arg(status));
    else if (body.size() > MaxAnswerBytes)
        fail(answerTooLong(m_url));
    else if (!AboutModule::ParseVersionText(body))
        fail(QStringLiteral("The answer of %1 is not a version number.").arg(m_url.host()));
}

void UpdateCheckSocket::fail(const QString& reason)
{
    if (!m_done && !mReportNewOnly)
        emit failed(reason);
}

// m_done is set before the signal, so a slot of finished() that asks isRunning() gets false, and a
// second call emits nothing.
void UpdateCheckSocket::end()
{
    if (m_done)
        return;
    m_done = true;
    emit finished();
}
