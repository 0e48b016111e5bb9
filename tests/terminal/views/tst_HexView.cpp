// The hex view's part without a window: rows at widths that do not divide the data, the
// bytes per row that fit the columns, and the selection as it is clicked, painted and
// copied, across rows.
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/HexView.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <memory>

namespace {

QByteArray counting(int size)
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data += char(i);
    return data;
}

// A ring buffer holding exactly data.
std::unique_ptr<CircularStringBuffer> holding(const QByteArray& data)
{
    auto buffer = std::make_unique<CircularStringBuffer>(qMax<qsizetype>(1, data.size()));
    buffer->append(data);
    return buffer;
}

// Column widths that hold exactly perRow bytes in the font.
void fitColumns(HexView& view, const QFontMetricsF& fm, int perRow)
{
    view.setColumnWidths(fm.horizontalAdvance(QStringLiteral("00 ").repeated(perRow).chopped(1)),
                         fm.horizontalAdvance(QStringLiteral("0").repeated(perRow)));
}

}  // namespace

class tst_HexView : public QObject {
    Q_OBJECT
private slots:
    void rowsAtOddWidths_data();
    void rowsAtOddWidths();
    void layoutTakesTheMostThatFit();
    void shiftClicks_data();
    void shiftClicks();
    void secondPressIsADoubleClickOnlyOnItsRow_data();
    void secondPressIsADoubleClickOnlyOnItsRow();
    void selectedBytes_data();
    void selectedBytes();
    void highlightCoversTheSelectionAcrossRows();
    void rowsFromAWrappedRingBuffer();
    void rowChangesBetweenUpdates_data();
    void rowChangesBetweenUpdates();
    void rowChangesFollowTheBytes();
};

void tst_HexView::rowsAtOddWidths_data()
{
    QTest::addColumn<int>("perRow");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastHex");
    QTest::addColumn<QString>("lastChars");
    QTest::newRow("short last row") << 5 << 13 << 3 << "0A 0B 0C " << "...";
    QTest::newRow("full last row") << 5 << 10 << 2 << "05 06 07 08 09" << ".....";
    QTest::newRow("one byte") << 7 << 1 << 1 << "00 " << ".";
    QTest::newRow("one per row") << 1 << 3 << 3 << "02" << ".";
    QTest::newRow("empty") << 4 << 0 << 0 << "" << "";
}

void tst_HexView::rowsAtOddWidths()
{
    QFETCH(int, perRow);
    QFETCH(int, size);
    QFETCH(int, rows);
    HexView view;
    const QFontMetricsF fm{QFont()};
    fitColumns(view, fm, perRow);
    view.layout(fm);
    QCOMPARE(view.bytesPerRow(), perRow);
    const auto buffer = holding(counting(size));
    view.showBuffer([&]() -> const CircularStringBuffer* { return buffer.get(); });
    QCOMPARE(view.rowCount(), rows);
    QTEST(view.cellText(rows - 1, 0), "lastHex");
    QTEST(view.cellText(rows - 1, 1), "lastChars");
    QCOMPARE(view.cellText(rows, 0), QString());
    QCOMPARE(view.cellText(-1, 1), QString());
}

void tst_HexView::layoutTakesTheMostThatFit()
{
    HexView view;
    const QFontMetricsF fm{QFont()};
    for (int perRow : {1, 2, 3, 16, 37, HexView::kMaxBytesPerRow}) {
        fitColumns(view, fm, perRow);
        QCOMPARE(view.fittingBytesPerRow(fm), perRow);
    }
    // Columns too narrow for one byte still show one per row; wider than the limit, the limit.
    view.setColumnWidths(0, 0);
    QCOMPARE(view.fittingBytesPerRow(fm), 0);
    view.layout(fm);
    QCOMPARE(view.bytesPerRow(), 1);
    fitColumns(view, fm, HexView::kMaxBytesPerRow + 40);
    QCOMPARE(view.fittingBytesPerRow(fm), HexView::kMaxBytesPerRow);
}

