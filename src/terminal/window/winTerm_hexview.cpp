// The hex view's glue: the list widget's events forwarded to the window's HexView part
// (src/terminal/views/HexView.h), which holds the rows, their layout and the selection and
// paints the cells. Here: the list's geometry (column widths, row height, scrolling) and
// the mouse positions turned into bytes.
#include "terminal/window/winTerm.h"

#include "platform/Clock.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "ui/Globals.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>

// Keeps the table widget and mHexView in step. drawHex fixes the geometry, hands over the bytes,
// sets the row count and scrolls to the end; the paint handlers then draw each cell through
// mHexView. The mouse handlers turn a position into a byte index, where a negative index means no
// byte was hit, and pass it on as press, drag or release. They then update the viewport, since a
// selection change does not by itself repaint the list.
QString winTerm::hexCellText(int row, int column) const
{
    return mHexView.cellText(row, column);
}

int winTerm::GetMaxNumHexChars()
{
    QTableWidget* list = listData();
    // Without a list there is no font to measure, so the stored count is the answer.
    if (!list)
        return numHexChars;
    return mHexView.fittingBytesPerRow(QFontMetricsF(list->font()));
}

void winTerm::DisplayHex(const QByteArray& data)
{
    drawHex(&data);
}

void winTerm::DisplayHexFromBuffer()
{
    drawHex(nullptr);
}

// A null pointer means the receive buffer is shown. An empty array is not null, so DisplayHex with
// no bytes shows an empty view rather than the buffer.
void winTerm::drawHex(const QByteArray* data)
{
    QTableWidget* list = listData();
    if (!list)
        return;
    // Updates stay off until setUpdatesEnabled(true) below. The return for a missing list comes
    // earlier; a new return between the two would leave the list frozen.
    Globals::Freeze(list);
    // Columns follow the list's width: 74% for the pairs, the rest for the characters.
    const int width = list->viewport()->width();
    // Truncated to whole pixels, with the remainder going to the second column so that both fill
    // the viewport exactly: 805 pixels give 595 and 210. mHexView then gets 585 and 200, ten less
    // each.
    const int first = int(width * 0.74);
    if (list->columnWidth(0) != first || list->columnWidth(1) != width - first) {
        list->setColumnWidth(0, first);
        list->setColumnWidth(1, width - first);
    }
    mHexView.setColumnWidths(first - 10, width - first - 10);
    const int rowHeight = QFontMetrics(list->font()).height() + 4;
    if (list->verticalHeader()->defaultSectionSize() != rowHeight)
        list->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The layout needs the column widths set above and comes before the bytes, because the number
    // of rows read below depends on how many bytes fit in one.
    mHexView.layout(QFontMetricsF(list->font()));
    if (data)
        mHexView.setBytes(*data);
    else
        mHexView.showBuffer([this]() -> const CircularStringBuffer* { return RXBuffer.get(); });
    const int rows = mHexView.rowCount();
    if (list->rowCount() != rows)
        list->setRowCount(rows);
    // Scrolling comes after the row count, as the bar's maximum follows from the number of rows.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    list->setUpdatesEnabled(true);  // painted from the event loop, not here
    LastScrollPos = list->verticalScrollBar()->value();
}

bool winTerm::listData_CellBackgroundPaint(QTableWidget* list, QPainter* g, int row, int column)
{
    // Lightness runs from 0 to 255, so a base colour in the lower half counts as dark.
    const bool dark = list->palette().color(QPalette::Base).lightness() < 128;
    mHexView.paintBackground(*g, row, column, list->columnWidth(column), list->rowHeight(row), dark,
                             column >= list->columnCount() - 1);
    return true;
}

bool winTerm::listData_CellTextPaint(QTableWidget* list, QPainter* g, int row, int column, int, int)
{
    if (row < 0 || column < 0)
        return false;
    mHexView.paintText(*g, list->font(), row, column, list->rowHeight(row), list->palette().color(QPalette::Highlight),
                       list->palette().color(QPalette::Text));
    return true;
}

bool winTerm::listData_CellClick(QTableWidget*, int, int, int, int)
{
    return true;
}

