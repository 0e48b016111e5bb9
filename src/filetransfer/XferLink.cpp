#include "filetransfer/XferLink.h"

#include "connection/DataConnection.h"
#include "platform/CoopTask.h"

namespace {

// Error codes after which the line carries nothing more: the serial device is gone, the
// TCP peer closed or dropped the connection.
bool xferLineGone(int code)
{
    return code == 22 || code == 102 || code == 104;
}

} // namespace

ConnectionLink::ConnectionLink(DataConnection* connection) : m_connection(connection)
{
    if (connection)
        m_errors = QObject::connect(connection, &DataConnection::Error, connection, [this](int code) {
            if (xferLineGone(code))
                m_lost = true;
        });
}

ConnectionLink::~ConnectionLink()
{
    QObject::disconnect(m_errors);
}

qint64 ConnectionLink::bytesAvailable()
{
    return m_connection ? std::max<qint64>(m_connection->RXBytesAvailable(), 0) : 0;
}

QByteArray ConnectionLink::read(qint64 max)
{
    if (!m_connection || max <= 0)
        return {};
    const qint64 n = std::min(max, bytesAvailable());
    return n > 0 ? m_connection->Read(n) : QByteArray();
}

bool ConnectionLink::write(const QByteArray& data)
{
    if (!m_connection)
        return false;
    m_connection->Write(data);
    m_connection->XmitWait();
    return isOpen();
}

bool ConnectionLink::isOpen()
{
    return m_connection && !m_lost && m_connection->IsOpen();
}

QCoro::Task<bool> ConnectionLink::waitReadable(const CoopToken& token, int timeoutMs)
{
    if (!m_connection)
        co_return co_await token.sleepMicroseconds(qint64(timeoutMs) * 1000);
    co_await token.waitForSignal(m_connection.data(), &DataConnection::DataReceived, timeoutMs);
    co_return token.alive();
}
