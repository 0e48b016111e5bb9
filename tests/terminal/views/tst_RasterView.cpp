// The raster view's part without a window: which lines show at the bottom of the picture
// (line ends, wrapping, the oldest shown line cut to what fits), and the picture made only
// by a draw.
#include "TestRegistry.h"
#include "terminal/views/RasterView.h"

#include <QTest>

class tst_RasterView : public QObject {
    Q_OBJECT
private slots:
    void lastLines_data();
    void lastLines();
    void pictureFollowsTheCanvas();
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

QUILLMAR_TEST_GUI_MAIN(tst_RasterView)
#include "tst_RasterView.moc"
