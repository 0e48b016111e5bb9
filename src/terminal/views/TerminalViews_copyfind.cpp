// Copy, Find, the shared byte selection and the context menus of the plain and hex views,
// and keyword highlighting of the plain view.
//
// Keywords: every occurrence of a rule's text that starts in the visible part of the view
// (or the rest of its line, with FormatLine) gets the rule's colour, bold, italic and
// underline; later rules win where spans overlap. Only the visible text is searched and
// formatted, and the user's selection is left alone.
#include "terminal/views/TerminalViews.h"

#include "controls/NewEditField.h"
#include "formats/HexText.h"
#include "formats/ReadableColour.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/commands/ViewSearch.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/PlainViewText.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The clipboard may have no data object at all; that counts as no text.
bool clipboardHoldsText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// A caption of "-" gives a separator and ignores enabled. The captions passed here are also what
// the two action handlers compare with, so a changed caption must be changed in both places.
QAction* addViewMenuEntry(QMenu* base, const char* caption, bool enabled)
{
    if (qstrcmp(caption, "-") == 0)
        return base->addSeparator();
    QAction* a = base->addAction(QLatin1String(caption));
    a->setEnabled(enabled);
    return a;
}

}  // namespace

QByteArray TerminalViews::hexSelection()
{
    return m_receive.buffer() ? mHexView.selectedBytes(*m_receive.buffer()) : QByteArray();
}

void TerminalViews::copy()
{
    // The chart and hex views have their own branches; the plain and raster views share the
    // default one, which copies the plain view's selection. In the hex view the clipboard keeps
    // its content when nothing is selected.
    switch (m_host->viewSettings().ViewerMode) {
    case 1:
        if (mHexView.selection().value(0, -1) >= 0)
            QApplication::clipboard()->setText(hexText(hexSelection()));
        break;
    case 2:
        m_host->copyChartData(m_host->copyWithTimeStamps());
        break;
    default:
        QApplication::clipboard()->setText(plainSelectedText());
        break;
    }
}

QString TerminalViews::hexRowText(int row, bool hexDigits) const
{
    const QString nonPrint = m_prefs && !m_prefs->NonPrintChar.isEmpty() ? m_prefs->NonPrintChar : QStringLiteral(".");
    // Only the row's own bytes, of those the rows show.
    const int n = mHexView.bytesPerRow();
    // The row number becomes a byte offset: with 16 bytes a row, row 3 starts at byte 48. It is
    // widened before the multiplication so that a large row cannot overflow an int. A negative row
    // gives the text of no bytes.
    return HexView::rowText(row < 0 ? QByteArray() : mHexView.bytesAt(qsizetype(row) * n, n), 0, n, hexDigits, nonPrint);
}

// Searches by the mode in use: the plain view through its part when that draws in the text area,
// otherwise the text area's own text; the hex view row by row; the other modes not at all. FindPos
// carries the place to search from between calls, and a miss beeps.
void TerminalViews::find()
{
    const int mode = m_host->viewSettings().ViewerMode;
    if (mode == 0) {
        if (!txtData)
            return;
        if (plainView().drawsIn(txtData)) {
            // The whole buffer, not only the part the text area holds.
            const PlainFindResult r = plainView().find(SearchString, FindPos);
            FindPos = r.position;
            if (r.hit < 0)
                seams().desktop().beep();
            else
                keepDisplayRunningAfterFind(txtData->verticalScrollBar());
            return;
        }
        const QString text = txtData->toPlainText();
        const PlainFindResult r = plainFind(text, SearchString, FindPos);
        // Stored before the hit is tested, so a miss also sets where the next find starts.
        FindPos = r.position;
        if (r.hit < 0) {
            seams().desktop().beep();
            return;
        }
        QTextCursor c(txtData->document());
        c.setPosition(r.hit);
        // A copy taken before the selection is extended, so that the scrolling below goes by the
        // hit's first character and not its end.
        const QTextCursor start = c;
        c.setPosition(qMin<int>(r.hit + int(SearchString.size()), int(text.size())), QTextCursor::KeepAnchor);
        txtData->setTextCursor(c);
        // The hit's line at the top unless it shows already; the bar stops at the end.
        const QRect hitLine = txtData->cursorRect(start);
        QScrollBar* bar = txtData->verticalScrollBar();
        // The rectangle is relative to the viewport and the bar counts pixels, so the two add up:
        // with the bar at 400 and the line at 650, the new value is 1050. A line above the
        // viewport has a negative top and scrolls back.
        if (bar && !txtData->viewport()->rect().contains(hitLine))
            bar->setValue(bar->value() + hitLine.top());
        keepDisplayRunningAfterFind(bar);
        return;
    }
    if (mode != 1)
        return;
    QTableWidget* list = m_host->listData();
    const int rows = list ? list->rowCount() : 0;
    // The search gets each row's text through the callback, as hex digits or as characters, so
    // hits are found in the same row text that hexRowText builds.
    const HexFindResult r = hexFind([this](int row, bool hex) { return hexRowText(row, hex); }, rows,
                                    mHexView.bytesPerRow(), FindPos, SearchString, SearchFormat == 1);
    FindPos = int(r.position);
    if (!r.found) {
        seams().desktop().beep();
        return;
    }
    // In hex mode this only stores the range; the list shows it after the viewport update below.
    applySelection(int(r.first), int(r.last));
    QScrollBar* bar = list->verticalScrollBar();
    // The list scrolls by item, so a row number is itself a bar value.
    if (bar)
        bar->setValue(r.row);
    list->scrollToItem(list->item(r.row, 0), QAbstractItemView::PositionAtTop);
    list->viewport()->update();
    keepDisplayRunningAfterFind(bar);
}

