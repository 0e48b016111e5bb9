// The content area's anchoring: each control keeps its distances to the edges it is anchored
// to, whatever way the area's size changes: while shown, in several steps while hidden (Qt
// hands a hidden widget's resizes over as one event with no old size when it is shown), and
// with a control moved by code in between.
#include "TestRegistry.h"
#include "controls/AnchorSurface.h"

#include <QTest>
#include <QWidget>

class tst_AnchorSurface : public QObject {
    Q_OBJECT
private slots:
    void controlsFollowEveryResize_data();
    void controlsFollowEveryResize();
};

void tst_AnchorSurface::controlsFollowEveryResize_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::addColumn<QList<QSize>>("sizes");  // the area's sizes in turn, from 700 x 480
    QTest::newRow("shown, smaller") << true << QList<QSize>{{700, 420}};
    QTest::newRow("shown, smaller then larger") << true << QList<QSize>{{650, 400}, {800, 600}};
    QTest::newRow("hidden, smaller") << false << QList<QSize>{{700, 420}};
    QTest::newRow("hidden, several steps") << false << QList<QSize>{{690, 470}, {700, 449}, {640, 421}};
}

void tst_AnchorSurface::controlsFollowEveryResize()
{
    QFETCH(bool, shownFirst);
    QFETCH(QList<QSize>, sizes);
    QWidget window;
    auto* area = new AnchorSurface(&window);
    area->resize(700, 480);
    auto* status = new QWidget(area);  // along the bottom, stretching with the width
    status->setGeometry(0, 426, 700, 54);
    area->anchor(status, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    auto* view = new QWidget(area);  // above it, growing with the area
    view->setGeometry(-1, -1, 702, 426);
    area->anchor(view, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    auto* light = new QWidget(area);  // in the bottom right corner
    light->setGeometry(638, 435, 16, 16);
    area->anchor(light, Qt::RightEdge | Qt::BottomEdge);

    if (shownFirst) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Code moves the view's bottom up by a row before the sizes change.
    view->resize(view->width(), view->height() - 20);
    for (const QSize& size : sizes)
        area->resize(size);
    if (!shownFirst) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    const QSize last = sizes.last();
    QCOMPARE(area->laidOutSize(), last);
    QCOMPARE(status->geometry(), QRect(0, last.height() - 54, last.width(), 54));
    QCOMPARE(view->geometry(), QRect(-1, -1, last.width() + 2, last.height() - 54 - 20));
    QCOMPARE(light->geometry(), QRect(last.width() - 62, last.height() - 45, 16, 16));
}

QUILLMAR_TEST_GUI_MAIN(tst_AnchorSurface)
#include "tst_anchorsurface.moc"
