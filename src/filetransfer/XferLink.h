// XferLink: the byte line a file transfer talks over. Reads never wait; waitReadable lets
// the transfer task sleep until bytes may have arrived. A write hands the whole block to the
// line at once. TransportLink is a terminal's Transport (serial port, TCP, NULL): while a
// transfer runs, the window's receive pipeline reads nothing, so the transfer is its only
// reader. Its waitReadable resumes the task inside the transport's dataReceived, not from
// a later pass of the event loop: the answer to a block is read and the next block written
// in the same pass that brought the answer in. Its reads are charged to the pass budget the
// windows' reads share (PassBudget), and never wait for it.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

class CoopToken;
class Transport;

class XferLink {
public:
    virtual ~XferLink() = default;
    virtual qint64 bytesAvailable() = 0;
    virtual QByteArray read(qint64 max) = 0;  // what is waiting, at most max bytes
    virtual bool write(const QByteArray& data) = 0;  // false on a write error
    virtual bool isOpen() = 0;  // false once the line is closed or lost
    // Returns after at most timeoutMs, earlier when bytes arrive; false once the task stops.
    virtual QCoro::Task<bool> waitReadable(const CoopToken& token, int timeoutMs) = 0;
    // On while a transfer runs: the line reads arrivals on this thread as they come
    // (Transport::setDirectReads), so an answer wakes the transfer itself.
    virtual void setDirectReads(bool /*on*/) {}
};

class TransportLink final : public XferLink {
public:
    explicit TransportLink(Transport* transport);  // none: a line that is never open
    ~TransportLink() override;

    qint64 bytesAvailable() override;
    QByteArray read(qint64 max) override;
    bool write(const QByteArray& data) override;
    bool isOpen() override;
    QCoro::Task<bool> waitReadable(const CoopToken& token, int timeoutMs) override;
    void setDirectReads(bool on) override;

private:
    QPointer<Transport> m_transport;
    bool m_direct = false;
    bool m_lost = false;  // the device or the peer went away under the open transport
    QMetaObject::Connection m_errors;
    class Waiter;
    std::unique_ptr<Waiter> m_waiter;
};
