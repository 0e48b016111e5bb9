// TcpClientTransport: connects to a host and port in the background. The ping and the
// connect are one coroutine the event loop drives, so open returns at once, isConnecting()
// holds until the outcome is known and connectFinished tells it (at once, before open
// returns, for an address refused without trying). Close, or a new open, ends a connect
// under way without connectFinished.
//
//   client.setHost("127.0.0.1"); client.setPort(23);
//   connect(&client, &Transport::connectFinished, ... client.isOpen() / client.lastErrorCode() ...);
//   client.open();
#pragma once

#include "connection/transport/TcpTransport.h"

#include <qcoro/qcorotask.h>

class TcpClientTransport final : public TcpTransport {
    Q_OBJECT
public:
    explicit TcpClientTransport(QObject* parent = nullptr);

    void setHost(const QString& host) { m_host = host; }
    QString host() const { return m_host; }
    // Seconds: the limit of the ping and of the connect.
    void setTimeout(int seconds) { m_timeoutSeconds = seconds; }

    void configure(const TransportSettings& settings) override;
    void open() override;
    void close() override;
    bool opensInBackground() const override { return true; }
    bool isConnecting() const override { return m_connecting; }
    // The ping and connect, for a caller that awaits them; open starts them.
    QCoro::Task<> connectToPeer();
    void endConnectAttempt() override;
    bool openFailed() const override { return !isOpen(); }

    // Reachability test before a connect: -1 no statistics in the output (ping missing or
    // failed), 0 every packet lost, 1 otherwise. Runs `ping` with an argument list through
    // the command runner while the event loop keeps running.
    static QCoro::Task<int> ping(QString host, int timeoutSeconds);
    // Reads ping's output: the -1 / 0 / 1 of ping.
    static int pingVerdict(const QByteArray& output);

protected:
    QTcpSocket* socket() const override { return m_socket; }

private:
    void abortQuietly();
    void finishConnect();  // the outcome is known: connectFinished

    QTcpSocket* m_socket;  // one for the transport's life
    QString m_host;
    int m_timeoutSeconds = 3;
    bool m_connecting = false;
    quint64 m_attempt = 0;  // bumped by every open and close: older runs stand down
};
