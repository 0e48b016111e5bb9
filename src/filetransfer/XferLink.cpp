#include "filetransfer/XferLink.h"

#include "connection/transport/Transport.h"
#include "platform/CoopTask.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <coroutine>

namespace {

// One wait for the line's bytes. The transport's dataReceived resumes the transfer right
// there: the bytes are in the transport's buffer, and a resume posted to the event loop
// would cost the transfer a loop pass, a wake-up and its system calls on every block. The
// time-out resumes from its timer; the transport's destruction from the event loop. The
// timer is the wait's own and dies with it: a one-shot timer left behind by every answered
// wait would still fire, a wake-up of the thread per block.
class ReadableWait : public QObject {
public:
    std::coroutine_handle<> handle;
    bool done = false;
    QTimer timeout{this};

    // Resumes the waiting coroutine, which deletes this object: nothing here after it.
    void finish(bool now)
    {
        if (done)
            return;
        done = true;
        if (!handle)
            return;
        if (now)
            handle.resume();
        else
            QTimer::singleShot(0, QCoreApplication::instance(), [h = handle] { h.resume(); });
    }
};

struct ReadableAwait {
    ReadableWait* wait;
    bool await_ready() const noexcept { return wait->done; }
    void await_suspend(std::coroutine_handle<> h) const { wait->handle = h; }
    void await_resume() const noexcept {}
};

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
    setDirectReads(false);
}

void TransportLink::setDirectReads(bool on)
{
    if (m_direct == on)
        return;
    m_direct = on;
    if (m_transport)
        m_transport->setDirectReads(on);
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
    if (!token.alive())
        co_return false;
    auto* wait = new ReadableWait;
    QObject::connect(m_transport.data(), &Transport::dataReceived, wait, [wait] { wait->finish(true); });
    QObject::connect(m_transport.data(), &QObject::destroyed, wait, [wait] { wait->finish(false); });
    wait->timeout.setSingleShot(true);
    wait->timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wait->timeout, &QTimer::timeout, wait, [wait] { wait->finish(true); });
    wait->timeout.start(std::max(timeoutMs, 0));
    co_await ReadableAwait{wait};
    delete wait;
    co_return token.alive();
}