void TerminalViews::keepDisplayRunningAfterFind(const QScrollBar* bar)
{
    // The find moved the view, not the person: the smart pause measures from the new place,
    // so a running display is not paused by it (new data brings the view back to the end).
    if (!bar || pauseDisplay())
        return;
    // Both positions are set to the same value, so comparing them shows no movement.
    LastScrollPos = bar->value();
    CurScrollPos = LastScrollPos;
}

bool TerminalViews::plainContextMenu(NewEditField* view, QMenu* base)
{
    // The text area in use asks the part, whose selection can reach beyond the lines held there;
    // the other area has only its own cursor to go by.
    const bool selected = view && (view == txtData ? plainHasSelection() : view->textCursor().hasSelection());
    const bool held = m_receive.buffer() && m_receive.buffer()->length() > 0;
    addViewMenuEntry(base, "Copy", selected);
    addViewMenuEntry(base, "Paste", clipboardHoldsText() && m_host->portOpen());
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Save Selection...", selected);
    addViewMenuEntry(base, "Save Receive Buffer Contents...", held);
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Font Settings...", true);
    return true;
}

// The item is recognised by its caption. A null item gives an empty caption, which matches no
// branch and does nothing.
void TerminalViews::plainContextMenuAction(NewEditField* view, QAction* item)
{
    const QString caption = item ? item->text() : QString();
    if (caption == QLatin1String("Copy")) {
        copy();
    } else if (caption == QLatin1String("Paste")) {
        m_host->pasteText();
    } else if (caption == QLatin1String("Save Selection...")) {
        // The selection is text and is encoded as UTF-8 here, while the whole buffer below is
        // handed over as the bytes received.
        if (view)
            m_host->saveText(plainSelectedText(view).toUtf8());
    } else if (caption == QLatin1String("Save Receive Buffer Contents...")) {
        if (m_receive.buffer())
            m_host->saveText(m_receive.buffer()->data());
    } else if (caption == QLatin1String("Font Settings...")) {
        m_host->openFontSettings();
    }
}

bool TerminalViews::hexContextMenu(QMenu* base)
{
    // A selection list without a first entry reads as -1, the same as no selection.
    const bool selected = mHexView.selection().value(0, -1) >= 0;
    const bool held = m_receive.buffer() && m_receive.buffer()->length() > 0;
    addViewMenuEntry(base, "Copy (Hex)", selected);
    addViewMenuEntry(base, "Paste", clipboardHoldsText() && m_host->portOpen());
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Save Selection (Hex)...", selected);
    addViewMenuEntry(base, "Save Receive Buffer Contents (Hex)...", held);
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Font Settings...", true);
    return true;
}

void TerminalViews::hexContextMenuAction(QAction* item)
{
    const QString caption = item ? item->text() : QString();
    if (caption == QLatin1String("Copy (Hex)")) {
        // copy() chooses by ViewerMode, so this copies hex only while the hex view is the active
        // one.
        copy();
    } else if (caption == QLatin1String("Paste")) {
        m_host->pasteText();
    } else if (caption == QLatin1String("Save Selection (Hex)...")) {
        // Without a selection saveText is not called at all, rather than called with empty data.
        if (mHexView.selection().value(0, -1) >= 0)
            m_host->saveText(hexText(hexSelection()).toUtf8());
    } else if (caption == QLatin1String("Save Receive Buffer Contents (Hex)...")) {
        if (m_receive.buffer())
            m_host->saveText(hexText(m_receive.buffer()->data()).toUtf8());
    } else if (caption == QLatin1String("Font Settings...")) {
        m_host->openFontSettings();
    }
}

