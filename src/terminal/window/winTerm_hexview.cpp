// The hex view: the receive buffer as rows of numHexChars bytes, hex pairs in the first
// column and characters in the second, with the selection of bytes (HexCharClicked) drawn
// by the view itself and made with the mouse.
//
// The list holds no items: it only knows how many rows there are, and each visible cell is
// painted from the bytes the view was last handed. A redraw therefore costs the rows on
// screen, not the size of the buffer, and once the buffer is full the row count stays put.
#include "terminal/window/winTerm.h"

#include "platform/Clock.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "terminal/receive/ReceiveViewCache.h"
#include "ui/Globals.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>

namespace {

const QByteArray& hexBytes(const winTerm& w)
{
    static const QByteArray none;
    return w.viewCache ? w.viewCache->hexData : none;
}

bool hexDark(const QWidget* list)
{
    return list->palette().color(QPalette::Base).lightness() < 128;
}

// Pixel width of the first `count` characters of text, whole pixels.
int hexWidth(const QFontMetricsF& fm, const QString& text, qsizetype count)
{
    return int(fm.horizontalAdvance(text.left(count)));
}

} // namespace

QString winTerm::hexCellText(int row, int column) const
{
    const QByteArray& data = hexBytes(*this);
    const int n = qMax(1, numHexChars);
    const qsizetype from = qsizetype(row) * n;
    if (row < 0 || from >= data.size())
        return QString();
    const qsizetype count = qMin<qsizetype>(n, data.size() - from);
    QString text;
    if (column == 0) {
        static const char digits[] = "0123456789ABCDEF";
        text.reserve(count * 3);
        for (qsizetype i = 0; i < count; ++i) {
            const auto b = static_cast<unsigned char>(data[from + i]);
            text += QLatin1Char(digits[b >> 4]);
            text += QLatin1Char(digits[b & 15]);
            if (i < count - 1 || count < n)
                text += QLatin1Char(' ');
        }
    } else {
        text.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const auto b = static_cast<unsigned char>(data[from + i]);
            text += b < 32 ? QChar(u'.') : QChar(QLatin1Char(char(b)));
        }
    }
    return text;
}

int winTerm::GetMaxNumHexChars()
{
    QTableWidget* list = listData();
    if (!list)
        return numHexChars;
    const QFontMetricsF fm(list->font());
    // The sample widths grow with the count: the largest count that fits is found by halving.
    const auto fits = [&](int count) {
        const QString hex = QStringLiteral("00 ").repeated(count).chopped(1);
        return fm.horizontalAdvance(hex) <= HexColumnWidths.value(0)
               && fm.horizontalAdvance(QStringLiteral("0").repeated(count)) <= HexColumnWidths.value(1);
    };
    int low = 0;     // fits (0 bytes always do)
    int high = 1002;  // does not fit, or past the limit
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return qMin(low, 1001);
}

void winTerm::DisplayHex(const QByteArray& data)
{
    QTableWidget* list = listData();
    if (!list)
        return;
    if (!viewCache)
        viewCache = std::make_shared<ReceiveViewCache>();
    Globals::Freeze(list);
    // Columns follow the list's width: 74% for the pairs, the rest for the characters.
    const int width = list->viewport()->width();
    const int first = int(width * 0.74);
    if (list->columnWidth(0) != first || list->columnWidth(1) != width - first) {
        list->setColumnWidth(0, first);
        list->setColumnWidth(1, width - first);
    }
    HexColumnWidths = {double(first - 10), double(width - first - 10)};
    const int rowHeight = QFontMetrics(list->font()).height() + 4;
    if (list->verticalHeader()->defaultSectionSize() != rowHeight)
        list->verticalHeader()->setDefaultSectionSize(rowHeight);
    // At least one byte per row, however narrow the list.
    numHexChars = qMax(1, GetMaxNumHexChars());
    viewCache->hexData = data;
    const int rows = int((data.size() + numHexChars - 1) / numHexChars);
    if (list->rowCount() != rows)
        list->setRowCount(rows);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    list->setUpdatesEnabled(true);  // painted from the event loop, not here
    LastScrollPos = list->verticalScrollBar()->value();
}

bool winTerm::listData_CellBackgroundPaint(QTableWidget* list, QPainter* g, int row, int column)
{
    const int w = list->columnWidth(column);
    const int h = list->rowHeight(row);
    const bool dark = hexDark(list);
    if (row % 2 == 0)
        g->fillRect(QRect(0, 0, w, h), dark ? QColor(0x25, 0x25, 0x25) : QColor(0xED, 0xF3, 0xFE));
    if (column < list->columnCount() - 1) {
        g->setPen(dark ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9));
        g->drawLine(w - 1, 0, w - 1, h);
    }
    if (column >= 0 && column < HexColumnWidths.size())
        HexColumnWidths[column] = w - 10;
    return true;
}

