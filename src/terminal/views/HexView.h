// HexView: the hex view's part. It holds the range of the receive buffer its rows are
// painted from, how many bytes make a row, the text width of its two columns and the byte selection, and it paints
// single cells: a list widget asks only for the rows on screen, so a redraw costs those
// rows, not the size of the buffer. Column 0 shows hex pairs ("0A 1B ..."), column 1 the
// characters (control codes as "."). It knows no widget: TerminalViews measures the list and
// hands it the list's events.
//
// Each painted row copies only its own bytes from the buffer (showBuffer), so an update costs
// the rows on screen whatever the buffer holds. The range is the buffer's held bytes when
// showBuffer ran; a row whose bytes the buffer has dropped since paints empty until the next
// update.
//
// The selection is two byte positions, -1 for none; the second is -1 while one byte is
// selected, and may lie before the first until the mouse is released.
//
//   HexView v;
//   v.setColumnWidths(300, 100);
//   v.layout(QFontMetricsF(font));   // bytes per row that fit
//   v.showBuffer([&] { return buffer.get(); });  // rowCount(), cellText(row, column)
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class CircularStringBuffer;

class QColor;
class QFont;
class QFontMetricsF;
class QPainter;

class HexView {
public:
    static constexpr int kMaxBytesPerRow = 1001;
    // Where a cell's text begins, in pixels from its left edge.
    static constexpr int kTextIndent = 5;

    // ---- model ----
    // The buffer the hook gives (read again at each row: the window may replace it), its
    // bytes as held now; none without a buffer or a hook.
    void showBuffer(std::function<const CircularStringBuffer*()> buffer);
    // How many bytes the rows show.
    qsizetype byteCount() const { return mCount; }
    // What the rows show: of which buffer, from which stream position, how many bytes, how
    // many to a row.
    struct Shown {
        quint64 buffer = 0;
        qint64 start = 0;
        qsizetype count = 0;
        int bytesPerRow = 1;
        int rows() const { return int((count + bytesPerRow - 1) / bytesPerRow); }
    };
    Shown shown() const { return {mBufferId, mStart, mCount, bytesPerRow()}; }
    // How the rows changed from one update to the next: of the rows both have, those that show
    // other bytes now ([firstChanged, lastChanged], -1 for none), and the first row that holds
    // bytes not shown before (the rows from there to the last; after.rows() for none).
    struct RowChange {
        int firstChanged = -1;
        int lastChanged = -1;
        int firstNew = 0;
        bool operator==(const RowChange&) const = default;
    };
    static RowChange rowChange(const Shown& before, const Shown& after);
    // The bytes [from, from + count) of those the rows show (fewer past the end, none when
    // the buffer dropped any of them).
    QByteArray bytesAt(qsizetype from, qsizetype count) const;
    int bytesPerRow() const { return mBytesPerRow < 1 ? 1 : mBytesPerRow; }
    const int& bytesPerRowValue() const { return mBytesPerRow; }
    int rowCount() const;
    // The text of one cell; empty past the last row.
    QString cellText(int row, int column) const;
    // One row of data as find reads it: its hex digits, or its characters with control
    // codes as nonPrint.
    static QString rowText(const QByteArray& data, int row, int bytesPerRow, bool hexDigits, const QString& nonPrint);

    // ---- layout ----
    // Pixels each column has for its text (the cell less its margins).
    const QList<double>& columnWidths() const { return mColumnWidths; }
    void setColumnWidths(double hex, double characters) { mColumnWidths = {hex, characters}; }
    // The most bytes (0 .. kMaxBytesPerRow) whose pairs and characters fit the columns.
    int fittingBytesPerRow(const QFontMetricsF& fm) const;
    // Takes the fitting count, at least one byte per row however narrow the columns.
    void layout(const QFontMetricsF& fm);
    // The byte under a point xInCell pixels into a cell, measured as the cell is painted
    // (text 5 pixels in, pairs 3 characters apart; includeBlank counts the blank after a
    // pair as the pair's); -1 for none.
    int byteAt(const QFontMetricsF& fm, int row, int column, int xInCell, bool includeBlank) const;

    // ---- painting ----
    // The cell's stripe and column line; records the column's text width from the cell.
    void paintBackground(QPainter& g, int row, int column, int width, int height, bool dark, bool lastColumn);
    // The cell's text with the selected part highlighted.
    void paintText(QPainter& g, const QFont& font, int row, int column, int height, const QColor& highlight,
                   const QColor& text) const;

    // ---- selection ----
    QList<int>& selection() { return mSelection; }
    const QList<int>& selection() const { return mSelection; }
    bool hasSelection() const { return mSelection.value(0, -1) >= 0; }
    // A press on byte `byte`: a new selection, or with Shift a range to it. A second press on
    // the same row (starting at rowStart) within 300 ms of the last single one selects that
    // row (without Shift). Returns whether a drag follows.
    bool press(int byte, bool shift, qint64 nowUs, int rowStart);
    // A press beside the bytes: drops the selection, or with Shift ends it at endByte.
    void pressOutside(bool shift, int endByte);
    void dragTo(int byte) { mSelection[1] = byte; }
    // The mouse released: the range is put in order.
    void release();
    // The selected bytes of the ring buffer's held bytes, copying only those selected.
    QByteArray selectedBytes(const CircularStringBuffer& buffer) const;

private:
    std::function<const CircularStringBuffer*()> mBuffer;
    quint64 mBufferId = 0;                              // the buffer the range is in
    qint64 mStart = 0;                                  // stream position of byte 0
    qsizetype mCount = 0;
    int mBytesPerRow = 16;
    QList<double> mColumnWidths = QList<double>(2, 0.0);
    QList<int> mSelection = QList<int>(2, 0);
    std::optional<qint64> mClickTimeUs;  // the last single press, none before the first
    int mClickRowStart = -1;
};
