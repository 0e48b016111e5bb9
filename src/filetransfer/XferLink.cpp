#include "filetransfer/XferLink.h"

#include "connection/transport/Transport.h"
#include "platform/CoopTask.h"
#include "terminal/receive/PassBudget.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimerEvent>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <utility>

// The link's one wait for the line's bytes, made at the first wait and kept for the
// transfer: its connections and timer are not made and torn down again for every block.
// The transport's dataReceived resumes the transfer right there: the bytes are in the
// transport's buffer, and a resume posted to the event loop would cost the transfer a loop
// pass, a wake-up and its system calls on every block. The time-out resumes from the timer;
// the transport's destruction from the event loop. An answered wait stops its timer: a
// one-shot timer left behind would still wake the thread.
class TransportLink::Waiter : public QObject {
public:
    explicit Waiter(Transport* transport)
    {
        QObject::connect(transport, &Transport::dataReceived, this, [this] { finish(true); });
        QObject::connect(transport, &QObject::destroyed, this, [this] { finish(false); });
    }

    struct Await {
        std::coroutine_handle<>& slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { slot = h; }
        void await_resume() const noexcept {}
    };

    std::coroutine_handle<> handle;

    void arm(int timeoutMs) { m_timer.start(std::max(timeoutMs, 0), Qt::PreciseTimer, this); }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != m_timer.timerId())
            return QObject::timerEvent(event);
        m_timer.stop();
        finish(true);
    }

private:
    // Resumes the waiting coroutine, which may wait again (setting handle anew) or end the
    // link and this object with it: nothing here after the resume.
    void finish(bool now)
    {
        const std::coroutine_handle<> h = std::exchange(handle, nullptr);
        if (!h)
            return;
        m_timer.stop();
        if (now)
            h.resume();
        else
            QTimer::singleShot(0, QCoreApplication::instance(), [h] { h.resume(); });
    }

    QBasicTimer m_timer;
};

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
    if (n <= 0)
        return {};
    // Charged to the pass with the windows' reads; a transfer's answer never waits for them.
    QElapsedTimer cost;
    cost.start();
    QByteArray got = m_transport->read(n);
    PassBudget::shared().charge(cost.nsecsElapsed() / 1000);
    return got;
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
    if (!m_waiter)
        m_waiter = std::make_unique<Waiter>(m_transport.data());
    m_waiter->arm(timeoutMs);
    co_await Waiter::Await{m_waiter->handle};
    co_return token.alive();
}
