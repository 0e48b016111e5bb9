// QtSerialBackend: the real serial port, a QSerialPort on the GUI thread. Received data is
// signalled by the port (readyRead), never polled. A device without modem lines (a pty) is
// noticed at open: its line reads give false and its line and break writes are skipped, so
// it raises no error on every tick.
#pragma once

#include "connection/SerialBackend.h"

#include <QSerialPort>

class QtSerialBackend final : public SerialBackend {
    Q_OBJECT
public:
    explicit QtSerialBackend(QObject* parent = nullptr);

    bool open(const QString& device, const SerialSettings& settings, int& code, QString& text) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    void apply(const SerialSettings& settings) override;

    qint64 bytesAvailable() const override { return m_port.bytesAvailable(); }
    // What the port still buffers plus what the driver has not sent yet.
    qint64 bytesToWrite() const override;
    QByteArray read(qint64 count) override { return m_port.read(count); }
    QByteArray peek(qint64 count) override { return m_port.peek(count); }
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

private:
    bool line(QSerialPort::PinoutSignal pin) const;
    bool applySettings(const SerialSettings& settings);
    // Adds XON/XOFF to the RTS/CTS mode QSerialPort has set, on the port's own handle.
    bool addSoftwareFlowControl();
    void onError(QSerialPort::SerialPortError error);

    mutable QSerialPort m_port;
    bool m_hasModemLines = false;
    bool m_opening = false;
};
