// Copy, find and the context menus of the plain and hex views: the selected bytes or text
// to the clipboard, the search of the active view, and the right-click menus with their
// save and font commands.
#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "formats/HexText.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/commands/ViewSearch.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/PlainView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The clipboard may offer no data object at all, which counts as no text. Both context menus use
// this to decide whether Paste is enabled.
bool clipboardHoldsText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// A caption of "-" gives a separator, for which enabled is ignored. The entries carry no
// identifier: the action handlers recognise them by their text, so a caption changed in a menu
// must be changed in its handler too.
QAction* addViewMenuEntry(QMenu* base, const char* caption, bool enabled)
{
    if (qstrcmp(caption, "-") == 0)
        return base->addSeparator();
    QAction* a = base->addAction(QLatin1String(caption));
    a->setEnabled(enabled);
    return a;
}

}  // namespace

QByteArray winTerm::GetHexSelection()
{
    return RXBuffer ? mHexView.selectedBytes(*RXBuffer) : QByteArray();
}

void winTerm::DoCopy()
{
    switch (settings().ViewerMode) {
    case 1:
        // HexCharClicked holds the first and last selected byte. An empty list reads as -1 here,
        // so with nothing selected the clipboard keeps what it had.
        if (HexCharClicked.value(0, -1) >= 0)
            QApplication::clipboard()->setText(hexText(GetHexSelection()));
        break;
    case 2:
        // The wording of the Edit menu's copy item decides what is copied, ampersand included:
        // changing that caption also changes the flag passed here.
        DoCopyChartData(EditCopy() && EditCopy()->text() == QLatin1String("&Copy with Time Stamps"));
        break;
    default:
        QApplication::clipboard()->setText(plainSelectedText());
        break;
    }
}

QString winTerm::hexRowText(int row, bool hexDigits) const
{
    const AppPrefs* app = AppPrefs::current();
    // A full stop stands in when there are no preferences or the preferred character is empty.
    const QString nonPrint = app && !app->NonPrintChar.isEmpty() ? app->NonPrintChar : QStringLiteral(".");
    // Only the row's own bytes, of those the rows show.
    const int n = mHexView.bytesPerRow();
    // The row number is widened before the multiplication, so a long buffer does not overflow int.
    // With 16 bytes per row, row 3 starts at byte 48. The slice holds just this row, hence the
    // start of 0 within it, and a negative row gives no bytes.
    return HexView::rowText(row < 0 ? QByteArray() : mHexView.bytesAt(qsizetype(row) * n, n), 0, n, hexDigits, nonPrint);
}

QTableWidget* winTerm::hexTableForPrinting()
{
    return listData();
}

