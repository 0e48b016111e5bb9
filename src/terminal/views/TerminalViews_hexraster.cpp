// The hex and raster views' glue. The hex list's events go to the HexView part, which holds
// the rows, their layout and the selection and paints the cells; here the list's geometry
// (column widths, row height, scrolling) and the mouse positions turned into bytes. The
// RasterView part, made at the first draw, is given the receive buffer and the filter's
// options (it keeps the buffer's text, fed the new bytes only), the canvas's size and the
// plain view's font and colours; the canvas shows its picture.
#include "terminal/views/TerminalViews.h"

#include "controls/AccessibleCellTable.h"
#include "platform/Clock.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/RasterView.h"
#include "ui/Globals.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>

// ---- hex ----

int TerminalViews::maxNumHexChars()
{
    QTableWidget* list = m_host->listData();
    if (!list)
        return mHexView.bytesPerRowValue();
    return mHexView.fittingBytesPerRow(QFontMetricsF(list->font()));
}

void TerminalViews::displayHex()
{
    drawHex(true);
}

void TerminalViews::emptyHex()
{
    drawHex(false);
}

void TerminalViews::drawHex(bool fromBuffer)
{
    QTableWidget* list = m_host->listData();
    if (!list)
        return;
    Globals::Freeze(list);
    // Columns follow the list's width: 74% for the pairs, the rest for the characters.
    const int width = list->viewport()->width();
    const int first = int(width * 0.74);
    if (list->columnWidth(0) != first || list->columnWidth(1) != width - first) {
        list->setColumnWidth(0, first);
        list->setColumnWidth(1, width - first);
    }
    mHexView.setColumnWidths(first - 10, width - first - 10);
    const int rowHeight = QFontMetrics(list->font()).height() + 4;
    if (list->verticalHeader()->defaultSectionSize() != rowHeight)
        list->verticalHeader()->setDefaultSectionSize(rowHeight);
    const HexView::Shown before = mHexView.shown();
    mHexView.layout(QFontMetricsF(list->font()));
    if (fromBuffer)
        mHexView.showBuffer([this]() -> const CircularStringBuffer* { return m_receive.buffer(); });
    else
        mHexView.showBuffer({});
    const int rows = mHexView.rowCount();
    if (list->rowCount() != rows)
        list->setRowCount(rows);
    // A screen reader hears what changed; the new rows, at most a screenful, as rows added.
    const HexView::RowChange change = HexView::rowChange(before, mHexView.shown());
    AccessibleCellTable::tellChange(list, change.firstChanged, change.lastChanged, change.firstNew,
                                    list->viewport()->height() / rowHeight + 1);
    // The scroll bar's range follows the new rows only once the list is laid out again,
    // which a list just shown has not been yet.
    list->scrollToBottom();
    list->setUpdatesEnabled(true);  // painted from the event loop, not here
    LastScrollPos = list->verticalScrollBar()->value();
}

bool TerminalViews::hexBackgroundPaint(QTableWidget* list, QPainter* g, int row, int column)
{
    const bool dark = list->palette().color(QPalette::Base).lightness() < 128;
    mHexView.paintBackground(*g, row, column, list->columnWidth(column), list->rowHeight(row), dark,
                             column >= list->columnCount() - 1);
    return true;
}

bool TerminalViews::hexTextPaint(QTableWidget* list, QPainter* g, int row, int column)
{
    if (row < 0 || column < 0)
        return false;
    mHexView.paintText(*g, list->font(), row, column, list->rowHeight(row), list->palette().color(QPalette::Highlight),
                       list->palette().color(QPalette::Text));
    return true;
}

int TerminalViews::hexByteAt(QTableWidget* list, int x, int y, bool includeBlank)
{
    const int column = list->columnAt(x);
    return mHexView.byteAt(QFontMetricsF(list->font()), list->rowAt(y), column,
                           x - list->columnViewportPosition(column), includeBlank);
}