bool winTerm::listData_CellTextPaint(QTableWidget* list, QPainter* g, int row, int column, int, int)
{
    if (row < 0 || column < 0)
        return false;
    const QString text = hexCellText(row, column);
    const int h = list->rowHeight(row);
    g->setFont(list->font());
    const QFontMetricsF fm(list->font());
    const int a = HexCharClicked.value(0, -1);
    const int b = HexCharClicked.value(1, -1);
    if (a >= 0) {
        const int start = b < 0 ? a : qMin(a, b);
        const int end = b < 0 ? a : qMax(a, b);
        const int n = qMax(1, numHexChars);
        const int startRow = start / n;
        const int startPos = start - startRow * n;
        const int endRow = end / n;
        const int endPos = end - endRow * n;
        const int itemWidth = column == 0 ? 2 : 1;
        const int step = column == 0 ? 3 : 1;
        int x = 0;
        int wd = 0;
        if (row == startRow) {
            x = hexWidth(fm, text, startPos * step) + 5;
            const QString rest = text.mid(startPos * step);
            const qsizetype count = startRow == endRow
                                        ? (startPos == endPos ? itemWidth : itemWidth + (endPos - startPos) * step)
                                        : rest.size();
            wd = hexWidth(fm, rest, count);
        } else if (row == endRow) {
            x = 5;
            wd = hexWidth(fm, text, endPos * step + itemWidth);
        } else if (row > startRow && row < endRow) {
            x = 5;
            wd = hexWidth(fm, text, text.size());
        }
        if (wd > 0)
            g->fillRect(QRect(x, 0, wd, h), list->palette().color(QPalette::Highlight));
    }
    g->setPen(list->palette().color(QPalette::Text));
    const qreal baseline = (h - fm.height()) / 2 + fm.ascent();
    g->drawText(QPointF(5, baseline), text);
    return true;
}

bool winTerm::listData_CellClick(QTableWidget*, int, int, int, int)
{
    return true;
}

bool winTerm::listData_MouseDown(QTableWidget* list, int x, int y)
{
    const bool shift = seams().keyboard().shift();
    const int lastByte = int(hexBytes(*this).size()) - 1;
    const int e = ConvertListBoxPosToDataIndex(list, x, y, shift);
    if (e < 0) {
        if (shift)
            HexCharClicked[1] = list->rowAt(y) == list->rowCount() - 1 ? lastByte : -1;
        else
            HexCharClicked[0] = -1;
        list->viewport()->update();
        return true;
    }
    const qint64 now = seams().clock().microseconds();
    bool dragging = true;
    if ((now - ListClickTime) / 1000 > 300) {
        ListClickTime = now;
        if (shift) {
            if (e >= HexCharClicked[0]) {
                HexCharClicked[1] = e;
            } else if (HexCharClicked[1] >= 0) {
                HexCharClicked[0] = HexCharClicked[1];
                HexCharClicked[1] = e;
            } else {
                // One byte selected: the range runs from the click to that byte.
                HexCharClicked[1] = HexCharClicked[0];
                HexCharClicked[0] = e;
            }
        } else {
            HexCharClicked = {e, -1};
        }
    } else {
        if (!shift) {
            const int rowStart = ConvertListBoxPosToDataIndex(list, 10, y, true);
            HexCharClicked = {rowStart, rowStart < 0 ? -1 : rowStart + qMax(1, numHexChars) - 1};
        }
        dragging = false;
    }
    list->viewport()->update();
    return dragging;
}

void winTerm::listData_MouseDrag(QTableWidget* list, int x, int y)
{
    const int lastByte = int(hexBytes(*this).size()) - 1;
    const int lastRow = list->rowCount() - 1;
    const int height = list->viewport()->height();
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    QScrollBar* scroll = list->verticalScrollBar();
    const int e = ConvertListBoxPosToDataIndex(list, x, y, true);
    if (e >= 0) {
        HexCharClicked[1] = e;
    } else if (x < 0 || x > list->viewport()->width()) {
        return;
    } else if (list->rowAt(qBound(0, y, height - 1)) == lastRow && y >= 0 && y <= height) {
        HexCharClicked[1] = lastByte;
    } else if (y <= height) {
        if (y > 0) {
            if (list->rowAt(y) < 0)  // below the last row
                HexCharClicked[1] = lastByte;
        } else if (scroll->value() > 0) {
            scroll->setValue(qMin(lastRow, scroll->value() - 1));
            const int top = ConvertListBoxPosToDataIndex(list, 10, rowHeight / 2, true);
            HexCharClicked[1] = top < 0 ? 0 : top;
        } else {
            HexCharClicked[1] = 0;
        }
    } else {
        const int visible = rowHeight > 0 ? height / rowHeight : height;
        if (scroll->value() + visible - 1 >= lastRow) {
            HexCharClicked[1] = lastByte;
        } else {
            scroll->setValue(scroll->value() + 1);
            const int bottom = ConvertListBoxPosToDataIndex(list, 10, height - rowHeight / 2, true);
            HexCharClicked[1] = bottom < 0 ? lastByte : bottom + qMax(1, numHexChars) - 1;
        }
    }
    list->viewport()->update();
}

void winTerm::listData_MouseUp(QTableWidget* list, int, int)
{
    if (HexCharClicked[0] >= 0 && HexCharClicked[1] >= 0 && HexCharClicked[1] < HexCharClicked[0])
        std::swap(HexCharClicked[0], HexCharClicked[1]);
    list->viewport()->update();
}

bool winTerm::listData_MouseWheel(QTableWidget* list, int, int, int, int deltaY)
{
    deltaY = -deltaY;  // the view counts steps towards the user as positive
    if (seams().keyboard().ctrl()) {
        if (ChangeFontSize(1, deltaY))
            Changed(true);
        return true;
    }
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + deltaY);
    return true;
}
