// The last step of every window placement: a frame is moved as little as needed to lie
// inside the screen's available area; one larger than the area keeps its top-left corner in it.
#include "TestRegistry.h"
#include "platform/WindowPlacement.h"

#include <QTest>

class tst_WindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void keptInside_data();
    void keptInside();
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

QUILLMAR_TEST_GUILESS_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
