// QMHTTPServerSocket: the HTTP command server. A GET is answered with the form page; a POST
// carries the form fields WINID, CMD and DATA, runs the command through the command handler
// and is answered with the success page showing its reply (or the error page when the form
// is unreadable); a reply longer than MaxResponseBytes is cut, and the page says so. Every
// connection is served on its own: its request is read whole (header lines, then the body
// "Content-Length" announces; sizes capped, an idle connection closed, and one whose request
// is not all there RequestDeadlineMs after it connected) and answered once. It is read and
// answered on its descriptor, in one send; only a command that waits, or a page the system
// does not take at once, makes it a QTcpSocket of the event loop. Once the system holds the
// reply whole, the connection waits in an HTTPLingerPool for its client to close its end.
// At most MaxConnections are served at once. A connection takes a place with its first bytes
// (so many that have sent nothing wait apart, the one waiting longest turned away for one
// more); a request come whole is answered at once and keeps its place only while its command
// waits or its page goes out through the event loop. With every place taken, one gives way
// to a connection that needs one: one still waiting for its request before one whose client
// is taking its reply, and of those the one that moved least recently (bytes of its request
// read, bytes of its reply taken by the client). Only commands being run hold their places:
// when every place runs one, a request that needs a place is answered 503 at once, and a
// command that ends at once is run and answered all the same. How a command is run, the
// command kinds say (setCommandKinds): one whose reply may fill a page waits for its turn,
// apart from the places (MaxWaitingTurns, MaxWaitingTurnBytes, else 503), and each pass answers
// at most PagesPerPass of those, and no more once PageBytesPerPass went out, so many large
// replies asked at once never hold the event loop (one whose client has reset its connection
// by its turn is dropped unread).
// Connections of another account on this machine are closed at once, by the listener's own
// thread (RemoteListener). Requests from other web sites, or naming a
// host that is not this machine, are refused with 403. Failing to listen raises Error (105
// port in use, 107 invalid port) and leaves the server closed.
//
//   QMHTTPServerSocket server;
//   server.setCommandHandler([](QString cmd, qint64 win, QList<QByteArray> args) -> QCoro::Task<HTTPCommandReply> {
//       co_return "reply";
//   });
//   server.setPort(8080);    // on the loopback address unless setAddress()
//   server.Listen();
#pragma once

#include "remote/HTTPForm.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class HTTPLingerPool;
class QTcpSocket;
class QTimer;
class RemoteListener;
struct HTTPRequest;

// A command's reply text; a handler that already cut it says how long the whole text was,
// and a read that took one page while more bytes wait says how many.
struct HTTPCommandReply {
    HTTPCommandReply(QByteArray text = {}, qint64 wholeSize = -1, qint64 waiting = -1)
        : text(std::move(text)), wholeSize(wholeSize), waiting(waiting)
    {
    }
    QByteArray text;
    qint64 wholeSize;
    qint64 waiting;
};

// How a command runs, for the server: Quick ends at once with a short reply and needs no
// place; Waits may wait for the event loop and holds a place meanwhile; Page ends at once
// with a reply that may fill a page, and is run in its turn.
enum class HTTPCommandKind : quint8 { Quick, Waits, Page };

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
    bool IsConnected() const { return !m_connections.isEmpty(); }
    int LastErrorCode() const { return m_lastError; }
    // Whose connections are taken, and how many (RemoteListener).
    const RemoteListener& listener() const { return *m_listener; }

    // CommandReceived: runs a POST's command and gives its reply text. Without one the
    // success page shows an empty reply.
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    // The kind of a command, by its name, before it runs; without this every command is taken
    // as one that may wait.
    void setCommandKinds(std::function<HTTPCommandKind(const QString& command)> kinds) { m_commandKinds = std::move(kinds); }
    // Connections whose command is running (each holds a place).
    int commandsRunning() const;
    // "<platform>" of the pages; by default the system, this machine's address and the
    // preferred port.
    std::function<QByteArray()> PlatformText;

    // The pages; every request loads them again (built-in pages, or files of HTMLPath).
    QByteArray FormHTML;
    QByteArray SuccessHTML;
    QByteArray ErrorHTML;
    // A folder whose "form.html", "success.html" and "error.html" replace the built-in pages;
    // only an existing folder is kept, anything else stores "".
    QString HTMLPath() const { return m_htmlPath; }
    void setHTMLPath(const QString& path);

    static QString HexStr(qint64 value, int digits) { return HTTPForm::HexStr(value, digits); }

    int IdleTimeoutMs = 10000;
    int RequestDeadlineMs = 10000;
    // How long an answered connection waits for its client to close once its reply is
    // delivered, and at most between two takes of a reply still being delivered
    // (HTTPLingerPool).
    int LingerMs = 5000;
    // Connections served at once.
    static constexpr int MaxConnections = 16;
    // The most of a command's reply a page shows; a longer one is cut there (at a whole
    // UTF-8 character) and the page says so. A read that took one page while more bytes
    // wait says so after the response's block. A connection thus holds about this much (five times for a reply all "&")
    // however large the reply, and its client is dropped IdleTimeoutMs after the reply
    // was written if it has not taken it.
    static constexpr qsizetype MaxResponseBytes = 1024 * 1024;
    static constexpr qint64 MaxPageFileBytes = 1024 * 1024;
    // An answered connection waits for its client to close its end until the client has
    // sent LingerBytes more, or LingerMs have passed without the client taking any of its
    // reply; at most MaxLingering wait (one more lets go the oldest that has its whole reply,
    // else the oldest), apart from MaxConnections.
    static constexpr qint64 LingerBytes = 1024 * 1024;
    static constexpr int MaxLingering = 256;
    // Requests whose reply may fill a page wait for their turn, at most so many, their DATA
    // at most so long together (one more is answered 503); each pass answers at most
    // PagesPerPass of them, in the order they came, and no more once PageBytesPerPass went
    // out in that pass.
    static constexpr int MaxWaitingTurns = 256;
    static constexpr qsizetype MaxWaitingTurnBytes = 8 * 1024 * 1024;
    static constexpr int PagesPerPass = 16;
    static constexpr qint64 PageBytesPerPass = MaxResponseBytes;

