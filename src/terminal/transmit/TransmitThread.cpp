#include "terminal/transmit/TransmitThread.h"

TransmitThread::TransmitThread(QObject* owner, int priority) : CoopTask(owner), m_priority(priority)
{
    setParent(owner);
}

void TransmitThread::Run()
{
    if (!m_run)
        return;
    start([this](CoopToken token) { return m_run(this, token); });
}