bool TerminalViews::hexMouseDown(QTableWidget* list, int x, int y)
{
    const bool shift = seams().keyboard().shift();
    const int lastByte = int(mHexView.byteCount()) - 1;
    const int e = hexByteAt(list, x, y, shift);
    if (e < 0) {
        mHexView.pressOutside(shift, list->rowAt(y) == list->rowCount() - 1 ? lastByte : -1);
        list->viewport()->update();
        return true;
    }
    const int rowStart = hexByteAt(list, 10, y, true);
    const bool dragging = mHexView.press(e, shift, seams().clock().microseconds(), rowStart);
    list->viewport()->update();
    return dragging;
}

void TerminalViews::hexMouseDrag(QTableWidget* list, int x, int y)
{
    const int lastByte = int(mHexView.byteCount()) - 1;
    const int lastRow = list->rowCount() - 1;
    const int height = list->viewport()->height();
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    QScrollBar* scroll = list->verticalScrollBar();
    const int e = hexByteAt(list, x, y, true);
    if (e >= 0) {
        mHexView.dragTo(e);
    } else if (x < 0 || x > list->viewport()->width()) {
        return;
    } else if (list->rowAt(qBound(0, y, height - 1)) == lastRow && y >= 0 && y <= height) {
        mHexView.dragTo(lastByte);
    } else if (y <= height) {
        if (y > 0) {
            if (list->rowAt(y) < 0)  // below the last row
                mHexView.dragTo(lastByte);
        } else if (scroll->value() > 0) {
            scroll->setValue(qMin(lastRow, scroll->value() - 1));
            const int top = hexByteAt(list, 10, rowHeight / 2, true);
            mHexView.dragTo(top < 0 ? 0 : top);
        } else {
            mHexView.dragTo(0);
        }
    } else {
        const int visible = rowHeight > 0 ? height / rowHeight : height;
        if (scroll->value() + visible - 1 >= lastRow) {
            mHexView.dragTo(lastByte);
        } else {
            scroll->setValue(scroll->value() + 1);
            const int bottom = hexByteAt(list, 10, height - rowHeight / 2, true);
            mHexView.dragTo(bottom < 0 ? lastByte : bottom + mHexView.bytesPerRow() - 1);
        }
    }
    list->viewport()->update();
}

void TerminalViews::hexMouseUp(QTableWidget* list)
{
    mHexView.release();
    list->viewport()->update();
}

bool TerminalViews::hexMouseWheel(QTableWidget* list, int deltaY)
{
    deltaY = -deltaY;  // the view counts steps towards the user as positive
    if (seams().keyboard().ctrl()) {
        if (m_host->changeFontSize(1, deltaY))
            m_host->setChanged();
        return true;
    }
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + deltaY);
    return true;
}

// ---- raster ----

bool TerminalViews::displayRaster()
{
    QWidget* canvas = m_host->cvData();
    const CircularStringBuffer* buffer = m_receive.buffer();
    if (!canvas || !buffer)
        return true;
    const qreal s = m_host->window()->devicePixelRatioF();
    if (QSize(int(canvas->width() * s), int(canvas->height() * s)).isEmpty())
        return true;
    if (!mRasterView)
        mRasterView = std::make_unique<RasterView>();
    if (mRasterView->drawBuffer(*buffer, m_host->filterOptions(),
                                rasterLookOf(m_host->viewSettings(), m_host->receiveSettings()), canvas->size(), s))
        canvas->update();
    return mRasterView->caughtUp();
}

void TerminalViews::emptyRaster()
{
    QWidget* canvas = m_host->cvData();
    if (!canvas || !mRasterView)
        return;
    mRasterView->drawEmpty(rasterLookOf(m_host->viewSettings(), m_host->receiveSettings()), canvas->size(),
                           m_host->window()->devicePixelRatioF());
    canvas->update();
}

const QImage& TerminalViews::rasterPicture() const
{
    static const QImage none;
    return mRasterView ? mRasterView->picture() : none;
}

void TerminalViews::rasterPaint(QPainter* g)
{
    QWidget* canvas = m_host->cvData();
    if (!rasterPicture().isNull())
        g->drawImage(QRect(QPoint(0, 0), canvas->size()), rasterPicture());
    else  // nothing drawn yet
        g->fillRect(QRect(QPoint(0, 0), canvas->size()), m_host->viewSettings().TextBackgroundColor);
}

void TerminalViews::rasterScaleFactorChanged()
{
    if (m_host->viewSettings().ViewerMode == 3)
        refresh();
}
