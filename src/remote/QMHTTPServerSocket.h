// QMHTTPServerSocket: the HTTP command server. A GET is answered with the form page; a POST
// carries the form fields WINID, CMD and DATA, runs the command through the command handler
// and is answered with the success page showing its reply (or the error page when the form
// is unreadable); a reply longer than MaxResponseBytes is cut, and the page says so.
// Connections are read and answered on a thread of their own (HTTPConnections), which decides
// by one rule (HTTPAdmission) what it takes on: every connection is answered, a request not
// whole in its time (RequestTimeoutSeconds from its connect, IdleTimeoutSeconds without a
// byte) with 408, and one past the connection limit with 503 at once.
// Commands run here, on the event loop, in the order they came, a bounded number and time in
// each pass, so a crowd of clients never holds the windows or the packet socket; a command
// that waits (the kinds say which: setCommandKinds) is awaited meanwhile, and one whose client
// is known gone (its connection reset) by its turn does not run.
// Connections of another account on this machine are closed at once, by the listener's own
// thread (RemoteListener). Requests from other web sites, or naming a host that is not this
// machine, are refused with 403. Failing to listen raises Error (105 port in use, 107
// invalid port) and leaves the server closed.
//
//   QMHTTPServerSocket server;
//   server.setCommandHandler([](QString cmd, qint64 win, QList<QByteArray> args) -> QCoro::Task<HTTPCommandReply> {
//       co_return "reply";
//   });
//   server.setPort(8080);    // on the loopback address unless setAddress()
//   server.Listen();
#pragma once

#include "remote/HTTPAdmission.h"
#include "remote/HTTPCommand.h"
#include "remote/HTTPForm.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <qcoro/qcorotask.h>

class HTTPConnections;
class QTimer;
class RemoteListener;
struct HTTPExchange;

class QMHTTPServerSocket : public QObject {
    Q_OBJECT
public:
    using CommandHandler = std::function<QCoro::Task<HTTPCommandReply>(QString command, qint64 windowId, QList<QByteArray> args)>;

    explicit QMHTTPServerSocket(QObject* parent = nullptr);
    ~QMHTTPServerSocket() override;

    QHostAddress Address() const { return m_address; }
    void setAddress(const QHostAddress& address) { m_address = address; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    // Listening again on the same address and port changes nothing.
    void Listen();
    // Stops listening and drops every connection.
    void Close();
    // Drops the open connections; listening goes on.
    void Disconnect();
    bool IsListening() const;
    bool IsConnected() const;
    int LastErrorCode() const { return m_lastError; }
    // Whose connections are taken, and how many (RemoteListener).
    const RemoteListener& listener() const { return *m_listener; }

    // CommandReceived: runs a POST's command and gives its reply text. Without one the
    // success page shows an empty reply.
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    // The kind of a command, by its name, before it runs; without this every command is taken
    // as one that may wait. Called on the server's thread: it must be safe there; set before
    // Listen.
    void setCommandKinds(std::function<HTTPCommandKind(const QString& command)> kinds) { m_commandKinds = std::move(kinds); }
    // "<platform>" of the pages; by default the system, this machine's address and the
    // preferred port. Called on the server's thread; set before Listen.
    std::function<QByteArray()> PlatformText;

    // A folder whose "form.html", "success.html" and "error.html" replace the built-in pages;
    // only an existing folder is kept, anything else stores "". Every request reads them again.
    QString HTMLPath() const;
    void setHTMLPath(const QString& path);

    static QString HexStr(qint64 value, int digits) { return HTTPForm::HexStr(value, digits); }

    // Set before Listen: seconds from its connect before a request not yet whole is answered
    // 408; without a byte before one not yet whole is, and before one whose client takes none
    // of its page is let go; how long an answered connection waits for its client's end.
    int RequestTimeoutSeconds = HTTPAdmission::RequestSeconds;
    int IdleTimeoutSeconds = HTTPAdmission::IdleSeconds;
    int ReplyIdleTimeoutSeconds = HTTPAdmission::ReplyIdleSeconds;
    int LingerMs = 5000;
    // The most of a command's reply a page shows; a longer one is cut there (at a whole
    // UTF-8 character) and the page says so. A read that took one page while more bytes
    // wait says so after the response's block.
    static constexpr qsizetype MaxResponseBytes = HTTPAdmission::MaxRequestBytes;
    // Each pass of the event loop runs at most so many commands, and no more once so many
    // bytes of replies or so much time went to them: the rest wait for the next pass.
    static constexpr int CommandsPerPass = 16;
    static constexpr qint64 ReplyBytesPerPass = MaxResponseBytes;
    static constexpr int PassMs = 5;

signals:
    void Error(int code, const QString& message);

protected:
    virtual QList<QByteArray> SplitQuoted(QByteArrayView source, QByteArrayView delimiter, bool stripQuotes);
    virtual qsizetype InStrQuoted(qsizetype start, QByteArrayView source, QByteArrayView find);

private:
    // The server's thread: a command for the event loop.
    void post(std::shared_ptr<HTTPExchange> exchange);
    // The event loop: commands came; a pass is due.
    void commandsCame();
    // The event loop: runs the commands that came, a pass's worth.
    void runCommands();
    QCoro::Task<> runCommand(std::shared_ptr<HTTPExchange> exchange);
    bool startConnections();
    void stopConnections();

    RemoteListener* m_listener = nullptr;
    QTimer* m_passTimer = nullptr;  // the next pass, after the event loop's other work
    std::mutex m_connectionsMutex;  // the listener's thread hands connections to m_connections
    std::unique_ptr<HTTPConnections> m_connections;
    std::mutex m_queueMutex;
    std::deque<std::shared_ptr<HTTPExchange>> m_queue;  // guarded by m_queueMutex
    bool m_woken = false;  // a pass is on its way; guarded by m_queueMutex
    qint64 m_replied = 0;  // bytes of the replies of the commands run
    CommandHandler m_commandHandler;
    std::function<HTTPCommandKind(const QString&)> m_commandKinds;
    QHostAddress m_address{QHostAddress::LocalHost};
    QHostAddress m_listenedAddress;
    int m_port = 0;
    int m_lastError = 0;
    mutable std::mutex m_pathMutex;
    QString m_htmlPath;  // guarded by m_pathMutex
};
