// The raster view's part without a window: which lines show at the bottom of the picture
// (line ends, wrapping, the oldest shown line cut to what fits), the text kept up to the
// receive buffer showing what the whole buffer shows, a text made again a bounded part per
// draw, and the picture made only by a draw.
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/RasterBufferText.h"
#include "terminal/views/RasterText.h"
#include "terminal/views/RasterTuning.h"
#include "terminal/views/RasterView.h"

#include <QTest>

class tst_RasterView : public QObject {
    Q_OBJECT
private slots:
    void shownRows_data();
    void shownRows();
    void pictureFollowsTheCanvas();
    void bufferRowsAreTheWholeBuffersRows_data();
    void bufferRowsAreTheWholeBuffersRows();
    void textIsMadeOnce();
    void aRemakeConvertsAPartPerDraw_data();
    void aRemakeConvertsAPartPerDraw();
    void aDrawLooksAtItsTimeAfterEachPiece();
};

namespace {

QByteArray repeatedDots()
{
    QByteArray s;
    for (int i = 0; i < 2000; ++i)
        s += "ab\x1b[" + QByteArray::number(i % 300) + "D";
    return s;
}

SpecialCharOptions rvOptions(const QByteArray& names)
{
    SpecialCharOptions o;
    for (const QByteArray& n : names.split(' ')) {
        if (n == "escapes") o.FilterASCIIescapeSequences = true;
        else if (n == "escD") o.ConvertESCD = true;
        else if (n == "ansi") o.HandleANSIFormatting = true;
        else if (n == "BS") o.EnableBackspace = true;
        else if (n == "realCR") o.UseRealCR = true;
        else if (n == "combineCR") o.CombineCR = true;
        else if (n == "tabs") o.FormatTABtext = true;
        else if (n == "blanks") o.ReplaceSpacesWithTAB = true;
        else if (n == "raw") o.ConvertNonPrint = false;
        else if (!n.isEmpty()) qFatal("unknown option %s", n.constData());
    }
    return o;
}

// The last `fitting` lines of a whole text as they show: lines end at CR, LF or CR LF and,
// with columns > 0, are cut into pieces of that many characters.
QStringList rvLastLines(const QByteArray& text, int fitting, int columns)
{
    QStringList shown;
    qsizetype end = text.size();
    while (shown.size() < fitting) {
        qsizetype start = end;
        while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r')
            --start;
        const QString line = QString::fromUtf8(text.mid(start, end - start));
        if (columns > 0 && line.size() > columns) {
            QStringList pieces;
            for (qsizetype i = 0; i < line.size(); i += columns)
                pieces << line.mid(i, columns);
            while (!pieces.isEmpty() && shown.size() < fitting)
                shown.prepend(pieces.takeLast());
        } else {
            shown.prepend(line);
        }
        if (start == 0)
            break;
        // A CR LF pair ends one line.
        end = start - 1;
        if (end > 0 && text[end] == '\n' && text[end - 1] == '\r')
            --end;
    }
    return shown;
}

// The rows a draw of the whole buffer's filtered text shows, unwrapped rows cut to `visible`.
QStringList rvWholeRows(const QByteArray& held, const SpecialCharOptions& o, int fitting, int columns, int visible)
{
    QStringList rows = rvLastLines(SpecialCharacters::handle(held, o, false), fitting, columns);
    if (columns == 0)
        for (QString& row : rows)
            row.truncate(visible);
    return rows;
}

// The rows of the buffer's text, drawn again (as the view's updates are) until caught up.
QStringList rvCaughtUpRows(RasterBufferText& text, const CircularStringBuffer& buffer, const SpecialCharOptions& o,
                           int fitting, int columns, int visible, qint64 firstTail = RasterTuning::FirstTailBytes)
{
    QStringList rows;
    for (int draws = 0; draws < 100000; ++draws) {
        rows = text.rows(buffer, o, QStringLiteral("SystemDefault"), fitting, columns, visible,
                         RasterTuning::FeedUs, firstTail);
        if (text.caughtUp(buffer))
            break;
    }
    return rows;
}

} // namespace

