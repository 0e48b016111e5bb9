// Keyword highlighting of the plain view: every occurrence of a rule's text that starts in
// the visible part of the view (or the rest of its line, with FormatLine) gets the rule's
// colour, bold, italic and underline; later rules win where spans overlap. Only the visible
// text is searched and formatted, and the user's selection is left alone.
#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "formats/ReadableColour.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "ui/Globals.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

void winTerm::ApplyKeywordFormatting()
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    QTextDocument* doc = view->document();
    const int first = view->cursorForPosition(QPoint(0, 0)).position();
    const int last =
        view->cursorForPosition(QPoint(view->viewport()->width(), view->viewport()->height())).position();
    if (last <= first) {
        QTextCharFormat f;
        f.setForeground(view->palette().color(QPalette::Text));
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        view->setCurrentCharFormat(f);
        return;
    }
    // The visible text, plus enough after it for an occurrence that starts at its end; a
    // line break is one character, as in the document.
    qsizetype longest = 0;
    for (const auto& rule : std::as_const(settings().KeywordFormats))
        if (rule)
            longest = qMax(longest, rule->Text.size());
    const int docEnd = doc->characterCount() - 1;
    QTextCursor span(doc);
    span.setPosition(first);
    span.setPosition(int(qMin<qsizetype>(docEnd, last + longest)), QTextCursor::KeepAnchor);
    const QString visible = span.selectedText();

    QTextCursor c(doc);
    c.beginEditBlock();
    for (const auto& rule : std::as_const(settings().KeywordFormats)) {
        if (!rule || rule->Text.isEmpty())
            continue;
        const Qt::CaseSensitivity cs = rule->CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QTextCharFormat f;
        f.setForeground(readableOn(rule->TextColor, view->palette().color(QPalette::Base)));
        f.setFontWeight(rule->Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(rule->Italic);
        f.setFontUnderline(rule->Underline);
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = visible.indexOf(rule->Text, from, cs);
            const int pos = first + int(at);
            if (at < 0 || pos > last)
                break;
            int length = int(rule->Text.size());
            if (rule->FormatLine) {
                const QTextBlock block = doc->findBlock(pos);
                const bool lastBlock = !block.next().isValid();
                const int lineEnd = lastBlock ? last : block.position() + block.length() - 1;
                length = qMax(0, lineEnd - pos);
            }
            c.setPosition(pos);
            c.setPosition(pos + length, QTextCursor::KeepAnchor);
            c.mergeCharFormat(f);
            // An empty span (a rule starting with a line break) moves on by one character.
            from = at + qMax(length, 1);
            if (first + from >= last)
                break;
        }
    }
    c.endEditBlock();
}

void winTerm::UpdateKeywordFormatting()
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    Globals::Freeze(view);
    ApplyKeywordFormatting();
    PreviousScrollPos = CurScrollPos;
    view->verticalScrollBar()->setValue(CurScrollPos);
    view->setUpdatesEnabled(true);  // painted from the event loop, not here
    view->viewport()->update();
}
