/*
 * Turns a recorded range of the receive buffer into hex and character cells, and turns mouse
 * points back into byte numbers. showBuffer fixes buffer id, start and length; cellText then
 * fetches a row through bytesAt, which checks that snapshot against the live buffer. Painting and
 * hit testing both measure the text from cellText, so they agree only when given the same font.
 * paintBackground records the column widths that a later layout reads to choose the bytes per row.
 * Selection entries are byte offsets within the range, so changing the row length moves the
 * highlight to other cells but not to other bytes.
 */
#include "terminal/views/HexView.h"

#include "formats/HexText.h"
#include "terminal/receive/CircularStringBuffer.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <utility>

namespace {

// Pixel width of the first `count` characters of text, whole pixels.
int hexWidth(const QFontMetricsF& fm, const QString& text, qsizetype count)
{
    return int(fm.horizontalAdvance(text.left(count)));
}

} // namespace

void HexView::showBuffer(std::function<const CircularStringBuffer*()> buffer)
{
    // The hook is kept, but id, start and length are copied: bytes that arrive later stay out of
    // the rows until the next call.
    mBuffer = std::move(buffer);
    const CircularStringBuffer* b = mBuffer ? mBuffer() : nullptr;
    mBufferId = b ? b->id() : 0;
    mStart = b ? b->startPosition() : 0;
    mCount = b ? b->length() : 0;
}

HexView::RowChange HexView::rowChange(const Shown& before, const Shown& after)
{
    const int kept = qMin(before.rows(), after.rows());
    const qint64 dropped = after.start - before.start;
    // Two ranges compare row by row only with the same buffer and row length and at least one byte
    // in common; otherwise every row counts as new.
    const bool related = before.buffer == after.buffer && before.bytesPerRow == after.bytesPerRow && dropped >= 0
                         && dropped < before.count;
    if (!related)
        return {kept > 0 ? 0 : -1, kept - 1, 0};
    const int n = after.bytesPerRow;
    // The first byte not shown before, counted in the bytes shown now.
    const qint64 firstNew = before.count - dropped;
    RowChange change;
    // With 16 to a row, growing from 40 to 50 bytes with nothing dropped gives 40 / 16 = 2: row 2
    // was half full and now holds new bytes. The branch below also reports it as changed.
    change.firstNew = firstNew < after.count ? int(firstNew / n) : after.rows();
    if (dropped > 0) {
        // Every row begins at another byte.
        change.firstChanged = kept > 0 ? 0 : -1;
        change.lastChanged = kept - 1;
    } else if (before.count % n != 0 && after.count > before.count && before.rows() <= after.rows()) {
        // The last row, short before, took more.
        change.firstChanged = change.lastChanged = before.rows() - 1;
    }
    return change;
}

QByteArray HexView::bytesAt(qsizetype from, qsizetype count) const
{
    if (from < 0 || count <= 0 || from >= mCount)
        return QByteArray();
    count = qMin(count, mCount - from);
    const CircularStringBuffer* b = mBuffer ? mBuffer() : nullptr;
    // Offsets are turned into stream positions, so a dropped byte is noticed instead of a newer
    // one being shown in its place. The id check comes first because positions in another buffer
    // mean nothing here.
    if (!b || b->id() != mBufferId || mStart + from < b->startPosition())
        return QByteArray();
    QByteArray bytes = b->copy(mStart + from, count);
    // A short copy is refused whole, as callers could not tell which bytes are lacking.
    return bytes.size() == count ? bytes : QByteArray();
}

int HexView::rowCount() const
{
    const int n = bytesPerRow();
    // Rounds up, so a part-filled last row counts: 40 bytes at 16 give 55 / 16 = 3.
    return int((mCount + n - 1) / n);
}

QString HexView::cellText(int row, int column) const
{
    const int n = bytesPerRow();
    const qsizetype from = qsizetype(row) * n;
    if (row < 0 || from >= mCount)
        return QString();
    const QByteArray bytes = bytesAt(from, n);
    const qsizetype count = bytes.size();
    QString text;
    if (column == 0) {
        static const char digits[] = "0123456789ABCDEF";
        text.reserve(count * 3);
        for (qsizetype i = 0; i < count; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            text += QLatin1Char(digits[b >> 4]);
            text += QLatin1Char(digits[b & 15]);
            // A full row ends without a blank (16 bytes make 47 characters), matching the sample
            // that fittingBytesPerRow measures; a short row keeps its last blank (8 bytes make
            // 24).
            if (i < count - 1 || count < n)
                text += QLatin1Char(' ');
        }
    } else {
        text.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            text += b < 32 ? QChar(u'.') : QChar(QLatin1Char(char(b)));
        }
    }
    return text;
}