void tst_RasterView::shownRows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fitting");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("newest lines") << QByteArray("a\nb\nc") << 2 << 0 << QStringList{"b", "c"};
    QTest::newRow("CR LF is one end") << QByteArray("a\r\nb") << 5 << 0 << QStringList{"a", "b"};
    QTest::newRow("CR CR is two") << QByteArray("a\r\rb") << 5 << 0 << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << 5 << 0 << QStringList{"a", "", "b"};
    QTest::newRow("empty last line") << QByteArray("a\n") << 5 << 0 << QStringList{"a", ""};
    QTest::newRow("wrapped") << QByteArray("abcdefg") << 5 << 3 << QStringList{"abc", "def", "g"};
    QTest::newRow("wrapped, cut at the top") << QByteArray("abcdefg") << 2 << 3 << QStringList{"def", "g"};
    QTest::newRow("wrapped below a line") << QByteArray("xy\nabcdefg") << 4 << 3 << QStringList{"xy", "abc", "def", "g"};
    QTest::newRow("exactly the width") << QByteArray("abc\nde") << 5 << 3 << QStringList{"abc", "de"};
    QTest::newRow("one column") << QByteArray("ab\r\nc") << 5 << 1 << QStringList{"a", "b", "c"};
    QTest::newRow("unwrapped, cut to the picture") << QByteArray("abcdefg\nxy") << 5 << 0 << QStringList{"abcd", "xy"};
    QTest::newRow("nothing fits") << QByteArray("a\nb") << 0 << 0 << QStringList{};
}

void tst_RasterView::shownRows()
{
    // The rows the view shows of the buffer's text (at most 4 characters of an unwrapped line).
    QFETCH(QByteArray, text);
    QFETCH(int, fitting);
    QFETCH(int, columns);
    CircularStringBuffer buffer(100);
    buffer.append(text);
    RasterBufferText shown;
    QTEST(rvCaughtUpRows(shown, buffer, SpecialCharOptions(), fitting, columns, 4), "shown");
}

void tst_RasterView::pictureFollowsTheCanvas()
{
    RasterView view;
    RasterLook look;
    look.background = QColor(10, 20, 30);
    CircularStringBuffer buffer(100);
    buffer.append("x");
    // Whether the picture shows any text: pixels not in the background colour.
    const auto inked = [&view, &look] {
        const QImage& p = view.picture();
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (p.pixelColor(x, y) != look.background)
                    return true;
        return false;
    };
    QVERIFY(view.picture().isNull());
    QVERIFY(!view.drawBuffer(buffer, SpecialCharOptions(), look, QSize(0, 50), 1.0));
    QVERIFY(view.picture().isNull());  // nothing to draw on
    QVERIFY(view.drawBuffer(buffer, SpecialCharOptions(), look, QSize(40, 30), 2.0));
    QCOMPARE(view.picture().size(), QSize(80, 60));
    QCOMPARE(view.picture().pixelColor(79, 59), look.background);
    QVERIFY(inked());
    QVERIFY(view.drawBuffer(buffer, SpecialCharOptions(), look, QSize(40, 30), 1.0));
    QCOMPARE(view.picture().size(), QSize(40, 30));
    // The same rows again leave the picture as it is; another look paints it.
    const qint64 painted = view.picture().cacheKey();
    QVERIFY(!view.drawBuffer(buffer, SpecialCharOptions(), look, QSize(40, 30), 1.0));
    QCOMPARE(view.picture().cacheKey(), painted);
    look.background = QColor(40, 50, 60);
    QVERIFY(view.drawBuffer(buffer, SpecialCharOptions(), look, QSize(40, 30), 1.0));
    QCOMPARE(view.picture().pixelColor(0, 0), look.background);
    // Emptied, it keeps its size and shows no rows until the next draw from the buffer.
    view.drawEmpty(look, QSize(40, 30), 1.0);
    QVERIFY(!inked());
    QVERIFY(view.drawBuffer(buffer, SpecialCharOptions(), look, QSize(40, 30), 1.0));
    QVERIFY(inked());
}