void tst_HexView::shiftClicks_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QList<int>>("pressed");
    QTest::addColumn<QList<int>>("released");
    QTest::newRow("after one byte") << QList<int>{2, -1} << 5 << QList<int>{2, 5} << QList<int>{2, 5};
    QTest::newRow("before one byte") << QList<int>{2, -1} << 0 << QList<int>{0, 2} << QList<int>{0, 2};
    QTest::newRow("beyond a range") << QList<int>{2, 6} << 9 << QList<int>{2, 9} << QList<int>{2, 9};
    QTest::newRow("before a range") << QList<int>{2, 6} << 1 << QList<int>{6, 1} << QList<int>{1, 6};
}

void tst_HexView::shiftClicks()
{
    QFETCH(QList<int>, before);
    QFETCH(int, byte);
    HexView view;
    view.selection() = before;
    QVERIFY(view.press(byte, true, 10'000'000, 0));
    QTEST(view.selection(), "pressed");
    view.release();
    QTEST(view.selection(), "released");
}

// A second press selects the row only when it comes on the same row within 300 ms of the last
// single press: a quick click on another row, or the first click of all however early on the
// clock, selects its byte; with Shift it extends the selection.
void tst_HexView::secondPressIsADoubleClickOnlyOnItsRow_data()
{
    QTest::addColumn<bool>("firstPress");  // false: the press below is the first of all
    QTest::addColumn<qint64>("afterMs");
    QTest::addColumn<int>("row");          // of the second press: 0 is the first press's row
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<int>>("selected");
    constexpr int n = 16;
    // The first press is on byte 2 of row 0; the second on byte 3 of its row.
    QTest::newRow("first press of all, 100 ms after the clock's start") << false << qint64(0) << 0 << false << QList<int>{3, -1};
    for (qint64 ms : {0, 50, 250, 300}) {
        QTest::newRow(qPrintable(QStringLiteral("same row, %1 ms later").arg(ms))) << true << ms << 0 << false << QList<int>{0, n - 1};
        QTest::newRow(qPrintable(QStringLiteral("another row, %1 ms later").arg(ms))) << true << ms << 1 << false << QList<int>{n + 3, -1};
        QTest::newRow(qPrintable(QStringLiteral("another row with Shift, %1 ms later").arg(ms)))
            << true << ms << 1 << true << QList<int>{2, n + 3};
    }
    QTest::newRow("same row, 301 ms later") << true << qint64(301) << 0 << false << QList<int>{3, -1};
}

void tst_HexView::secondPressIsADoubleClickOnlyOnItsRow()
{
    QFETCH(bool, firstPress);
    QFETCH(qint64, afterMs);
    QFETCH(int, row);
    QFETCH(bool, shift);
    constexpr int n = 16;
    HexView view;
    QCOMPARE(view.bytesPerRow(), n);
    // The clock counts from an arbitrary start: the first press of all 100 ms in, else 10 s in.
    qint64 nowUs = firstPress ? 10'000'000 : 100'000;
    if (firstPress) {
        QVERIFY(view.press(2, false, nowUs, 0));
        view.release();
        nowUs += afterMs * 1000;
    }
    view.press(row * n + 3, shift, nowUs, row * n);
    view.release();
    QTEST(view.selection(), "selected");
}

void tst_HexView::selectedBytes_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray data("abcdefghij");
    QTest::newRow("one byte") << QList<int>{3, -1} << QByteArray("d");
    QTest::newRow("across rows") << QList<int>{2, 7} << QByteArray("cdefgh");
    QTest::newRow("reversed") << QList<int>{7, 2} << QByteArray("cdefgh");
    QTest::newRow("past the end") << QList<int>{8, 40} << QByteArray("ij");
    QTest::newRow("all past the end") << QList<int>{10, 12} << QByteArray();
    QTest::newRow("none") << QList<int>{-1, -1} << QByteArray();
    QTest::newRow("end only") << QList<int>{-1, 4} << QByteArray();
}

void tst_HexView::selectedBytes()
{
    QFETCH(QList<int>, selection);
    HexView view;
    view.selection() = selection;
    QTEST(view.selectedBytes(*holding("abcdefghij")), "bytes");
}

