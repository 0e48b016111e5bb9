// The last step of every window placement: a frame is moved as little as needed to lie
// inside the screen's available area; one larger than the area keeps its top-left corner in it.
// The frame as the desktop reports it: an edge read below zero while the frame is still
// being fitted, and the pixel of rounding at a fractional scale.
#include "TestRegistry.h"
#include "platform/WindowPlacement.h"

#include <QTest>

class tst_WindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void keptInside_data();
    void keptInside();
    void frameReading_data();
    void frameReading();
};

void tst_WindowPlacement::keptInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("expected");
    // The area: a screen of 800 x 600 whose top 24 pixels are a panel.
    QTest::newRow("inside stays") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
    QTest::newRow("above the top") << QRect(150, -49, 501, 62) << QRect(150, 24, 501, 62);
    QTest::newRow("under the panel") << QRect(150, 10, 501, 62) << QRect(150, 24, 501, 62);
    QTest::newRow("off the left") << QRect(-30, 100, 300, 200) << QRect(0, 100, 300, 200);
    QTest::newRow("off the right and bottom") << QRect(700, 550, 300, 200) << QRect(500, 400, 300, 200);
    QTest::newRow("on the far corner") << QRect(500, 400, 300, 200) << QRect(500, 400, 300, 200);
    QTest::newRow("wider than the area") << QRect(-100, 100, 900, 200) << QRect(0, 100, 900, 200);
    QTest::newRow("taller than the area") << QRect(100, 300, 300, 700) << QRect(100, 24, 300, 700);
}

void tst_WindowPlacement::keptInside()
{
    QFETCH(QRect, frame);
    QTEST(::keptInside(frame, QRect(0, 24, 800, 576)), "expected");
}

void tst_WindowPlacement::frameReading_data()
{
    QTest::addColumn<QMargins>("reported");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<bool>("fitting");
    QTest::newRow("none yet") << QMargins() << 1.0 << QMargins() << false;
    QTest::newRow("whole") << QMargins(2, 24, 2, 2) << 1.0 << QMargins(2, 24, 2, 2) << false;
    // twm read the first window's bottom as -74 while it fitted the frame to a resize.
    QTest::newRow("bottom below zero") << QMargins(2, 24, 2, -74) << 1.0 << QMargins(2, 24, 2, 2) << true;
    QTest::newRow("top below zero") << QMargins(3, -5, 1, 3) << 1.0 << QMargins(3, 3, 1, 3) << true;
    QTest::newRow("a side below zero") << QMargins(-1, 20, 2, 2) << 1.0 << QMargins(2, 20, 2, 2) << true;
    QTest::newRow("no side border") << QMargins(0, 20, 0, -3) << 1.0 << QMargins(0, 20, 0, 0) << true;
    QTest::newRow("fractional scale") << QMargins(2, 24, 2, 2) << 1.5 << QMargins(3, 25, 3, 3) << false;
    QTest::newRow("fractional, edges without frame") << QMargins(0, 24, 0, 0) << 1.5 << QMargins(0, 25, 0, 0) << false;
    QTest::newRow("fractional, bottom below zero") << QMargins(2, 24, 2, -74) << 1.5 << QMargins(3, 25, 3, 3) << true;
    QTest::newRow("whole scale") << QMargins(2, 24, 2, 2) << 2.0 << QMargins(2, 24, 2, 2) << false;
}

void tst_WindowPlacement::frameReading()
{
    QFETCH(QMargins, reported);
    QFETCH(qreal, scale);
    const FrameReading r = readFrame(reported, scale);
    QTEST(r.frame, "frame");
    QTEST(r.fitting, "fitting");
}

QUILLMAR_TEST_GUILESS_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
