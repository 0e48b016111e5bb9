/*
 * Connects a TCP socket from a coroutine, so the event loop keeps running meanwhile. open() starts
 * a run that checks port and host, pings the host, then connects within a time limit and ends in
 * connectFinished, whether or not it succeeded. close() or another open() changes m_attempt, and a
 * run that wakes to a different number leaves without a signal.
 */
#include "connection/transport/TcpClientTransport.h"

#include "platform/CommandRunner.h"
#include "platform/CoopTask.h"
#include "platform/Seams.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <algorithm>

TcpClientTransport::TcpClientTransport(QObject* parent) : TcpTransport(parent), m_socket(new QTcpSocket(this))
{
    watch(m_socket);
    connect(m_socket, &QTcpSocket::connected, this, &Transport::connected);
}

void TcpClientTransport::configure(const TransportSettings& settings)
{
    m_host = settings.host;
    m_port = settings.port;
    m_timeoutSeconds = settings.timeoutSeconds;
}

// A suspended run can't be stopped from outside; the new number makes it give up at its next
// resumption.
void TcpClientTransport::endConnectAttempt()
{
    ++m_attempt;
    m_connecting = false;
}

void TcpClientTransport::open()
{
    connectToPeer();  // runs on from the event loop; connectFinished ends it
}

void TcpClientTransport::abortQuietly()
{
    // abort() can signal before it returns, so the flag must be up around the call itself.
    m_quiet = true;
    m_socket->abort();
    m_quiet = false;
}

QCoro::Task<> TcpClientTransport::connectToPeer()
{
    endConnectAttempt();
    const quint64 attempt = m_attempt;
    QPointer<TcpClientTransport> self(this);
    // Every resumption first asks whether this run still counts: the object may be gone,
    // closed or connecting anew.
    m_connecting = true;

    const QString host = m_host.trimmed();
    // Refused before anything runs: a port the socket cannot use, and a host that the
    // ping command would read as an option.
    if (!validPort(m_port)) {
        m_error = kInvalidPort;
        finishConnect();
        co_return;
    }
    if (host.isEmpty() || host.startsWith(QLatin1Char('-'))) {
        m_error = kHostNotFound;
        finishConnect();
        co_return;
    }
    const int timeoutSeconds = m_timeoutSeconds;
    const int reachable = co_await ping(host, timeoutSeconds);
    // self is tested first because m_attempt can't be read once the object is gone.
    if (!self || m_attempt != attempt)
        co_return;
    // Only a clear 0 stops here; -1, when ping gave no usable output, still goes on to connect.
    if (reachable == 0) {
        finishConnect();
        co_return;
    }

    abortQuietly();
    m_error = 0;
    m_socket->connectToHost(host, quint16(m_port));
    // A timeout of 5 gives 5000 ms, and 0 gives 17 ms.
    const int limitMs = std::max(timeoutSeconds * 1000, 17);
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const auto state = m_socket->state();
        if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState)
            break;
        // The limit covers the whole connect, not each state: with 5000 ms, a change after 1200 ms
        // leaves 3800 for the next wait.
        const qint64 left = limitMs - elapsed.elapsed();
        if (left <= 0)
            break;
        const bool changed = co_await coopWaitForSignal(m_socket, &QAbstractSocket::stateChanged, int(left));
        if (!self || m_attempt != attempt)
            co_return;
        if (!changed)
            break;  // timed out
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        abortQuietly();
    finishConnect();
}

void TcpClientTransport::finishConnect()
{
    // Cleared before the signal, so a slot that opens again isn't undone afterwards.
    m_connecting = false;
    emit connectFinished();
}

void TcpClientTransport::close()
{
    endConnectAttempt();
    m_quiet = true;
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->disconnectFromHost();
        // With data still unsent the socket lingers in its closing state; abort() drops that data
        // and ends it at once.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    }
    m_quiet = false;
}

int TcpClientTransport::pingVerdict(const QByteArray& output)
{
    QString text = QString::fromLocal8Bit(output);
    if (!text.contains(QLatin1String("ping statistics"), Qt::CaseInsensitive))
        return -1;
    // Both spellings of total loss become one. "0% packet loss" doesn't contain "100%" and gives
    // 1.
    text.replace(QLatin1String("100.0%"), QLatin1String("100%"));
    return text.contains(QLatin1String("100%")) ? 0 : 1;
}

QCoro::Task<int> TcpClientTransport::ping(QString host, int timeoutSeconds)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')))
        co_return 0;
    const int seconds = std::max(timeoutSeconds, 0);
    // ping's -W takes whole seconds and reads 0 as "no limit"; the runner's own limit
    // still ends the run on time.
    const QStringList args{QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                           QString::number(std::max(seconds, 1)), host};
    // For 5 seconds ping gets -W 5 and the runner 6000 ms; for 0 they get 1 and 1000 ms.
    const CommandResult r = co_await seams().commandRunner().run(QStringLiteral("ping"), args, seconds * 1000 + 1000);
    co_return pingVerdict(r.output);
}