signals:
    void Error(int code, const QString& message);
    // A reply (or a refusal) of so many bytes was written on a connection.
    void replied(qint64 bytes);

protected:
    virtual QList<QByteArray> SplitQuoted(QByteArrayView source, QByteArrayView delimiter, bool stripQuotes);
    virtual qsizetype InStrQuoted(qsizetype start, QByteArrayView source, QByteArrayView find);

private:
    struct Connection;
    // False when a connection was turned away for it: it, every place being held by a
    // command being run, or the one that has waited longest of those that sent nothing.
    bool take(int fd);
    // Connections holding a place: those that have sent something and do not wait for
    // their turn.
    qsizetype places() const { return m_connections.size() - m_unheard - m_waitingTurns; }
    // The one to give way to a newcomer, of those holding a place and not running a command:
    // one waiting for its request before one taking its reply, and of those the one that
    // moved least recently; null when there is none.
    Connection* leastMoving(const Connection* newcomer) const;
    // Whether the connection, counted among the places, can keep one: there is room, or
    // another can give way.
    bool placeFor(const Connection* connection) const;
    // Past the places, the one that moved least recently gives way to the connection; false
    // when none can (every other runs a command).
    bool settlePlaces(const Connection* connection);
    // Answers 503: every place runs a command, or too many replies wait for their turn.
    void turnAway(const std::shared_ptr<Connection>& connection);
    // Reads what has come on the descriptor; answers a whole request, or waits for the rest.
    void readDescriptor(const std::shared_ptr<Connection>& connection);
    void answerRead(const std::shared_ptr<Connection>& connection);
    // Starts the connection's time-outs, once.
    void watch(const std::shared_ptr<Connection>& connection);
    // Hands the connection to the event loop, as a socket; false when it was dropped.
    bool makeSocket(const std::shared_ptr<Connection>& connection);
    void onReadyRead(const std::shared_ptr<Connection>& connection);
    void answer(const std::shared_ptr<Connection>& connection);
    QCoro::Task<> handleRequest(std::shared_ptr<Connection> connection, HTTPRequest request);
    QCoro::Task<> runCommand(std::shared_ptr<Connection> connection, HTTPForm::Fields fields);
    // A request whose reply may fill a page waits for its turn.
    void waitForTurn(const std::shared_ptr<Connection>& connection, HTTPForm::Fields fields);
    // The request that waited for its turn; none when it did not.
    std::optional<HTTPForm::Fields> takeTurn(Connection& connection);
    void serveTurns();
    void sendAndClose(const std::shared_ptr<Connection>& connection, const QByteArray& bytes);
    void dropConnection(Connection* connection);
    // The reply is with the system: the descriptor waits in the pool for the client's end.
    void closeAfterReply(int fd);
    void LoadHTMLForms();
    QByteArray LoadForm(const QString& fileName) const;
    QByteArray ReplaceTags(QByteArrayView page) const;
    QByteArray SendHTTP(QByteArrayView page) const;

    RemoteListener* m_listener = nullptr;
    QHash<Connection*, std::shared_ptr<Connection>> m_connections;
    HTTPLingerPool* m_lingering = nullptr;
    QElapsedTimer m_clock;  // of the connections' progress
    qint64 m_taken = 0;
    qsizetype m_unheard = 0;  // connections that have sent nothing yet
    qsizetype m_waitingTurns = 0;
    qsizetype m_turnBytes = 0;  // their DATA
    std::deque<std::weak_ptr<Connection>> m_turns;  // in the order they came
    QTimer* m_turnTimer = nullptr;  // a pass's turns
    qint64 m_bytesReplied = 0;
    CommandHandler m_commandHandler;
    std::function<HTTPCommandKind(const QString&)> m_commandKinds;
    QHostAddress m_address{QHostAddress::LocalHost};
    int m_port = 0;
    int m_lastError = 0;
    QString m_htmlPath;
    QByteArray m_response;      // "<response>": the reply of the last command
    QByteArray m_responseNote;  // after the response's block: more bytes wait to be read
    QByteArray m_errorMessage;  // "<error>": set by an unreadable form, never cleared
};
