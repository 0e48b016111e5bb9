// FakeSerialBackend: a serial port in memory, for what a pty cannot do: modem lines, break,
// framing errors, the driver's error counters and refused settings. The test drives the input lines and incoming bytes
// and reads what the program wrote and set. Put it behind a connection with
// DataConnection::setSerialBackend.
#pragma once

#include "connection/transport/SerialBackend.h"

#include <QList>
#include <QStringList>
#include <chrono>

class FakeSerialBackend final : public SerialBackend {
    Q_OBJECT
public:
    using SerialBackend::SerialBackend;

    // Test side.
    bool openFails = false;
    int openErrorCode = 101;
    QString openedDevice;
    SerialSettings applied;   // settings in force
    int applyCount = 0;
    QByteArray written;
    int writeErrorCode = 0;  // raised by each write to the open port, as a driver does
    bool breakOn = false;
    // Every break set or cleared on the open port, with its time on the monotonic clock:
    // a break shorter than a test's look at the port is still seen, and its length exact.
    struct BreakChange {
        bool on;
        qint64 atUs;
    };
    QList<BreakChange> breakChanges;
    bool rts = false, dtr = false, cts = false, dsr = false, dcd = false, ri = false;
    bool hasCounters = true;        // false: the counter read fails, as on a pty
    SerialErrorCounts counters;     // the driver's running counts
    mutable int counterReads = 0;

    void receive(const QByteArray& bytes) { m_in += bytes; emit dataReceived(); }
    void raiseError(int code) { emit errorOccurred(code); }
    void setInputLines(bool c, bool d, bool cd, bool r)
    {
        cts = c; dsr = d; dcd = cd; ri = r;
        emit lineStateChanged();
    }

    // SerialBackend.
    bool open(const QString& device, const SerialSettings& settings, int& code, QString& text) override
    {
        if (openFails) {
            code = openErrorCode;
            text = QStringLiteral("refused by the fake");
            return false;
        }
        openedDevice = device;
        m_open = true;
        apply(settings);
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void apply(const SerialSettings& settings) override { applied = settings; ++applyCount; }
    qint64 bytesAvailable() const override { return m_in.size(); }
    qint64 bytesToWrite() const override { return 0; }
    QByteArray read(qint64 count) override
    {
        QByteArray out = m_in.left(count);
        m_in.remove(0, out.size());
        return out;
    }
    QByteArray peek(qint64 count) override { return m_in.left(count); }
    void write(const QByteArray& data) override
    {
        if (!m_open)
            return;
        written += data;
        if (writeErrorCode != 0)
            raiseError(writeErrorCode);
    }
    void flush() override {}
    void setBreak(bool on) override
    {
        if (!m_open)
            return;
        breakOn = on;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        breakChanges.append({on, qint64(std::chrono::duration_cast<std::chrono::microseconds>(now).count())});
    }
    void setRequestToSend(bool on) override { if (m_open) rts = on; }
    void setDataTerminalReady(bool on) override { if (m_open) dtr = on; }
    bool requestToSend() const override { return m_open && rts; }
    bool dataTerminalReady() const override { return m_open && dtr; }
    bool clearToSend() const override { return m_open && cts; }
    bool dataSetReady() const override { return m_open && dsr; }
    bool dataCarrierDetect() const override { return m_open && dcd; }
    bool ringIndicator() const override { return m_open && ri; }
    bool errorCounts(SerialErrorCounts& counts) const override
    {
        ++counterReads;
        if (!m_open || !hasCounters)
            return false;
        counts = counters;
        return true;
    }

private:
    bool m_open = false;
    QByteArray m_in;
};
