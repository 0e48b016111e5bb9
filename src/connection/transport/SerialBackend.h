// SerialBackend: the serial port behind a SerialTransport, which talks to the port
// only through this interface, so the real port (QtSerialBackend over QSerialPort) and the
// test double (which also has modem lines, break, framing errors and error counters that a
// pty lacks) are interchangeable. Error codes are the program's serial codes (ErrorUtilities texts):
// 22 device lost, 25 control request refused, 100 access denied, 101 not found,
// 102 invalid options, 103 break, 104 framing error.
#pragma once

#include "connection/transport/SerialLineErrors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Framing and flow settings as the window keeps them: data bits as index 0..3 for 5..8,
// parity 0 none 1 odd 2 even 3 space 4 mark, stop bits 0 one 1 one and a half 2 two.
struct SerialSettings {
    qint32 baud = 9600;  // bits per second
    int dataBits = 3;
    int parity = 0;
    int stopBits = 0;
    bool flowCTS = false;
    bool flowDTR = false;
    bool flowXON = false;
};

class SerialBackend : public QObject {
    Q_OBJECT
public:
    // The most received bytes a port or socket holds before it stops reading from the
    // device; the rest waits in the driver and slows the sender.
    static constexpr qint64 kReadBufferBytes = 1 << 20;
    // The most a serial port's reader thread holds: enough to ride out a stall of the GUI
    // thread (a first font lookup, a dialog being laid out) at a fast pty's rate, so the
    // line keeps flowing meanwhile.
    static constexpr qint64 kReaderBufferBytes = 8 << 20;
    // Settings (or a name) the port cannot take.
    static constexpr int kInvalidOptions = 102;

    using QObject::QObject;
    ~SerialBackend() override = default;

    // Opens the device with the settings; on failure returns false and fills code and text
    // (a code of 0 is a failure nobody is told of).
    virtual bool open(const QString& device, const SerialSettings& settings, int& code, QString& text) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Puts new settings into force on an open port (failures come as errorOccurred).
    virtual void apply(const SerialSettings& settings) = 0;

    virtual qint64 bytesAvailable() const = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual QByteArray read(qint64 count) = 0;
    virtual QByteArray peek(qint64 count) = 0;
    virtual void write(const QByteArray& data) = 0;
    virtual void flush() = 0;
    // While on, arrivals are read and signalled on the caller's thread as soon as the device
    // has them (see Transport::setDirectReads); nothing changes where the port reads so anyway.
    virtual void setDirectReads(bool /*on*/) {}

    virtual void setBreak(bool on) = 0;
    virtual void setRequestToSend(bool on) = 0;
    virtual void setDataTerminalReady(bool on) = 0;
    // Levels of the six lines; false on a closed port or a device without modem lines.
    virtual bool requestToSend() const = 0;
    virtual bool dataTerminalReady() const = 0;
    virtual bool clearToSend() const = 0;
    virtual bool dataSetReady() const = 0;
    virtual bool dataCarrierDetect() const = 0;
    virtual bool ringIndicator() const = 0;
    // The driver's counts of framing, parity, overrun and break events on the open port;
    // false when the device keeps none (a pty) or the port is closed.
    virtual bool errorCounts(SerialErrorCounts& counts) const = 0;

signals:
    void dataReceived();
    void bytesWritten(qint64 bytes);  // the driver took bytes
    void errorOccurred(int code);
    void lineStateChanged();
};
