// SerialTransport: a serial port through a SerialBackend (the real QSerialPort one unless a
// test hands in another). The device and settings are given before open; the output levels
// (RTS, DTR) are remembered and put on the line at every open. The port's own signals come
// out as the transport's. It is a device of the system with modem lines and a baud rate;
// its error codes are SerialBackend's.
#pragma once

#include "connection/transport/SerialBackend.h"
#include "connection/transport/Transport.h"

#include <QString>
#include <memory>

class SerialTransport final : public Transport {
    Q_OBJECT
public:
    // Without a backend the real serial port is used.
    explicit SerialTransport(std::unique_ptr<SerialBackend> backend = {}, QObject* parent = nullptr);
    ~SerialTransport() override;

    // Replaces the port, closing the old one.
    void setBackend(std::unique_ptr<SerialBackend> backend);
    SerialBackend& backend() const { return *m_backend; }

    void configure(const TransportSettings& settings) override;
    void setDevice(const QString& device) { m_device = device; }
    void setSettings(const SerialSettings& settings) { m_settings = settings; }
    // Puts the settings and the output levels into force on an open port.
    void applySettings();
    void setRequestToSend(bool on);
    void setDataTerminalReady(bool on);

    // Throws IOException with the port's code when the device cannot be opened.
    void open() override;
    void close() override;
    bool isOpen() const override { return m_backend->isOpen(); }
    qint64 bytesAvailable() const override { return m_backend->bytesAvailable(); }
    qint64 bytesToWrite() const override { return m_backend->bytesToWrite(); }
    QByteArray read(qint64 count) override;
    QByteArray lookAhead() override;
    void write(const QByteArray& data) override { m_backend->write(data); }
    void flush() override { m_backend->flush(); }
    void xmitWait() override { m_backend->flush(); }
    void setDirectReads(bool on) override { m_backend->setDirectReads(on); }
    void setBreak(bool on) override { m_backend->setBreak(on); }
    // From the driver's counters. A driver without them (a pty) is asked once per open.
    SerialErrorCounts takeLineErrors() override;

    QString title() const override { return QStringLiteral("Serial Port"); }
    QString errorText(int code) const override;
    bool isDevice() const override { return true; }
    bool hasModemLines() const override { return true; }
    bool hasBaudRate() const override { return true; }
    double bitsPerSecond(int baud) const override { return baud; }

private:
    std::unique_ptr<SerialBackend> m_backend;
    QString m_device;
    SerialSettings m_settings;
    bool m_requestToSend = true;
    bool m_dataTerminalReady = true;
    bool m_lineCounters = false;         // the open port's driver counts line errors
    SerialErrorCounts m_lineCountsSeen;  // its counts at the last read
};
