#include "system/UpdateCheckSocket.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

int UpdateCheckSocket::TimeoutMs = 15000;

UpdateCheckSocket::UpdateCheckSocket(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

UpdateCheckSocket::~UpdateCheckSocket()
{
    m_done = true;  // an abort below reports nothing
    if (m_reply) {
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
        end();
        return;
    }

    QNetworkRequest request(m_url);
    request.setTransferTimeout(TimeoutMs);
    // A redirect is an answer other than 200, like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (!m_proxyAddress.isEmpty() && m_proxyPort > 65535) {
        end();  // a proxy that cannot be reached: not around it either
        return;
    }
    if (!m_proxyAddress.isEmpty() && m_proxyPort > 0) {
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
        if ((received > MaxAnswerBytes || total > MaxAnswerBytes) && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        QNetworkReply* reply = m_reply;
        if (!reply)
            return;
        reply->deleteLater();
        m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError || reply->error() >= QNetworkReply::ContentAccessDenied)
            Event_PageReceived(status, reply->read(MaxAnswerBytes + 1));
        end();
    });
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
    if (const std::optional<Result> r = Evaluate(status, body, mReportNewOnly))
        emit report(*r);
}

void UpdateCheckSocket::end()
{
    if (m_done)
        return;
    m_done = true;
    emit finished();
}
