// QtSerialBackend: the real serial port, a QSerialPort on the GUI thread. Received data is
// signalled, never polled. The device is read by a SerialReader on its own thread, which
// keeps the driver emptied while the GUI thread is busy and calls back once per burst: the
// backend signals dataReceived once per pass of the event loop with everything that came.
// The port's own read notifier is kept from reading. Settings, lines, break and writes stay
// QSerialPort's, on the GUI thread. With direct reads on, that notifier tells the GUI thread
// itself when the device is readable and the reader's thread rests: an arrival is read and
// signalled in the pass that woke for it.
// A device without modem lines (a pty) is noticed at open: its line reads give false and its
// line and break writes are skipped, so it raises no error on every tick.
#pragma once

#include "connection/transport/SerialBackend.h"
#include "connection/transport/SerialReader.h"

#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>

#include <memory>

class QtSerialBackend final : public SerialBackend {
    Q_OBJECT
public:
    explicit QtSerialBackend(QObject* parent = nullptr);
    ~QtSerialBackend() override;

    bool open(const QString& device, const SerialSettings& settings, int& code, QString& text) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    void apply(const SerialSettings& settings) override;

    qint64 bytesAvailable() const override;
    // What the port still buffers plus what the driver has not sent yet.
    qint64 bytesToWrite() const override;
    // A read of the reader's whole first block hands it over itself (no copy).
    QByteArray read(qint64 count) override;
    QByteArray peek(qint64 count) override;
    void write(const QByteArray& data) override;
    // Writes what the port buffers as far as the driver takes it now (only while the device
    // can take some: a refused write would come back as an error).
    void flush() override;

    void setDirectReads(bool on) override;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes over reading from the port's own read notifier and starts the reader; false if
    // the port has no such notifier or the thread does not start (then the port reads as
    // before).
    bool takeOverReads();
    void stopReading();
    // The reader's call, on the GUI thread.
    void onArrived();
    // Direct reads: the device is readable.
    void readDirect();
    // Switches the port's notifier for direct reads on or off to match m_direct.
    void applyDirect();
    bool line(QSerialPort::PinoutSignal pin) const;
    bool applySettings(const SerialSettings& settings);
    // Adds XON/XOFF to the RTS/CTS mode QSerialPort has set, on the port's own handle.
    bool addSoftwareFlowControl();
    void onError(QSerialPort::SerialPortError error);

    mutable QSerialPort m_port;
    bool m_hasModemLines = false;
    bool m_opening = false;
    bool m_direct = false;
    bool m_directFull = false;  // direct reads wait for room in the reader's buffer
    QPointer<QSocketNotifier> m_readNotifier;  // the port's, switched off unless m_direct
    std::unique_ptr<SerialReader> m_reader;    // while the port is open, unless the port reads
};