QString HexView::rowText(const QByteArray& data, int row, int bytesPerRow, bool hexDigits, const QString& nonPrint)
{
    const int n = qMax(1, bytesPerRow);
    const QByteArray bytes = row < 0 ? QByteArray() : data.mid(qsizetype(row) * n, n);
    if (hexDigits)
        return hexText(bytes);
    QString text;
    for (char c : bytes)
        text += quint8(c) < 32 ? nonPrint : QString(QChar(quint8(c)));
    return text;
}

int HexView::fittingBytesPerRow(const QFontMetricsF& fm) const
{
    // The sample widths grow with the count: the largest count that fits is found by halving.
    const auto fits = [&](int count) {
        // The count is at least 1 here, since the halving never tries 0; chopped(1) needs a
        // character to remove.
        const QString hex = QStringLiteral("00 ").repeated(count).chopped(1);
        return fm.horizontalAdvance(hex) <= mColumnWidths.value(0)
               && fm.horizontalAdvance(QStringLiteral("0").repeated(count)) <= mColumnWidths.value(1);
    };
    int low = 0;                      // fits (0 bytes always do)
    int high = kMaxBytesPerRow + 1;   // does not fit, or past the limit
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return qMin(low, kMaxBytesPerRow);
}

void HexView::layout(const QFontMetricsF& fm)
{
    // The recorded widths are 0 until set or painted, and rowCount divides by this value.
    mBytesPerRow = qMax(1, fittingBytesPerRow(fm));
}

int HexView::byteAt(const QFontMetricsF& fm, int row, int column, int xInCell, bool includeBlank) const
{
    if (row < 0 || column < 0)
        return -1;
    const QString text = cellText(row, column);
    const int step = column == 0 ? 3 : 1;
    const int item = column == 0 ? (includeBlank ? 3 : 2) : 1;
    // Each step is one byte's place in the text: in column 0, p = 6 on row 1 with 16 to a row
    // gives 6 / 3 + 16 = 18. Both edges count as inside, so on a shared pixel the earlier byte
    // wins.
    for (int p = 0; p < text.size(); p += step) {
        const int from = int(fm.horizontalAdvance(text.left(p))) + kTextIndent;
        const int to = from + int(fm.horizontalAdvance(text.mid(p, item)));
        if (xInCell >= from && xInCell <= to)
            return p / step + row * bytesPerRow();
    }
    return -1;
}

void HexView::paintBackground(QPainter& g, int row, int column, int width, int height, bool dark, bool lastColumn)
{
    if (row % 2 == 0)
        g.fillRect(QRect(0, 0, width, height), dark ? QColor(0x25, 0x25, 0x25) : QColor(0xED, 0xF3, 0xFE));
    if (!lastColumn) {
        g.setPen(dark ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9));
        g.drawLine(width - 1, 0, width - 1, height);
    }
    // Only recorded here; the row length stays as it is until layout runs.
    if (column >= 0 && column < mColumnWidths.size())
        mColumnWidths[column] = width - 10;
}

