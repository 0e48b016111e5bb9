// The plain view's direct-append mode: text handed in made (the received pieces as the
// window converts them, UTF-8 with style marks) is held in an index of its own (the made
// PlainBufferText, which keeps all of it) and shown as the buffer's text is: a window of it
// in the text area, long lines cut, Copy, Find and Save reading all of it. The first append
// goes on from the window shown; the next update from the buffer ends the mode.
#include "terminal/views/PlainView.h"

#include <QTextEdit>

void PlainView::beginMade()
{
    if (showsMade())
        return;
    // The text goes on from the window shown.
    StyledText shown;
    qint64 chars = 0;
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (view && drawsIn(view) && !m_rows.empty()) {
        const PlainViewSettings s = settings();
        chars = PlainViewText::appendUtf8(
            m_bufferText.pieces(index().lineAt(m_rows.front().pos), index().lineCount(), s, nullptr), shown);
    }
    m_text = &m_madeText;
    m_madeText.clearMade();
    m_madeChars = 0;
    m_rows.clear();
    m_sel.reset();
    m_selAside.reset();
    appendMade(shown, chars);
}

void PlainView::appendMade(const StyledText& made, qint64 characters)
{
    beginMade();
    m_madeText.made().appendText(made);
    m_madeChars += characters;
}

void PlainView::eraseMadeLast()
{
    beginMade();
    PlainLineIndex& idx = m_madeText.made();
    const qint64 end = idx.textEnd();
    if (!idx.eraseLastCharacter())
        return;
    // One character: one code unit, or a pair for one of four bytes.
    m_madeChars -= end - idx.textEnd() == 4 ? 2 : 1;
}

void PlainView::dropMadeFront(qint64 n)
{
    beginMade();
    PlainLineIndex& idx = m_madeText.made();
    const qint64 to = idx.offsetAfter(idx.textStart(), n);
    if (m_sel) {
        // A selection whose line began in the text that goes keeps its place in the text.
        const auto dropped = [&](const Loc& l) {
            if (l.pos >= to)
                return qint64(0);
            const StyledText before = idx.text(l.pos, to);
            return qint64(QString::fromUtf8(before.bytes).size());
        };
        const Loc& start = m_sel->second < m_sel->first ? m_sel->second : m_sel->first;
        if (start.col < dropped(start)) {
            m_sel.reset();
        } else {
            for (Loc* l : {&m_sel->first, &m_sel->second}) {
                if (l->pos < to) {
                    l->col -= int(dropped(*l));
                    l->pos = to;
                }
            }
        }
    }
    m_madeChars -= n;
    idx.dropTextBefore(to);
    m_madeChars = qMax<qint64>(0, m_madeChars);
}

void PlainView::showMade()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    beginMade();
    const PlainViewSettings s = settings();
    if (m_view != view)
        m_sel.reset();
    // The last line may have lost its end (a character taken back).
    m_stable = qMin(m_stable, index().tailLineStart());
    const bool rebuild = !drawsIn(view) || !m_atEnd || windowGone();
    m_view = view;
    if (rebuild)
        buildEnd(s);
    else
        appendNew(s);
    endAndRestore(view);
}
