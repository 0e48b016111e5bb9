/*
 * Passes a transport's calls on to a replaceable SerialBackend and sends the backend's signals out
 * as its own. Device, settings and the two output levels are kept here, so they can be set while
 * the port is closed and come into force at the next successful open. Line errors are reported as
 * what the driver's totals gained since that open or the last take.
 */
#include "connection/transport/SerialTransport.h"

#include "connection/transport/IOException.h"
#include "connection/transport/QtSerialBackend.h"
#include "system/ErrorUtilities.h"

SerialTransport::SerialTransport(std::unique_ptr<SerialBackend> backend, QObject* parent) : Transport(parent)
{
    setBackend(backend ? std::move(backend) : std::make_unique<QtSerialBackend>());
}

SerialTransport::~SerialTransport()
{
    if (m_backend)
        m_backend->close();
}

void SerialTransport::setBackend(std::unique_ptr<SerialBackend> backend)
{
    // The old port is closed first; the assignment below then destroys it, which also ends its
    // signal connections.
    if (m_backend)
        m_backend->close();
    m_backend = std::move(backend);
    SerialBackend* b = m_backend.get();
    connect(b, &SerialBackend::dataReceived, this, &Transport::dataReceived);
    connect(b, &SerialBackend::bytesWritten, this, &Transport::bytesWritten);
    connect(b, &SerialBackend::errorOccurred, this, &Transport::errorOccurred);
    connect(b, &SerialBackend::lineStateChanged, this, &Transport::lineStateChanged);
}

void SerialTransport::configure(const TransportSettings& settings)
{
    m_device = settings.device;
    m_settings = settings.serial;
}

QString SerialTransport::errorText(int code) const
{
    return ErrorUtilities::GetSerialError(code);
}

void SerialTransport::open()
{
    int code = 0;
    QString text;
    if (!m_backend->open(m_device, m_settings, code, text))
        throw IOException(code, text);
    // A failed open has thrown by now, so the levels and the counters are touched only on an open
    // port.
    m_backend->setRequestToSend(m_requestToSend);
    m_backend->setDataTerminalReady(m_dataTerminalReady);
    m_lineCountsSeen = {};
    m_lineCounters = m_backend->errorCounts(m_lineCountsSeen);  // errors count from here on
}

void SerialTransport::close()
{
    m_backend->close();
}

QByteArray SerialTransport::read(qint64 count)
{
    return count > 0 && m_backend->isOpen() ? m_backend->read(count) : QByteArray();
}

QByteArray SerialTransport::lookAhead()
{
    return m_backend->isOpen() ? m_backend->peek(m_backend->bytesAvailable()) : QByteArray();
}

void SerialTransport::applySettings()
{
    if (!m_backend->isOpen())
        return;
    m_backend->apply(m_settings);
    m_backend->setRequestToSend(m_requestToSend);
    m_backend->setDataTerminalReady(m_dataTerminalReady);
}

void SerialTransport::setRequestToSend(bool on)
{
    m_requestToSend = on;
    m_backend->setRequestToSend(on);
}

void SerialTransport::setDataTerminalReady(bool on)
{
    m_dataTerminalReady = on;
    m_backend->setDataTerminalReady(on);
}

SerialErrorCounts SerialTransport::takeLineErrors()
{
    SerialErrorCounts now;
    if (!m_lineCounters || !m_backend->isOpen())
        return {};
    if (!m_backend->errorCounts(now)) {
        // One refusal ends the asking until the next open sets the flag again.
        m_lineCounters = false;
        return {};
    }
    const SerialErrorCounts added = now.since(m_lineCountsSeen);
    // These totals become the new baseline, so a counted event is not reported twice.
    m_lineCountsSeen = now;
    return added;
}