// FindPos carries the place from one search to the next: each path starts from it and writes back
// the position it was given, on a miss as well. Starting over therefore means setting it to 0
// first. Modes other than plain and hex return without a beep.
void winTerm::DoFind()
{
    if (settings().ViewerMode == 0) {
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
        FindPos = r.position;
        if (r.hit < 0) {
            seams().desktop().beep();
            return;
        }
        QTextCursor c(txtData->document());
        c.setPosition(r.hit);
        // A copy taken before the selection is extended, because c ends up behind the hit. The
        // visibility test below has to measure where the hit starts.
        const QTextCursor start = c;
        // The end is capped at the text length, since a cursor cannot be set past the end. A hit
        // at 95 with a search text of 10 characters in a text of 100 selects up to 100, not 105.
        c.setPosition(qMin<int>(r.hit + int(SearchString.size()), int(text.size())), QTextCursor::KeepAnchor);
        txtData->setTextCursor(c);
        // The hit's line at the top unless it shows already; the bar stops at the end.
        const QRect hitLine = txtData->cursorRect(start);
        QScrollBar* bar = txtData->verticalScrollBar();
        // The rectangle is relative to the viewport, so its top is the distance to scroll: with
        // the bar at 200 and the line at 340 the bar goes to 540. A line above the viewport has a
        // negative top and scrolls back.
        if (bar && !txtData->viewport()->rect().contains(hitLine))
            bar->setValue(bar->value() + hitLine.top());
        keepDisplayRunningAfterFind(bar);
        return;
    }
    if (settings().ViewerMode != 1)
        return;
    const int rows = listData() ? listData()->rowCount() : 0;
    // The search asks for rows through hexRowText(), so it works on row text made by the same
    // function for both the hex digits and the characters. Without a table there are 0 rows to
    // search.
    const HexFindResult r = hexFind([this](int row, bool hex) { return hexRowText(row, hex); }, rows,
                                    mHexView.bytesPerRow(), FindPos, SearchString, SearchFormat == 1);
    FindPos = int(r.position);
    if (!r.found) {
        seams().desktop().beep();
        return;
    }
    // In hex mode this only stores the range, so the viewport update below is needed to make the
    // new selection visible.
    ApplySelection(int(r.first), int(r.last));
    QScrollBar* bar = listData()->verticalScrollBar();
    if (bar)
        bar->setValue(r.row);
    listData()->scrollToItem(listData()->item(r.row, 0), QAbstractItemView::PositionAtTop);
    listData()->viewport()->update();
    keepDisplayRunningAfterFind(bar);
}

// A display that is already paused is left alone: moving LastScrollPos to the bar's place would
// meet the smart pause's condition for resuming and set it running again.
void winTerm::keepDisplayRunningAfterFind(const QScrollBar* bar)
{
    // The find moved the view, not the person: the smart pause measures from the new place,
    // so a running display is not paused by it (new data brings the view back to the end).
    if (!bar || PauseDisplay())
        return;
    // ConnectionTimerAction() pauses when CurScrollPos is below LastScrollPos - 1. With the end at
    // 100 and a hit at 40, 40 < 99 would pause on the next tick; with both set to 40 the test is
    // 40 < 39 and the display runs on.
    LastScrollPos = bar->value();
    CurScrollPos = LastScrollPos;
}

bool winTerm::PlainTextConstructContextMenu(NewEditField* view, QMenu* base)
{
    const bool selected = view && view->textCursor().hasSelection();
    const bool held = RXBuffer && RXBuffer->length() > 0;
    addViewMenuEntry(base, "Copy", selected);
    // Paste needs an open port as well as text on the clipboard. The states are fixed when the
    // menu is built.
    addViewMenuEntry(base, "Paste", clipboardHoldsText() && PortOpen);
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Save Selection...", selected);
    addViewMenuEntry(base, "Save Receive Buffer Contents...", held);
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Font Settings...", true);
    return true;
}

