// QtSerialBackend: the real serial port, a QSerialPort on the GUI thread. Received data is
// signalled, never polled. The port's read notifier wakes the backend, which reads the
// device itself: each wake-up takes everything the driver holds (a pty gives at most 4 KB
// per read) into one buffer and signals once, so a fast sender costs one pass of the event
// loop per burst rather than per read. Settings, lines, break and writes stay QSerialPort's.
// A device without modem lines (a pty) is noticed at open: its line reads give false and its
// line and break writes are skipped, so it raises no error on every tick.
#pragma once

#include "connection/transport/SerialBackend.h"

#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>

class QtSerialBackend final : public SerialBackend {
    Q_OBJECT
public:
    explicit QtSerialBackend(QObject* parent = nullptr);

    bool open(const QString& device, const SerialSettings& settings, int& code, QString& text) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    void apply(const SerialSettings& settings) override;

    qint64 bytesAvailable() const override;
    // What the port still buffers plus what the driver has not sent yet.
    qint64 bytesToWrite() const override;
    // A read of everything held hands over the buffer itself (no copy).
    QByteArray read(qint64 count) override;
    QByteArray peek(qint64 count) override;
    void write(const QByteArray& data) override;
    // Writes what the port buffers as far as the driver takes it now (only while the device
    // can take some: a refused write would come back as an error).
    void flush() override;

    void setBreak(bool on) override;
    void setRequestToSend(bool on) override;
    void setDataTerminalReady(bool on) override;
    bool requestToSend() const override { return line(QSerialPort::RequestToSendSignal); }
    bool dataTerminalReady() const override { return line(QSerialPort::DataTerminalReadySignal); }
    bool clearToSend() const override { return line(QSerialPort::ClearToSendSignal); }
    bool dataSetReady() const override { return line(QSerialPort::DataSetReadySignal); }
    bool dataCarrierDetect() const override { return line(QSerialPort::DataCarrierDetectSignal); }
    bool ringIndicator() const override { return line(QSerialPort::RingIndicatorSignal); }
    // TIOCGICOUNT on the port's handle.
    bool errorCounts(SerialErrorCounts& counts) const override;

    // The program's code for a QSerialPort error (0 for the ones that are no error).
    static int errorCode(QSerialPort::SerialPortError error);

    // The most bytes one wake-up takes from the driver before the event loop runs again.
    static constexpr qint64 kDrainBytes = kReadBufferBytes / 4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes over reading from the port's own read notifier; false if the port has none
    // (then the port reads as before).
    bool takeOverReads();
    // Reads what the driver holds, up to kDrainBytes or a full buffer.
    void drain();
    void setReading(bool on);
    bool line(QSerialPort::PinoutSignal pin) const;
    bool applySettings(const SerialSettings& settings);
    // Adds XON/XOFF to the RTS/CTS mode QSerialPort has set, on the port's own handle.
    bool addSoftwareFlowControl();
    void onError(QSerialPort::SerialPortError error);

    mutable QSerialPort m_port;
    bool m_hasModemLines = false;
    bool m_opening = false;
    bool m_ownReads = false;                   // this backend reads the device, not the port
    bool m_readFailed = false;                 // the device went away: no more reads
    QPointer<QSocketNotifier> m_readNotifier;  // the port's, watched while we read ourselves
    QByteArray m_received;                     // read from the device, not yet taken
};
