// LED: state to picture, repaint only on change or force, nothing drawn without a picture.
#include "TestRegistry.h"
#include "controls/LED.h"
#include "controls/LEDStat.h"
#include "controls/Resources.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

}  // namespace

class tst_LED : public QObject {
    Q_OBJECT
private slots:
    void missingPictureDrawsNothing();  // first: the picture caches are still empty
    void newLedShowsDisabledWithStateZero();
    void updates_data();
    void updates();
    void statesLookDifferent();
    void lineStateLedKeepsItsIndex();
};

void tst_LED::missingPictureDrawsNothing()
{
    QTemporaryDir empty;
    Resources::setSearchFolders({empty.path()});
    QWidget host;
    auto* led = new LED(&host);
    host.show();
    QVERIFY(!led->GetPic());
    led->Update(0, true);
    QCOMPARE(led->State(), 0);
    QVERIFY(!led->GetPic());
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    led->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(isBlank(image));
    Resources::setSearchFolders({});
    // Pictures are looked for again once their files are there.
    led->Update(0, true);
    QCOMPARE(led->GetPic().get(), Resources::_x_LEDgreenON().get());
}

void tst_LED::newLedShowsDisabledWithStateZero()
{
    LED led;
    QCOMPARE(led.State(), 0);
    QCOMPARE(led.GetPic().get(), Resources::_x_LEDdisabled().get());
    QCOMPARE(led.size(), QSize(16, 16));
}

using Updates = QList<QPair<qint64, bool>>;

void tst_LED::updates_data()
{
    QTest::addColumn<Updates>("updates");
    QTest::addColumn<qint64>("state");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("repaints");

    QTest::newRow("0 unforced on a new LED") << Updates{{0, false}} << qint64(0) << "LEDdisabled" << 0;
    QTest::newRow("0 forced on a new LED") << Updates{{0, true}} << qint64(0) << "LEDgreenON" << 1;
    QTest::newRow("1 twice") << Updates{{1, false}, {1, false}} << qint64(1) << "LEDgreenOFF" << 1;
    QTest::newRow("20 then 21") << Updates{{20, false}, {21, false}} << qint64(21) << "LEDredOFF" << 2;
    QTest::newRow("-1 forced twice") << Updates{{-1, false}, {-1, true}} << qint64(-1) << "LEDdisabled" << 2;
    QTest::newRow("5 keeps the picture") << Updates{{20, false}, {5, false}, {5, false}} << qint64(5) << "LEDredON"
                                          << 2;
}

void tst_LED::updates()
{
    QFETCH(Updates, updates);
    QFETCH(qint64, state);
    QFETCH(QString, picture);
    QFETCH(int, repaints);

    const QHash<QString, PicturePtr> pictures{
        {"LEDdisabled", Resources::_x_LEDdisabled()}, {"LEDgreenON", Resources::_x_LEDgreenON()},
        {"LEDgreenOFF", Resources::_x_LEDgreenOFF()}, {"LEDredON", Resources::_x_LEDredON()},
        {"LEDredOFF", Resources::_x_LEDredOFF()},
    };
    QWidget host;
    auto* led = new LED(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    PaintCounter counter;
    led->installEventFilter(&counter);
    for (const auto& [value, force] : updates)
        led->Update(value, force);
    QCOMPARE(led->State(), state);
    QCOMPARE(led->GetPic().get(), pictures.value(picture).get());
    QCOMPARE(counter.paints, repaints);
}

void tst_LED::statesLookDifferent()
{
    QList<QImage> images;
    for (qint64 state : {-1, 0, 1, 20, 21}) {
        LED led;
        led.Update(state, true);
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        led.render(&image);
        QVERIFY(!isBlank(image));
        QVERIFY2(!images.contains(image), qPrintable(QString::number(state)));
        images << image;
    }
}

void tst_LED::lineStateLedKeepsItsIndex()
{
    LEDStat cts(1);
    QCOMPARE(cts.index(), 1);
    cts.Update(1, false);
    QCOMPARE(cts.GetPic().get(), Resources::_x_LEDgreenOFF().get());
}

QUILLMAR_TEST_GUI_MAIN(tst_LED)
#include "tst_led.moc"
