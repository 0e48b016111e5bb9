// The raster view's part without a window: which lines show at the bottom of the picture
// (line ends, wrapping, the oldest shown line cut to what fits), the text kept up to the
// receive buffer showing what the whole buffer shows, and the picture made only by a draw.
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/RasterText.h"
#include "terminal/views/RasterView.h"

#include <QTest>

class tst_RasterView : public QObject {
    Q_OBJECT
private slots:
    void lastLines_data();
    void lastLines();
    void pictureFollowsTheCanvas();
    void bufferRowsAreTheWholeBuffersRows_data();
    void bufferRowsAreTheWholeBuffersRows();
    void textIsMadeOnce();
};

void tst_RasterView::lastLines_data()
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
    QTest::newRow("nothing fits") << QByteArray("a\nb") << 0 << 0 << QStringList{};
}

void tst_RasterView::lastLines()
{
    QFETCH(QByteArray, text);
    QFETCH(int, fitting);
    QFETCH(int, columns);
    const auto latin1 = [](const QByteArray& bytes) { return QString::fromLatin1(bytes); };
    QTEST(RasterView::lastLines(text, fitting, columns, latin1), "shown");
}

void tst_RasterView::pictureFollowsTheCanvas()
{
    RasterView view;
    RasterLook look;
    look.background = QColor(10, 20, 30);
    QVERIFY(view.picture().isNull());
    view.draw("x", look, QSize(0, 50), 1.0);
    QVERIFY(view.picture().isNull());  // nothing to draw on
    view.draw("x", look, QSize(40, 30), 2.0);
    QCOMPARE(view.picture().size(), QSize(80, 60));
    QCOMPARE(view.picture().pixelColor(79, 59), look.background);
    view.draw("x", look, QSize(40, 30), 1.0);
    QCOMPARE(view.picture().size(), QSize(40, 30));
}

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

// The rows a draw of the whole buffer's filtered text shows, unwrapped rows cut to `visible`.
QStringList rvWholeRows(const QByteArray& held, const SpecialCharOptions& o, int fitting, int columns, int visible)
{
    const auto utf8 = [](const QByteArray& bytes) { return QString::fromUtf8(bytes); };
    QStringList rows = RasterView::lastLines(SpecialCharacters::handle(held, o, false), fitting, columns, utf8);
    if (columns == 0)
        for (QString& row : rows)
            row.truncate(visible);
    return rows;
}

} // namespace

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
    for (const qint64 firstTail : {qint64(64), RasterView::kFirstTailBytes}) {
        CircularStringBuffer buffer(capacity);
        std::unique_ptr<RasterText> text;
        quint64 textBuffer = 0;
        const int sizes[] = {1, 7, 3, 300, 2, 1500, 64, 5};
        int k = 0;
        for (qsizetype at = 0; at < stream.size(); ++k) {
            const qsizetype n = qMin<qsizetype>(sizes[k % 8], stream.size() - at);
            buffer.append(QByteArrayView(stream).sliced(at, n));
            at += n;
            if (k % 5 && at < stream.size())
                continue;  // not drawn after every piece
            const QStringList rows = RasterView::rowsOfBuffer(text, textBuffer, buffer, o, QStringLiteral("SystemDefault"),
                                                              fitting, columns, visible, firstTail);
            QCOMPARE(rows, rvWholeRows(buffer.data(), o, fitting, columns, visible));
        }
    }
}

void tst_RasterView::textIsMadeOnce()
{
    // A redraw filters only the bytes that came since the last one, however long the line:
    // the hostile cursor-back stream in a buffer that holds all of it.
    QByteArray stream;
    while (stream.size() < 256 * 1024)
        stream += "ab\x1b[4096D";
    const SpecialCharOptions o = rvOptions("escapes escD");
    CircularStringBuffer buffer(stream.size());
    std::unique_ptr<RasterText> text;
    quint64 textBuffer = 0;
    for (qsizetype at = 0; at < stream.size(); at += 4096) {
        buffer.append(QByteArrayView(stream).sliced(at, qMin<qsizetype>(4096, stream.size() - at)));
        const qint64 before = text ? text->origin() : -1;
        RasterView::rowsOfBuffer(text, textBuffer, buffer, o, QStringLiteral("SystemDefault"), 30, 80, 100);
        if (before >= 0)
            QCOMPARE(text->origin(), before);  // kept, not made again
    }
    QCOMPARE(text->end(), buffer.endPosition());
}

QUILLMAR_TEST_GUI_MAIN(tst_RasterView)
#include "tst_RasterView.moc"