void tst_HexView::highlightCoversTheSelectionAcrossRows()
{
    // Painted and clicked alike: the first highlighted pixel of a row is on the first
    // selected byte of it and the last (less one for rounding) on its last one; rows
    // between are highlighted whole.
    HexView view;
    QFont font;
    const QFontMetricsF fm(font);
    fitColumns(view, fm, 7);
    view.layout(fm);
    const auto buffer = holding(counting(30));
    view.showBuffer([&]() -> const CircularStringBuffer* { return buffer.get(); });
    view.selection() = {5, 16};  // row 0 from 5, row 1 whole, row 2 to 16
    const int height = int(fm.height()) + 4;
    const QColor highlight(255, 0, 0);
    struct Span { int first, last; };
    const auto paintedSpan = [&](int row) {
        QImage cell(600, height, QImage::Format_RGB32);
        cell.fill(Qt::white);
        QPainter g(&cell);
        view.paintText(g, font, row, 0, height, highlight, Qt::black);
        g.end();
        Span s{-1, -1};
        for (int x = 0; x < cell.width(); ++x) {
            if (cell.pixelColor(x, 0) == highlight) {
                if (s.first < 0)
                    s.first = x;
                s.last = x;
            }
        }
        return s;
    };
    const Span first = paintedSpan(0);
    QCOMPARE(view.byteAt(fm, 0, 0, first.first, false), 5);
    QCOMPARE(view.byteAt(fm, 0, 0, first.last - 1, true), 6);
    const Span middle = paintedSpan(1);
    QCOMPARE(view.byteAt(fm, 1, 0, middle.first, false), 7);
    QCOMPARE(view.byteAt(fm, 1, 0, middle.last - 1, true), 13);
    const Span last = paintedSpan(2);
    QCOMPARE(view.byteAt(fm, 2, 0, last.first, false), 14);
    QCOMPARE(view.byteAt(fm, 2, 0, last.last - 1, false), 16);
    QCOMPARE(paintedSpan(3).first, -1);
}

void tst_HexView::rowsFromAWrappedRingBuffer()
{
    // The rows read the ring buffer's held bytes where its block wraps; bytes it drops after
    // the update paint as an empty row (not as other bytes) until the next update.
    HexView view;
    const QFontMetricsF fm{QFont()};
    fitColumns(view, fm, 4);
    view.layout(fm);
    auto buffer = std::make_unique<CircularStringBuffer>(10);
    buffer->append(counting(7));
    buffer->append(QByteArray("\x07\x08\x09\x0a\x0b\x0c", 6));  // holds 3 .. 12, wrapped
    view.showBuffer([&]() -> const CircularStringBuffer* { return buffer.get(); });
    QCOMPARE(view.byteCount(), 10);
    QCOMPARE(view.rowCount(), 3);
    QCOMPARE(view.cellText(0, 0), QStringLiteral("03 04 05 06"));
    QCOMPARE(view.cellText(1, 0), QStringLiteral("07 08 09 0A"));
    QCOMPARE(view.cellText(2, 0), QStringLiteral("0B 0C "));
    view.selection() = {2, 5};
    QCOMPARE(view.selectedBytes(*buffer), QByteArray("\x05\x06\x07\x08", 4));
    view.selection() = {8, 30};
    QCOMPARE(view.selectedBytes(*buffer), QByteArray("\x0b\x0c", 2));

    buffer->append("\x0d\x0e");  // drops 03 and 04
    QCOMPARE(view.cellText(0, 0), QString());
    QCOMPARE(view.cellText(1, 0), QStringLiteral("07 08 09 0A"));
    QCOMPARE(view.bytesAt(4, 6), QByteArray("\x07\x08\x09\x0a\x0b\x0c", 6));
    view.showBuffer([&]() -> const CircularStringBuffer* { return buffer.get(); });
    QCOMPARE(view.cellText(0, 0), QStringLiteral("05 06 07 08"));
    QCOMPARE(view.cellText(2, 1), QStringLiteral(".."));

    buffer = std::make_unique<CircularStringBuffer>(10);  // another buffer: nothing to show
    buffer->append(counting(10));
    QCOMPARE(view.cellText(0, 0), QString());
    view.showBuffer({});
    QCOMPARE(view.rowCount(), 0);
}

