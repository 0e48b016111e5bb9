// NullTransport: the NULL device. It opens and closes, takes every write and sends nothing
// (so the send path hands it nothing and shows what was sent at once), and never receives
// anything.
#pragma once

#include "connection/transport/Transport.h"

class NullTransport final : public Transport {
public:
    using Transport::Transport;

    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    qint64 bytesAvailable() const override { return 0; }
    qint64 bytesToWrite() const override { return 0; }
    QByteArray read(qint64) override { return {}; }
    QByteArray lookAhead() override { return {}; }
    void write(const QByteArray&) override {}
    void flush() override {}

    QString title() const override { return QStringLiteral("NULL Device"); }
    bool sends() const override { return false; }

private:
    bool m_open = false;
};
