/*
 * Texts enter at handIn(), which either passes them straight to draw() or appends them to a deque.
 * drawSlice() empties that deque from the front and queues itself again through DisplayTurns until
 * nothing waits. Both ways end in draw(), so the total drawn grows in the order the texts came.
 */
#include "terminal/receive/DisplayTextQueue.h"

#include "terminal/receive/DisplayTurns.h"

#include <QPointer>
#include <algorithm>

DisplayTextQueue::DisplayTextQueue(std::function<void(const QByteArray&)> draw, DisplayTurns& turns, QObject* parent)
    : QObject(parent), m_draw(std::move(draw)), m_turns(turns)
{
}

qint64 DisplayTextQueue::handIn(QByteArray text)
{
    m_handedIn += text.size();
    if (m_waiting.empty() && text.size() <= kAtOnceBytes) {
        draw(text);
        return m_handedIn;
    }
    if (!text.isEmpty())
        m_waiting.push_back(std::move(text));
    // Only a text that just entered an empty queue starts the drawing; afterwards drawSlice()
    // queues its own successor. goOn() ignores a second call for the same owner.
    if (m_waiting.size() == 1 && m_frontDrawn == 0)
        m_turns.goOn(this, [this] { drawSlice(); });
    return m_handedIn;
}

void DisplayTextQueue::drawSlice()
{
    // The texts waiting, joined up to a slice's worth; a longer one's slice ends after its last
    // line end within it (escape sequences and characters stay whole), where it has one.
    QByteArray slice;
    while (!m_waiting.empty() && slice.size() < kSliceBytes) {
        const QByteArray& front = m_waiting.front();
        const qsizetype room = qsizetype(kSliceBytes - slice.size());
        qsizetype take = front.size() - m_frontDrawn;
        if (take > room) {
            // The search starts at the last byte that fits: with nothing drawn, room 10 and a line
            // end at index 6, take is 7.
            const qsizetype lineEnd = front.lastIndexOf('\n', m_frontDrawn + room - 1);
            take = lineEnd >= m_frontDrawn ? lineEnd + 1 - m_frontDrawn : room;
            if (!slice.isEmpty() && lineEnd < m_frontDrawn)
                break;  // the next slice starts with it
        }
        if (m_frontDrawn == 0 && take == front.size() && slice.isEmpty())
            slice = front;
        else
            slice.append(front.constData() + m_frontDrawn, take);
        m_frontDrawn += take;
        if (m_frontDrawn < front.size())
            break;
        m_waiting.pop_front();
        m_frontDrawn = 0;
    }
    // The draw callback may delete this queue, so members are touched afterwards only if self
    // still holds.
    const QPointer<DisplayTextQueue> self(this);
    draw(slice);
    if (self && !m_waiting.empty())
        m_turns.goOn(this, [this] { drawSlice(); });
}

void DisplayTextQueue::draw(const QByteArray& slice)
{
    const QPointer<DisplayTextQueue> self(this);
    m_draw(slice);
    if (!self)
        return;
    m_drawn += slice.size();
    emit drawn();
}
