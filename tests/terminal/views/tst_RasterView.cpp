// The raster view's part without a window: which lines show at the bottom of the picture
// (line ends, wrapping, the oldest shown line cut to what fits), and the picture made only
// by a draw.
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/RasterView.h"

#include <QTest>

class tst_RasterView : public QObject {
    Q_OBJECT
private slots:
    void lastLines_data();
    void lastLines();
    void pictureFollowsTheCanvas();
    void tailShowsWhatTheWholeShows_data();
    void tailShowsWhatTheWholeShows();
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

void tst_RasterView::tailShowsWhatTheWholeShows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fitting");
    QTest::addColumn<int>("columns");
    QByteArray mixed;
    for (int i = 0; i < 40; ++i)
        mixed += "line " + QByteArray::number(i) + (i % 3 ? "\r\n" : i % 2 ? "\r" : "\n") + "\x01\x01";
    QTest::newRow("short lines") << mixed << 6 << 0;
    QTest::newRow("wrapped") << mixed << 9 << 3;
    QTest::newRow("more lines than held") << QByteArray("a\r\nbb\x01\ncc") << 10 << 0;
    QTest::newRow("a long wrapped line") << QByteArray("top\n") + QByteArray(300, 'x') + "yz" << 4 << 7;
    QTest::newRow("a long line") << QByteArray(200, 'q') + "\r\nend" << 3 << 0;
}

void tst_RasterView::tailShowsWhatTheWholeShows()
{
    // The end of a ring buffer that has wrapped, read in pieces that start inside records and
    // CR LF pairs, shows the lines a draw of the whole filtered range shows.
    QFETCH(QByteArray, text);
    QFETCH(int, fitting);
    QFETCH(int, columns);
    const auto latin1 = [](const QByteArray& bytes) { return QString::fromLatin1(bytes); };
    const auto filter = [](const QByteArray& bytes) { return QByteArray(bytes).replace('\x01', QByteArray()); };
    CircularStringBuffer buffer(text.size());
    buffer.append(QByteArray(17, '#'));  // the block wraps
    buffer.append(text);
    const QStringList whole = RasterView::lastLines(filter(text), fitting, columns, latin1);
    for (const qint64 first : {1, 2, 3, 5, 8, 64}) {
        qint64 read = 0;
        const auto reader = [&](qint64 from, qint64 count) {
            read = qMax(read, count);
            return buffer.copy(from, count);
        };
        QCOMPARE(RasterView::lastLinesOfTail(reader, buffer.startPosition(), buffer.endPosition(), filter, fitting,
                                             columns, latin1, first),
                 whole);
    }
    // Two short lines come from the first piece alone.
    qint64 total = 0;
    const auto counting = [&](qint64 from, qint64 count) {
        total += count;
        return buffer.copy(from, count);
    };
    const QStringList two = RasterView::lastLinesOfTail(counting, buffer.startPosition(), buffer.endPosition(),
                                                        filter, 2, 0, latin1, 64);
    QCOMPARE(two, RasterView::lastLines(filter(text), 2, 0, latin1));
    if (text.size() > 64 && text.right(64).count('\n') >= 3)
        QCOMPARE(total, 64);
}

QUILLMAR_TEST_GUI_MAIN(tst_RasterView)
#include "tst_RasterView.moc"
