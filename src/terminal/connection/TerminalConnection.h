// TerminalConnection: a terminal window's connection as a part: its run state
// (ConnectionState: port open, line and flow states, errors, reconnection, statistics) and
// what it does with the window's DataConnection: connect with the port set-up from the
// port name and its questions, the outcome of a connect, the bookkeeping of an opened and a
// closed connection, the port options, error processing with automatic reconnection, the
// serial device monitor and the connection's share of the timer's tick.
//
// The window owns one and keeps the state's old names as references into it; the part
// reaches the window only through ConnectionHost (settings, the connection object, its
// questions and messages, the send path and display it stops and resumes, forwarding).
//
//   part.connect();           // Connection > Connect; a TCP client ends in connectFinished()
//   part.tick();              // the connection timer: errors, lights, reading, status bar
//   part.disconnect(false);   // by hand; an error closes with true
//
// A question or message may run a nested event loop in which the window (and with it the
// part) can go: each such step checks that the part is still there before it goes on.
#pragma once

#include "terminal/connection/ConnectionState.h"
#include "terminal/receive/ReceiveStages.h"

#include <QObject>
#include <QString>
#include <memory>

class ConnectionIndicators;
class DataConnection;
class QTimer;
class QWidget;
struct ConnectionSettings;

class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual const ConnectionSettings& connectionSettings() const = 0;

    // Questions and messages: the window they are shown over, its title, whether automation
    // drives it (then nothing is asked and the reason stays in LastConnectionErrorMessage).
    virtual QWidget* window() = 0;
    virtual QString windowName() = 0;
    virtual bool& scriptRunning() = 0;
    virtual void showError(const QString& title, const QString& message, const QString& explanation,
                           bool overWindow, bool asNotification, int iconType) = 0;
    virtual void logError(const QString& title, const QString& message, const QString& detail) = 0;
    // The connection options, opened to pick another port.
    virtual void openOptions() = 0;
    // A connect started or ended: the window's Connect item and buttons follow.
    virtual void connectPendingChanged(bool pending) = 0;
    // The application's untouched start-up window is this one no more.
    virtual void clearFirstInstance() = 0;

    // Forwarding that waits for this window's connect, and whether that connect is quiet.
    virtual bool& forwardConnectQuiet() = 0;
    virtual void releaseForwardHold() = 0;

    // Opening: the Connect item becomes Disconnect, a paused macro goes on, the display runs.
    virtual void opened() = 0;
    // Closing, in order: what was received is taken in; the macro pauses and the transmit
    // task is told to stop; after the port's reset the queue is dropped and a break ends
    // (a close by error ends the transmit task instead); after the port closed the
    // progress window goes, Connect comes back (a second later after an error) and the
    // display runs.
    virtual void drainReceived() = 0;
    virtual void haltTransmit() = 0;
    virtual void dropTransmit(bool closedByError) = 0;
    virtual void closed(bool closedByError) = 0;

    // The whole timer tick at once (the views' steps around the connection's).
    virtual void tick() = 0;
    // The connection's tick: the activity lights, reading (not when data events schedule
    // their own reads for millisecond time stamps), the status labels and line states.
    virtual void showActivity() = 0;
    virtual bool millisecondTimeStamps() const = 0;
    virtual void readReceived() = 0;
    virtual void showStatus() = 0;
    virtual void checkLineStates(bool force) = 0;
};

class TerminalConnection : public QObject, public ConnectionState, public ReceiveSource {
    Q_OBJECT
public:
    // A part without a host holds the run state only.
    explicit TerminalConnection(std::unique_ptr<ConnectionHost> host, QObject* parent = nullptr);
    ~TerminalConnection() override;

    // Sets the port up from the port name and opens it; one connect at a time.
    void connect();
    // Closes the connection; closedByError: an error or a lost port closed it.
    void disconnect(bool closedByError);
    // The connection opened: statistics, times and flow flags start.
    void connected();
    // The connection's transport and settings from the port name (questions for a serial
    // port that is not there); false: nothing to connect.
    bool setupPort();
    // The serial settings onto the port (a rate neither standard nor offered: 9600).
    void setPortOptions();
    // The pending error code: close, reconnect, listen again or ignore, and report.
    void processError();
    // The line errors the serial driver counted since the last tick as a pending code
    // (103 break, 104 framing or parity).
    void checkSerialLineErrors();
    // The serial device monitor: a port gone closes the connection, a port back reconnects.
    void deviceMonitor(bool closedByError);
    // The one automatic-reconnect timer, (re)started.
    void scheduleReconnect(int delayMs);
    // A Disconnect by hand ends an automatic TCP reconnection under way (also while the
    // toolbar still shows the connection that dropped): nothing reconnects later.
    void cancelReconnect();
    void reportConnectionError(const QString& message, const QString& explanation);

    // A connect is under way (a TCP client's runs on from the event loop): connect is
    // refused until its outcome is handled.
    bool connectPending() const { return m_connectPending; }
    void setConnectPending(bool pending);
    void connectOutcome();  // connected() or the error
    QTimer* reconnectTimer() const { return m_reconnectTimer; }

    // The connection's events.
    void connectFinished();
    void errorRaised(int errorNumber) { LastSerialConnectionError = errorNumber; }

    // Steps 4 to 8 of the timer's tick; false when the window went during it.
    bool tick();

    // Wiring: the window's connection object and the status bar's lights of this connection.
    void setPort(DataConnection* port) { m_port = port; }
    DataConnection* port() const { return m_port; }
    void setIndicators(ConnectionIndicators* indicators) { m_indicators = indicators; }

    // Sending is held by CTS or XOFF.
    bool flowHalted() const { return TxFlowHaltedCTS || TxFlowHaltedXOFF; }
    // A chunk was sent: the transmit light lights.
    void showSending();
    // After a write: true when the serial device went away under it; the error is handled.
    bool serialDeviceLost();

    // The receive pipeline reads the connection through these.
    bool receiving() const override;
    qint64 bytesWaiting() const override;
    qint64 bytesArriving() const override;
    QByteArray read(qint64 maxBytes) override;
    void received(qint64 bytes) override;
    void flowControl(XonXoffVerdict verdict) override;

signals:
    // A connect under way ended: opened, failed, refused or given up by a close.
    void connectEnded();

private:
    const ConnectionSettings& settings() const;

    std::unique_ptr<ConnectionHost> m_host;
    DataConnection* m_port = nullptr;
    ConnectionIndicators* m_indicators = nullptr;
    bool m_connectPending = false;
    QTimer* m_reconnectTimer = nullptr;
};
