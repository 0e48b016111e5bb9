#include "filetransfer/XferLink.h"

#include "connection/transport/Transport.h"
#include "platform/CoopTask.h"

#include <algorithm>

namespace {

// Error codes after which the line carries nothing more: the serial device is gone, the
// TCP peer closed or dropped the connection.
bool xferLineGone(int code)
{
    return code == 22 || code == 102 || code == 104;
}

} // namespace

TransportLink::TransportLink(Transport* transport) : m_transport(transport)
{
    if (transport)
        m_errors = QObject::connect(transport, &Transport::errorOccurred, transport, [this](int code) {
            if (xferLineGone(code))
                m_lost = true;
        });
}

TransportLink::~TransportLink()
{
    QObject::disconnect(m_errors);
}

qint64 TransportLink::bytesAvailable()
{
    return m_transport ? std::max<qint64>(m_transport->bytesAvailable(), 0) : 0;
}

QByteArray TransportLink::read(qint64 max)
{
    if (!m_transport || max <= 0)
        return {};
    const qint64 n = std::min(max, bytesAvailable());
    return n > 0 ? m_transport->read(n) : QByteArray();
}

bool TransportLink::write(const QByteArray& data)
{
    if (!m_transport)
        return false;
    m_transport->write(data);
    m_transport->xmitWait();
    return isOpen();
}

bool TransportLink::isOpen()
{
    return m_transport && !m_lost && m_transport->isOpen();
}

QCoro::Task<bool> TransportLink::waitReadable(const CoopToken& token, int timeoutMs)
{
    if (!m_transport)
        co_return co_await token.sleepMicroseconds(qint64(timeoutMs) * 1000);
    co_await token.waitForSignal(m_transport.data(), &Transport::dataReceived, timeoutMs);
    co_return token.alive();
}
