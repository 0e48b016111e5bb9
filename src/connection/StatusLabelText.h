// StatusLabelText: the texts, colours and tooltips of a terminal window's status bar (port
// label, connection label, pause label and the transmit caption), built from a snapshot of
// the window's state. It needs no widget: the window fills StatusLabelInputs, calls
// buildStatusLabelTexts and writes what differs into its labels.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// What the status bar knows of a listed serial port.
struct StatusPortInfo {
    QString inputDriverName, outputDriverName;
    qint64 ratedSpeed = 0, maximumSpeed = 0;
    QString description, manufacturer;

    bool operator==(const StatusPortInfo&) const = default;
};

struct StatusLabelInputs {
    // Port label. What the connection's transport says of itself (a serial port unless told).
    bool isDevice = true;            // a device of the port list: its information, or that the list is empty
    bool hasBaudRate = true;         // its rate, framing and flow control are shown
    bool awaitingPeer = false;       // a server waiting for its client
    QString acceptedPeer;            // the address of a server's client
    QString portName;
    bool portsEmpty = false;         // the application lists no serial port
    std::optional<StatusPortInfo> port;  // the listed port of that name
    QString baudText, dataBitsText, parityLetter, stopBitsText;
    bool flowCTS = false, flowDTR = false, flowXON = false;
    bool xoffActive = false;
    bool ioctlError = false;

    // Connection label.
    bool portOpen = false;
    QString lastError;
    bool showTimer = false;
    QDateTime now, connectionTime;
    bool showCounts = false;
    quint64 bytesRX = 0, bytesTX = 0;
    bool captureOpen = false, captureEnabled = false;
    quint64 captureBytes = 0;
    QString captureFile;             // full path; empty: none
    bool showCaptureName = false;
    bool macroRunning = false;
    QString macroLabel;
    bool softwareFlow = false, haltedCTS = false, haltedXOFF = false;

    bool paused = false;
    bool breakSet = false;

    bool operator==(const StatusLabelInputs&) const = default;
};

enum class StatusColour { Black, Normal, Alert, Macro };

struct StatusLabelTexts {
    QString portText;
    StatusColour portColour = StatusColour::Black;
    QString portTooltip;
    QString connectionText;
    StatusColour connectionColour = StatusColour::Black;
    QString captureTooltip;
    QString pauseText;
    StatusColour pauseColour = StatusColour::Black;
    QString txCaption;

    bool operator==(const StatusLabelTexts&) const = default;
};

StatusLabelTexts buildStatusLabelTexts(const StatusLabelInputs& in, const QLocale& locale = QLocale());

// The colour for the light or the dark appearance.
QColor statusColour(StatusColour colour, bool dark);

// Time since `since` as hh:mm:ss; the hours restart at 00 after a day.
QString elapsedConnectionTime(const QDateTime& since, const QDateTime& now);

// Whether a tick changes what the status bar shows, so an unchanged tick builds no text. The
// inputs are compared without the time of day, which shows only as the whole seconds of an
// open connection with the timer on; the window's tick fills `now` only then.
class StatusLabelMemo {
public:
    // True when the inputs or the appearance differ from the last call's.
    bool changed(const StatusLabelInputs& in, bool dark);
    // The next call reports a change (labels written by someone else).
    void forget() { m_valid = false; }

private:
    bool m_valid = false;
    bool m_dark = false;
    qint64 m_seconds = 0;
    StatusLabelInputs m_last;
};
