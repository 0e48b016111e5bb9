// ConnectionIndicators: what a terminal window's status bar shows of its connection, and
// the flow states behind it: the six line LEDs and the bold state of the clickable "RTS",
// "DTR" and transmit labels, the receive and transmit activity LEDs, the status labels
// (built by StatusLabelText only when their inputs changed, written only where they differ),
// the CTS and XON/XOFF flow flags, and the modem lines read and set on the port.
//
// It works on the run state of the window's TerminalConnection and reaches the window only
// through IndicatorsHost (settings, the connection object, the status bar's controls, the
// few pieces of the send path, receive and capture that the lights and labels show).
// Lights repaint through LED::Update, which only marks them for the next refresh: nothing
// here paints per read or write.
#pragma once

#include "terminal/receive/XonXoff.h"

#include <QString>
#include <memory>

class DataConnection;
class ElidedLabel;
class LED;
class ProgressWheel;
class QLabel;
class QPoint;
class QWidget;
class TerminalConnection;
struct StatusLabelInputs;
struct ConnectionSettings;

// The output lines a macro sets.
class ModemLines {
public:
    virtual ~ModemLines() = default;
    virtual void setRTS(bool on) = 0;
    virtual void setDTR(bool on) = 0;  // not under DTR flow control
};

// The status bar's controls the indicators show (null where a window has none).
struct StatusBarControls {
    LED* lineLED[6] = {};  // RTS, CTS, DTR, DSR, DCD, RI
    QLabel* lineLabel[6] = {};
    ElidedLabel* status[3] = {};  // port, connection, display
    QLabel* txLabel = nullptr;
    LED* txLED = nullptr;
    QLabel* rxLabel = nullptr;
    LED* rxLED = nullptr;
    ProgressWheel* wheel = nullptr;  // turns while the transmit task runs
};

class IndicatorsHost {
public:
    virtual ~IndicatorsHost() = default;
    virtual const ConnectionSettings& connectionSettings() const = 0;

    // What the lights show of the send path and receiving.
    virtual bool& txDataWaiting() = 0;
    virtual qint64 bytesLeftToSend() const = 0;
    virtual bool dataAvailable() const = 0;
    // The status labels' inputs the window holds: the rate's text, capture, the macro and
    // the display's pause.
    virtual void statusInputs(StatusLabelInputs& in) = 0;

    // A click on the transmit label or LED: set or clear a break.
    virtual void toggleBreak() = 0;
};

class ConnectionIndicators : public ModemLines {
public:
    ConnectionIndicators(std::unique_ptr<IndicatorsHost> host, TerminalConnection& connection);
    ~ConnectionIndicators() override;

    // The status bar's controls, once the window made them.
    void setControls(const StatusBarControls& controls) { m_controls = controls; }
    const StatusBarControls& controls() const { return m_controls; }

    // One line LED: lit for an active line, dark for an inactive one, off while closed.
    void setLED(int lineIndex, bool active, bool force);
    // Reads the lines into their LEDs and keeps the CTS flow flag and the labels' bold
    // state; force repaints what did not change.
    void checkLineStates(bool force);
    // The receive and transmit activity LEDs for this tick.
    void showActivity();
    // A chunk was received or sent: the receive or transmit LED lights.
    void showReceiving();
    void showSending();
    // XON or XOFF received: the flow flags, and the transmit LED when sending may go on.
    void applyXonXoff(XonXoffVerdict verdict);

    // The status labels from the current state; nothing is built when it did not change.
    StatusLabelInputs statusInputs();
    void showStatus();

    // The modem lines of the port (false without one).
    bool rts() const;
    bool dtr() const;
    bool cts() const;
    bool dsr() const;
    bool dcd() const;
    bool ri() const;
    void setRTS(bool on) override;
    void setDTR(bool on) override;
    // A click on "RTS" (0) or "DTR" (2) or their LEDs while open toggles that line.
    void toggleOutputLine(int index);

    // The status bar's clickable controls: a press is taken while the connection is open;
    // a release inside the control acts: the transmit label or LED toggles a serial port's
    // break, the "RTS" or "DTR" label or LED (index 0 or 2) that line.
    bool pressTaken() const;
    void transmitReleased(const QWidget* control, int x, int y);
    void lineReleased(const QWidget* control, int index, int x, int y);
    // The transmit wheel shows while the transmit task runs.
    void showTransmitting(bool sending);
    // Where the quick menu opens over its status-bar button: the button's centre, global.
    static QPoint menuPoint(const QWidget& button);

private:
    LED* lineLED(int index) const { return index >= 0 && index < 6 ? m_controls.lineLED[index] : nullptr; }
    QLabel* lineLabel(int index) const { return index >= 0 && index < 6 ? m_controls.lineLabel[index] : nullptr; }

    std::unique_ptr<IndicatorsHost> m_host;
    TerminalConnection& m_connection;
    StatusBarControls m_controls;
};