// Takes the first and last selected byte, both inclusive and counted from the buffer's start; a
// negative one means no selection. Outside the plain view only the stored range changes.
void TerminalViews::applySelection(int first, int last)
{
    if (m_host->viewSettings().ViewerMode == 0 && txtData) {
        QTextCursor c(txtData->document());
        // characterCount() includes the final paragraph separator, so the last valid cursor
        // position is one less.
        const int end = txtData->document()->characterCount() - 1;
        if (first >= 0 && last >= 0) {
            // The text area may begin partway into the buffer. With an offset of 1000, bytes 1010
            // to 1014 are looked up as 10 and 15; the second is one past the last byte because a
            // cursor's end is exclusive. The bounds keep a range that reaches outside the held
            // text within valid positions.
            const int offset = m_receive.buffer() ? int(plainView().byteOffset()) : 0;
            const QTextDocument* doc = txtData->document();
            c.setPosition(qBound(0, PlainViewText::positionOf(doc, first - offset), end));
            c.setPosition(qBound(0, PlainViewText::positionOf(doc, last + 1 - offset), end), QTextCursor::KeepAnchor);
        } else {
            // Starting from the view's own cursor keeps its position while the selection goes.
            c = txtData->textCursor();
            c.clearSelection();
        }
        txtData->setTextCursor(c);
    }
    mHexView.selection() = {first, last};
}

// ---- keywords ----

void TerminalViews::applyKeywordFormatting()
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    QTextDocument* doc = view->document();
    // The visible range is the document positions nearest the viewport's top left and bottom right
    // corners.
    const int first = view->cursorForPosition(QPoint(0, 0)).position();
    const int last =
        view->cursorForPosition(QPoint(view->viewport()->width(), view->viewport()->height())).position();
    // With no visible range there is nothing to search; the current format goes back to the
    // palette's plain text.
    if (last <= first) {
        QTextCharFormat f;
        f.setForeground(view->palette().color(QPalette::Text));
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        view->setCurrentCharFormat(f);
        return;
    }
    const auto& rules = m_host->viewSettings().KeywordFormats;
    // The visible text, plus enough after it for an occurrence that starts at its end; a
    // line break is one character, as in the document.
    qsizetype longest = 0;
    for (const auto& rule : std::as_const(rules))
        if (rule)
            longest = qMax(longest, rule->Text.size());
    const int docEnd = doc->characterCount() - 1;
    QTextCursor span(doc);
    span.setPosition(first);
    // With 200 to 900 visible and a longest rule of 12 characters, text up to 912 is read, or up
    // to the document's end if that comes first.
    span.setPosition(int(qMin<qsizetype>(docEnd, last + longest)), QTextCursor::KeepAnchor);
    const QString visible = span.selectedText();

    QTextCursor c(doc);
    // One edit block joins all the spans, so the document is not laid out again after each one; it
    // must be closed by endEditBlock on this same cursor.
    c.beginEditBlock();
    for (const auto& rule : std::as_const(rules)) {
        // An empty text would match at every index.
        if (!rule || rule->Text.isEmpty())
            continue;
        const Qt::CaseSensitivity cs = rule->CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QTextCharFormat f;
        f.setForeground(readableOn(rule->TextColor, view->palette().color(QPalette::Base)));
        // Weight, italic and underline are set even when off, so a later rule without bold also
        // removes an earlier rule's bold where they overlap.
        f.setFontWeight(rule->Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(rule->Italic);
        f.setFontUnderline(rule->Underline);
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = visible.indexOf(rule->Text, from, cs);
            // Indexes in the copied text count from the first visible position: a match at 40 with
            // first at 200 is document position 240.
            const int pos = first + int(at);
            // A match in the extra text beyond the visible end ends this rule.
            if (at < 0 || pos > last)
                break;
            int length = int(rule->Text.size());
            if (rule->FormatLine) {
                const QTextBlock block = doc->findBlock(pos);
                const bool lastBlock = !block.next().isValid();
                // A block's length includes its line break, which stays unformatted: a block at
                // 300 of length 41 ends its text at 340, so a match at 310 colours 30 characters.
                // The last block is coloured only to the visible end.
                const int lineEnd = lastBlock ? last : block.position() + block.length() - 1;
                length = qMax(0, lineEnd - pos);
            }
            c.setPosition(pos);
            c.setPosition(pos + length, QTextCursor::KeepAnchor);
            // Merging changes just the four properties set above and leaves the rest of the text's
            // format as it is.
            c.mergeCharFormat(f);
            // An empty span (a rule starting with a line break) moves on by one character.
            from = at + qMax(length, 1);
            if (first + from >= last)
                break;
        }
    }
    c.endEditBlock();
}