void HexView::paintText(QPainter& g, const QFont& font, int row, int column, int height, const QColor& highlight,
                        const QColor& textColour) const
{
    const QString text = cellText(row, column);
    g.setFont(font);
    const QFontMetricsF fm(font);
    const int a = mSelection.value(0, -1);
    const int b = mSelection.value(1, -1);
    if (a >= 0) {
        // During a drag the second entry may be the smaller, so the ends are ordered here without
        // touching the selection.
        const int start = b < 0 ? a : qMin(a, b);
        const int end = b < 0 ? a : qMax(a, b);
        const int n = bytesPerRow();
        const int startRow = start / n;
        const int startPos = start - startRow * n;
        const int endRow = end / n;
        const int endPos = end - endRow * n;
        const int itemWidth = column == 0 ? 2 : 1;
        const int step = column == 0 ? 3 : 1;
        int x = 0;
        int wd = 0;
        if (row == startRow) {
            x = hexWidth(fm, text, startPos * step) + kTextIndent;
            const QString rest = text.mid(startPos * step);
            // Counts characters, not bytes: bytes 2 to 4 of a row in the hex column take 2 + 2 * 3
            // = 8, three pairs and the two blanks between them. A selection that goes on to later
            // rows takes the rest of this one.
            const qsizetype count = startRow == endRow
                                        ? (startPos == endPos ? itemWidth : itemWidth + (endPos - startPos) * step)
                                        : rest.size();
            wd = hexWidth(fm, rest, count);
        } else if (row == endRow) {
            x = kTextIndent;
            wd = hexWidth(fm, text, endPos * step + itemWidth);
        } else if (row > startRow && row < endRow) {
            x = kTextIndent;
            wd = hexWidth(fm, text, text.size());
        }
        // Filled before the text is drawn, or it would cover it. A row whose bytes are gone has no
        // text, hence no width and no highlight.
        if (wd > 0)
            g.fillRect(QRect(x, 0, wd, height), highlight);
    }
    g.setPen(textColour);
    const qreal baseline = (height - fm.height()) / 2 + fm.ascent();
    g.drawText(QPointF(kTextIndent, baseline), text);
}

bool HexView::press(int byte, bool shift, qint64 nowUs, int rowStart)
{
    // A double click is a second press on the same row within 300 ms of the last single one.
    const bool second = mClickTimeUs && (nowUs - *mClickTimeUs) / 1000 <= 300 && rowStart == mClickRowStart;
    // A second press leaves the stored time alone, so a third one is still measured against the
    // first.
    if (!second) {
        mClickTimeUs = nowUs;
        mClickRowStart = rowStart;
        if (shift) {
            // With Shift, {10, -1} and byte 20 give {10, 20}. From {10, 20}, byte 4 gives {20, 4}:
            // the old end becomes the fixed end, and release puts the pair in order.
            if (byte >= mSelection[0]) {
                mSelection[1] = byte;
            } else if (mSelection[1] >= 0) {
                mSelection[0] = mSelection[1];
                mSelection[1] = byte;
            } else {
                // One byte selected: the range runs from the click to that byte.
                mSelection[1] = mSelection[0];
                mSelection[0] = byte;
            }
        } else {
            mSelection = {byte, -1};
        }
        return true;
    }
    // The end may lie past the last byte on a short row; hexSelectedSpan cuts it back when the
    // bytes are copied.
    if (!shift)
        mSelection = {rowStart, rowStart < 0 ? -1 : rowStart + bytesPerRow() - 1};
    return false;
}

// Clearing the first entry is enough to drop the selection, because painting, hasSelection and
// hexSelectedSpan all treat a negative first entry as none.
void HexView::pressOutside(bool shift, int endByte)
{
    if (shift)
        mSelection[1] = endByte;
    else
        mSelection[0] = -1;
}

void HexView::release()
{
    if (mSelection[0] >= 0 && mSelection[1] >= 0 && mSelection[1] < mSelection[0])
        std::swap(mSelection[0], mSelection[1]);
}

namespace {

// The selected positions within `size` bytes as (start, count); count 0 for none.
std::pair<qint64, qint64> hexSelectedSpan(const QList<int>& selection, qint64 size)
{
    const qint64 a = selection.value(0, -1);
    const qint64 b = selection.value(1, -1);
    const qint64 start = b < 0 ? a : qMin(a, b);
    const qint64 end = b < 0 ? a : qMax(a, b);
    if (start < 0 || start >= size)
        return {0, 0};
    // Both ends are included, hence the + 1: with 40 bytes, a selection of 32 to 47 becomes start
    // 32, count 8.
    return {start, qMin<qint64>(end, size - 1) - start + 1};
}

} // namespace

QByteArray HexView::selectedBytes(const CircularStringBuffer& buffer) const
{
    // Offsets count from the first byte the given buffer holds at this moment; mStart plays no
    // part.
    const qint64 first = buffer.startPosition();
    const auto [start, count] = hexSelectedSpan(mSelection, buffer.endPosition() - first);
    return count > 0 ? buffer.copy(first + start, count) : QByteArray();
}