bool winTerm::listData_MouseDown(QTableWidget* list, int x, int y)
{
    const bool shift = seams().keyboard().shift();
    // With no bytes this is -1, the same value that stands for no byte.
    const int lastByte = int(mHexView.byteCount()) - 1;
    const int e = ConvertListBoxPosToDataIndex(list, x, y, shift);
    if (e < 0) {
        // A press that misses the bytes but lies in the last row, such as right of a short final
        // line, passes the last byte's index; elsewhere it passes -1. In an empty list rowAt and
        // rowCount() - 1 are both -1, and lastByte is -1 too.
        mHexView.pressOutside(shift, list->rowAt(y) == list->rowCount() - 1 ? lastByte : -1);
        list->viewport()->update();
        return true;
    }
    // A point 10 pixels from the left edge stands for the start of the pressed row.
    const int rowStart = ConvertListBoxPosToDataIndex(list, 10, y, true);
    const bool dragging = mHexView.press(e, shift, seams().clock().microseconds(), rowStart);
    list->viewport()->update();
    return dragging;
}

// Extends the selection and scrolls one row per event when the mouse is above or below the view.
// The scroll bar's value is used as a row number, so this relies on the list scrolling by rows,
// not pixels.
void winTerm::listData_MouseDrag(QTableWidget* list, int x, int y)
{
    const int lastByte = int(mHexView.byteCount()) - 1;
    const int lastRow = list->rowCount() - 1;
    const int height = list->viewport()->height();
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    QScrollBar* scroll = list->verticalScrollBar();
    const int e = ConvertListBoxPosToDataIndex(list, x, y, true);
    if (e >= 0) {
        mHexView.dragTo(e);
    } else if (x < 0 || x > list->viewport()->width()) {
        // Beside the view the selection stays as it was, and no repaint is needed.
        return;
    } else if (list->rowAt(qBound(0, y, height - 1)) == lastRow && y >= 0 && y <= height) {
        mHexView.dragTo(lastByte);
    } else if (y <= height) {
        if (y > 0) {
            if (list->rowAt(y) < 0)  // below the last row
                mHexView.dragTo(lastByte);
        } else if (scroll->value() > 0) {
            scroll->setValue(qMin(lastRow, scroll->value() - 1));
            // After scrolling up, the selection reaches the start of the row now at the top,
            // sampled at half a row's height; if no byte is found there, it goes to byte 0.
            const int top = ConvertListBoxPosToDataIndex(list, 10, rowHeight / 2, true);
            mHexView.dragTo(top < 0 ? 0 : top);
        } else {
            mHexView.dragTo(0);
        }
    } else {
        // Whole rows that fit, guarded against dividing by zero. With a height of 200 and rows of
        // 20 this is 10; if the last row is 30, scrolling ends at value 21, as 21 + 10 - 1 = 30.
        const int visible = rowHeight > 0 ? height / rowHeight : height;
        if (scroll->value() + visible - 1 >= lastRow) {
            mHexView.dragTo(lastByte);
        } else {
            scroll->setValue(scroll->value() + 1);
            const int bottom = ConvertListBoxPosToDataIndex(list, 10, height - rowHeight / 2, true);
            // The sampled byte starts the bottom row, so the rest of that row is added: start 160
            // with 16 bytes per row gives 175.
            mHexView.dragTo(bottom < 0 ? lastByte : bottom + mHexView.bytesPerRow() - 1);
        }
    }
    list->viewport()->update();
}

void winTerm::listData_MouseUp(QTableWidget* list, int, int)
{
    mHexView.release();
    list->viewport()->update();
}

bool winTerm::listData_MouseWheel(QTableWidget* list, int, int, int, int deltaY)
{
    deltaY = -deltaY;  // the view counts steps towards the user as positive
    // With Ctrl held the wheel changes the font size instead of scrolling, and the window is
    // marked changed only if ChangeFontSize reports a change.
    if (seams().keyboard().ctrl()) {
        if (ChangeFontSize(1, deltaY))
            Changed(true);
        return true;
    }
    // The scroll bar limits the value to its own range, so no check is needed at either end.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + deltaY);
    return true;
}
