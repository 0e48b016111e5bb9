// DisplayTextQueue: the texts a script hands a window's plain view (DisplayAppend), drawn in
// the order they came. A small text while nothing waits is drawn at once; the others wait and
// are drawn together, a slice at a time (at most kSliceBytes, cut after a line end where one
// is), a slice per pass of the event loop as the display's background work (DisplayTurns::goOn):
// at full pace while no other window waits for its turn to draw, behind those that do, and the
// event loop's other work between two slices. Many texts handed in at once cost a few draws,
// not one each, and a large one holds the event loop no longer than a slice.
//
//   DisplayTextQueue queue([&](const QByteArray& slice) { view.append(slice); }, DisplayTurns::shared(), parent);
//   const qint64 end = queue.handIn(text);
//   while (queue.drawnThrough() < end) co_await coopWaitForSignal(&queue, &DisplayTextQueue::drawn, -1);
#pragma once

#include <QByteArray>
#include <QObject>
#include <deque>
#include <functional>

class DisplayTurns;

class DisplayTextQueue : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kAtOnceBytes = 4096;
    static constexpr qint64 kSliceBytes = 1 << 20;

    DisplayTextQueue(std::function<void(const QByteArray& slice)> draw, DisplayTurns& turns, QObject* parent = nullptr);

    // Where the text's end lies in the bytes handed in; drawnThrough() reaches it once all of
    // it was drawn.
    qint64 handIn(QByteArray text);
    qint64 drawnThrough() const { return m_drawn; }

signals:
    // A slice was drawn (drawnThrough() moved).
    void drawn();

private:
    void drawSlice();
    void draw(const QByteArray& slice);

    std::function<void(const QByteArray&)> m_draw;
    DisplayTurns& m_turns;
    std::deque<QByteArray> m_waiting;  // oldest first; the front's first m_frontDrawn bytes are drawn
    qsizetype m_frontDrawn = 0;
    qint64 m_handedIn = 0;
    qint64 m_drawn = 0;
};