void tst_RasterView::bufferRowsAreTheWholeBuffersRows_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("fitting");
    QTest::addColumn<int>("columns");
    QByteArray mixed;
    for (int i = 0; i < 400; ++i)
        mixed += "line " + QByteArray::number(i) + (i % 3 ? "\r\n" : i % 2 ? "\r" : "\n") + "\x01\xc3\xa9\x01";
    QByteArray hostile;
    for (int i = 0; i < 3000; ++i)
        hostile += i % 7 ? QByteArray("ab\x1b[4096D") : QByteArray("x\x1b[31my\tz\r\n\x1b[");
    QByteArray longLine = "top\n";
    for (int i = 0; i < 3000; ++i)
        longLine += "word" + QByteArray::number(i % 10) + "\xc3\xa9 ";
    // All of it held: the buffer's text is the stream's, whatever the options.
    for (const char* opts : {"", "escapes escD", "escapes escD BS", "escapes escD ansi", "realCR combineCR tabs blanks",
                             "escapes escD raw", "BS realCR"}) {
        QTest::addRow("hostile, all held, %s", opts) << hostile << QByteArray(opts) << int(hostile.size()) << 9 << 13;
        QTest::addRow("hostile, all held, unwrapped, %s", opts) << hostile << QByteArray(opts) << int(hostile.size()) << 9 << 0;
        QTest::addRow("mixed, all held, %s", opts) << mixed << QByteArray(opts) << int(mixed.size()) << 30 << 7;
    }
    // The buffer drops its front: the text begins where the buffer does.
    QTest::newRow("short lines, dropped") << mixed << QByteArray() << 700 << 12 << 0;
    QTest::newRow("short lines, dropped, more lines than held") << mixed << QByteArray() << 300 << 200 << 0;
    QTest::newRow("wrapped, dropped, more rows than held") << mixed << QByteArray() << 300 << 200 << 9;
    QTest::newRow("one long line across the front") << longLine << QByteArray() << 5000 << 40 << 17;
    QTest::newRow("one long line across the front, unwrapped") << longLine << QByteArray() << 5000 << 4 << 0;
    QTest::newRow("dots across the front") << repeatedDots() << QByteArray("escapes escD") << 2000 << 30 << 11;
}

void tst_RasterView::bufferRowsAreTheWholeBuffersRows()
{
    // The raster view's text kept up to a ring buffer that is fed in pieces of every size
    // (splitting sequences, CR LF pairs and characters) shows, after each piece, the rows a
    // draw of the whole buffer shows.
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, options);
    QFETCH(int, capacity);
    QFETCH(int, fitting);
    QFETCH(int, columns);
    const SpecialCharOptions o = rvOptions(options);
    constexpr int visible = 25;
    for (const qint64 firstTail : {qint64(64), RasterTuning::FirstTailBytes}) {
        CircularStringBuffer buffer(capacity);
        RasterBufferText text;
        const int sizes[] = {1, 7, 3, 300, 2, 1500, 64, 5};
        int k = 0;
        for (qsizetype at = 0; at < stream.size(); ++k) {
            const qsizetype n = qMin<qsizetype>(sizes[k % 8], stream.size() - at);
            buffer.append(QByteArrayView(stream).sliced(at, n));
            at += n;
            if (k % 5 && at < stream.size())
                continue;  // not drawn after every piece
            const QStringList rows = rvCaughtUpRows(text, buffer, o, fitting, columns, visible, firstTail);
            QCOMPARE(rows, rvWholeRows(buffer.data(), o, fitting, columns, visible));
        }
    }
}

void tst_RasterView::textIsMadeOnce()
{
    // A redraw filters only the bytes that came since the last one, however long the line:
    // the hostile cursor-back stream in a buffer that holds all of it. Draws whose time is
    // up convert one piece each, so the draws that catch up count the bytes converted.
    QByteArray stream;
    while (stream.size() < 256 * 1024)
        stream += "ab\x1b[4096D";
    const SpecialCharOptions o = rvOptions("escapes escD");
    CircularStringBuffer buffer(stream.size());
    RasterBufferText text;
    buffer.append(QByteArrayView(stream).first(4096));
    rvCaughtUpRows(text, buffer, o, 30, 80, 100);
    for (qsizetype at = 4096; at < stream.size(); at += 4096) {
        const qsizetype n = qMin<qsizetype>(4096, stream.size() - at);
        buffer.append(QByteArrayView(stream).sliced(at, n));
        int draws = 0;
        for (; !text.caughtUp(buffer) && draws <= 64; ++draws)
            text.rows(buffer, o, QStringLiteral("SystemDefault"), 30, 80, 100, 0);
        // Kept, not made again (from the buffer's last 16 KB: 16 draws).
        QCOMPARE(draws, int((n + RasterTuning::PieceBytes - 1) / RasterTuning::PieceBytes));
    }
}