void tst_HexView::rowChangesBetweenUpdates_data()
{
    // Before and after: buffer, first stream position, bytes, bytes per row.
    QTest::addColumn<QList<qint64>>("before");
    QTest::addColumn<QList<qint64>>("after");
    QTest::addColumn<QList<int>>("change");  // first and last row changed, first new row
    QTest::newRow("nothing new") << QList<qint64>{1, 0, 40, 16} << QList<qint64>{1, 0, 40, 16} << QList<int>{-1, -1, 3};
    QTest::newRow("a short row filled") << QList<qint64>{1, 0, 40, 16} << QList<qint64>{1, 0, 60, 16}
                                        << QList<int>{2, 2, 2};
    QTest::newRow("whole rows added") << QList<qint64>{1, 0, 32, 16} << QList<qint64>{1, 0, 64, 16} << QList<int>{-1, -1, 2};
    QTest::newRow("the first bytes") << QList<qint64>{1, 0, 0, 16} << QList<qint64>{1, 0, 5, 16} << QList<int>{-1, -1, 0};
    QTest::newRow("full, a row dropped") << QList<qint64>{1, 0, 64, 16} << QList<qint64>{1, 16, 64, 16}
                                         << QList<int>{0, 3, 3};
    QTest::newRow("full, a few bytes dropped") << QList<qint64>{1, 100, 64, 16} << QList<qint64>{1, 105, 64, 16}
                                               << QList<int>{0, 3, 3};
    QTest::newRow("all of it dropped") << QList<qint64>{1, 0, 64, 16} << QList<qint64>{1, 64, 64, 16} << QList<int>{0, 3, 0};
    QTest::newRow("another buffer") << QList<qint64>{1, 0, 64, 16} << QList<qint64>{2, 0, 20, 16} << QList<int>{0, 1, 0};
    QTest::newRow("other rows") << QList<qint64>{1, 0, 64, 16} << QList<qint64>{1, 0, 64, 8} << QList<int>{0, 3, 0};
    QTest::newRow("emptied") << QList<qint64>{1, 0, 64, 16} << QList<qint64>{0, 0, 0, 16} << QList<int>{-1, -1, 0};
}

void tst_HexView::rowChangesBetweenUpdates()
{
    QFETCH(QList<qint64>, before);
    QFETCH(QList<qint64>, after);
    QFETCH(QList<int>, change);
    const auto shown = [](const QList<qint64>& v) {
        return HexView::Shown{quint64(v[0]), v[1], qsizetype(v[2]), int(v[3])};
    };
    QCOMPARE(HexView::rowChange(shown(before), shown(after)), (HexView::RowChange{change[0], change[1], change[2]}));
}

// Random updates of one buffer: the rows told as changed are those whose bytes differ, the
// rows told as new those from the first that holds a byte received since.
void tst_HexView::rowChangesFollowTheBytes()
{
    QRandomGenerator random(72);
    for (int round = 0; round < 2000; ++round) {
        const int n = random.bounded(1, 9);
        const HexView::Shown before{1, random.bounded(100), random.bounded(60), n};
        const qint64 end = before.start + before.count + random.bounded(40);
        const qint64 start = qMin(end, before.start + random.bounded(80));
        const HexView::Shown after{1, start, qsizetype(end - start), n};
        const HexView::RowChange change = HexView::rowChange(before, after);
        const QString what = QStringLiteral("%1+%2 to %3+%4 by %5")
                                 .arg(before.start).arg(before.count).arg(after.start).arg(after.count).arg(n);
        for (int row = 0; row < qMin(before.rows(), after.rows()); ++row) {
            const auto bytes = [row, n](const HexView::Shown& s) {
                return std::make_pair(s.start + qint64(row) * n, qMin<qint64>(s.start + s.count, s.start + qint64(row + 1) * n));
            };
            const bool differs = bytes(before) != bytes(after);
            const bool told = row >= change.firstChanged && row <= change.lastChanged && change.firstChanged >= 0;
            QVERIFY2(differs == told, qPrintable(what + QStringLiteral(", row %1").arg(row)));
        }
        int firstNew = after.rows();
        for (int row = after.rows() - 1; row >= 0; --row)
            if (after.start + qint64(row + 1) * n > before.start + before.count && before.start + before.count < end)
                firstNew = row;
        QVERIFY2(change.firstNew == firstNew, qPrintable(what + QStringLiteral(": %1, not %2").arg(change.firstNew).arg(firstNew)));
    }
}

QUILLMAR_TEST_GUI_MAIN(tst_HexView)
#include "tst_HexView.moc"