void winTerm::PlainTextContextMenuAction(NewEditField* view, QAction* item)
{
    // A null item gives an empty caption, which matches no command.
    const QString caption = item ? item->text() : QString();
    if (caption == QLatin1String("Copy")) {
        DoCopy();
    } else if (caption == QLatin1String("Paste")) {
        PasteText();
    } else if (caption == QLatin1String("Save Selection...")) {
        // The window's own text area goes through plainSelectedText(). For another field Qt's
        // selectedText() is used, which separates paragraphs with U+2029, so these are turned into
        // line feeds before saving.
        if (view)
            SaveText(view == txtData ? plainSelectedText().toUtf8()
                                     : view->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')).toUtf8());
    } else if (caption == QLatin1String("Save Receive Buffer Contents...")) {
        // The whole buffer is saved as its raw bytes, whatever is selected and however much of it
        // the view shows.
        if (RXBuffer)
            SaveText(RXBuffer->data());
    } else if (caption == QLatin1String("Font Settings...")) {
        openFontSettings();
    }
}

bool winTerm::HexViewConstructContextMenu(QTableWidget*, QMenu* base)
{
    // The selection is the shared byte range, not the table's own, which is why the table argument
    // is unused.
    const bool selected = HexCharClicked.value(0, -1) >= 0;
    const bool held = RXBuffer && RXBuffer->length() > 0;
    addViewMenuEntry(base, "Copy (Hex)", selected);
    addViewMenuEntry(base, "Paste", clipboardHoldsText() && PortOpen);
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Save Selection (Hex)...", selected);
    addViewMenuEntry(base, "Save Receive Buffer Contents (Hex)...", held);
    addViewMenuEntry(base, "-", true);
    addViewMenuEntry(base, "Font Settings...", true);
    return true;
}

void winTerm::HexViewContextMenuAction(QTableWidget*, QAction* item)
{
    const QString caption = item ? item->text() : QString();
    if (caption == QLatin1String("Copy (Hex)")) {
        DoCopy();
    } else if (caption == QLatin1String("Paste")) {
        PasteText();
    } else if (caption == QLatin1String("Save Selection (Hex)...")) {
        if (HexCharClicked.value(0, -1) >= 0)
            SaveText(hexText(GetHexSelection()).toUtf8());
    } else if (caption == QLatin1String("Save Receive Buffer Contents (Hex)...")) {
        // What is saved is the hex text of the bytes, unlike the plain view's command, which saves
        // the bytes themselves.
        if (RXBuffer)
            SaveText(hexText(RXBuffer->data()).toUtf8());
    } else if (caption == QLatin1String("Font Settings...")) {
        openFontSettings();
    }
}

void winTerm::openFontSettings()
{
    DoOptions(false);
    // The cast gives null when no options dialog is registered with the window, and then there is
    // no page to choose. The page is looked up by name, so its place in the list may change; a
    // negative index leaves the current page.
    auto* dialog = qobject_cast<WinConnOptions*>(mWinConnOptions.data());
    if (!dialog)
        return;
    const int page = dialog->GetPageIndex(QStringLiteral("Fonts"));
    if (page >= 0)
        dialog->lbPages()->setCurrentRow(page);
}

// The shared byte selection: it is stored, and the plain view selects the same characters.
void winTerm::ApplySelection(int first, int last)
{
    if (settings().ViewerMode == 0 && txtData) {
        QTextCursor c(txtData->document());
        // The character count includes the final paragraph separator, so one less is the last
        // valid cursor position.
        const int end = txtData->document()->characterCount() - 1;
        // Buffer indices are shifted by the byte at which the shown text begins. With an offset of
        // 990, bytes 1000 to 1004 become cursor positions 10 and 15; the last byte is inclusive,
        // hence the added 1. A first byte of 985 lies before the text and is clamped to 0.
        const int offset = RXBuffer ? int(plainView().byteOffset()) : 0;
        if (first >= 0 && last >= 0) {
            c.setPosition(qBound(0, first - offset, end));
            c.setPosition(qBound(0, last + 1 - offset, end), QTextCursor::KeepAnchor);
        } else {
            // A negative bound means no selection: the cursor stays where it is and only its
            // selection is dropped.
            c = txtData->textCursor();
            c.clearSelection();
        }
        txtData->setTextCursor(c);
    }
    // Stored in every mode, as unclamped buffer indices, so a range partly outside the shown text
    // is kept whole. A first value of -1 later reads as nothing selected.
    HexCharClicked = {first, last};
}

// The byte under a point of the hex list, measured as the view paints its cells.
int winTerm::ConvertListBoxPosToDataIndex(QTableWidget* list, int x, int y, bool includeBlank)
{
    const int column = list->columnAt(x);
    // The x passed on is measured from the cell's left edge: for a column starting at 80, a point
    // at 95 gives 15. The column position is in viewport coordinates, so horizontal scrolling is
    // already allowed for.
    return mHexView.byteAt(QFontMetricsF(list->font()), list->rowAt(y), column,
                           x - list->columnViewportPosition(column), includeBlank);
}