void tst_RasterView::aRemakeConvertsAPartPerDraw_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("options");
    // A line that never ends, of a text much longer than its bytes.
    QTest::newRow("TABs at 32") << QByteArray("\t") << QByteArray("tabs");
    QTest::newRow("cursor-back dots") << QByteArray("ab\x1b[4096D") << QByteArray("escapes escD");
}

void tst_RasterView::aRemakeConvertsAPartPerDraw()
{
    // A full 4 MiB buffer of one line that never ends: made again (the first draw, another
    // option, another buffer), the text is fed a part per draw, never the whole buffer at
    // once; drawn again until caught up, it shows the end of the whole line, wrapped from its
    // start.
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, options);
    SpecialCharOptions o = rvOptions(options);
    o.FormatTABtextColumnWidth = 32;
    const QByteArray unitText = SpecialCharacters::handle(unit, o, false);
    QVERIFY(unitText.size() >= 32);  // each unit's text is the same, whatever comes before it
    const qsizetype units = RasterTuning::MaxTailBytes / unit.size();
    CircularStringBuffer buffer(units * unit.size());
    for (qsizetype i = 0; i < units; ++i)
        buffer.append(unit);
    constexpr int fitting = 30;
    constexpr int columns = 97;
    for (const bool optionChanged : {false, true}) {
        RasterBufferText text;
        if (optionChanged) {
            // Shown first without the option that makes the text long.
            SpecialCharOptions before = o;
            before.FormatTABtext = before.ConvertESCD = false;
            rvCaughtUpRows(text, buffer, before, fitting, columns, 100);
        }
        text.rows(buffer, o, QStringLiteral("SystemDefault"), fitting, columns, 100, RasterTuning::FeedUs);
        QVERIFY(!text.caughtUp(buffer));
        const QStringList rows = rvCaughtUpRows(text, buffer, o, fitting, columns, 100);
        QVERIFY(text.caughtUp(buffer));
        // The whole line's last rows: its length cut into rows of `columns` from its start.
        const qint64 length = qint64(units) * unitText.size();
        QStringList expected;
        for (qint64 row = (length - 1) / columns; row >= 0 && expected.size() < fitting; --row) {
            QString piece;
            for (qint64 i = row * columns; i < qMin(length, (row + 1) * columns); ++i)
                piece += QLatin1Char(unitText[qsizetype(i % unitText.size())]);
            expected.prepend(piece);
        }
        QCOMPARE(rows, expected);
    }
}

void tst_RasterView::aDrawLooksAtItsTimeAfterEachPiece()
{
    // A line that never ends whose text is 256 times its bytes (TABs at 256), made from the
    // buffer and then fed as it grows: a draw whose time is up converts one piece of received
    // bytes (256 Ki characters), not all it read at once (16 KB, 4 Mi characters, which took
    // a draw far past its time), and draws so bounded reach the buffer's end and show the
    // whole line's last rows: as many draws as pieces.
    SpecialCharOptions o = rvOptions("tabs");
    o.FormatTABtextColumnWidth = 256;
    constexpr qsizetype kHeld = 32 * 1024;
    CircularStringBuffer buffer(kHeld);
    buffer.append(QByteArray(kHeld / 2, '\t'));
    RasterBufferText text;
    constexpr int fitting = 30;
    constexpr int columns = 97;
    QStringList rows;
    for (int added = 0; added < 2; ++added) {
        if (added)
            buffer.append(QByteArray(kHeld / 2, '\t'));
        int draws = 0;
        for (; !text.caughtUp(buffer) && draws < 1000; ++draws)
            rows = text.rows(buffer, o, QStringLiteral("SystemDefault"), fitting, columns, 100, 0);
        QCOMPARE(draws, int(kHeld / 2 / RasterTuning::PieceBytes));
    }
    QCOMPARE(rows, rvWholeRows(buffer.data(), o, fitting, columns, 100));
}

QUILLMAR_TEST_GUI_MAIN(tst_RasterView)
#include "tst_RasterView.moc"
