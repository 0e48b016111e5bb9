// LED: state to picture, repaints from the event loop at a bounded rate that still show a
// short lit state, nothing drawn without a picture.
#include "TestEvents.h"
#include "TestRegistry.h"
#include "controls/LED.h"
#include "controls/LEDStat.h"
#include "controls/Resources.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records the picture each paint drew.
class RecordingLED : public LED {
public:
    using LED::LED;
    // Holds one entry per paint event, in order. A test clears it after the window's first paint,
    // so that what follows belongs to its own updates.
    QList<PicturePtr> shown;

protected:
    // The base class paints first and the picture is asked for afterwards, so the entry is the one
    // this very paint put up.
    void paintEvent(QPaintEvent* e) override
    {
        LED::paintEvent(e);
        shown << shownPicture();
    }
};

// Only alpha counts. An image filled with transparent stays blank until something draws a pixel
// that is at least partly opaque, whatever its colour.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Waits until the LED has painted `paints` times and asks for no further paint; then
// whatever was still queued has run.
bool settled(RecordingLED* led, int paints)
{
    // Both conditions are needed: the paint count can be reached while a further refresh is still
    // pending, and nothing may be pending before the first paint has come. With `paints` 0 only
    // the pending check matters. The event loop is drained only if the wait succeeded.
    return QTest::qWaitFor([&] { return led->shown.size() >= paints && !led->refreshPending(); }, 5000)
           && drainEventLoop();
}

}  // namespace

class tst_LED : public QObject {
    Q_OBJECT
private slots:
    void missingPictureDrawsNothing();  // first: the picture caches are still empty
    void newLedShowsDisabledWithStateZero();
    void updates_data();
    void updates();
    void burstsRepaintAtTheRefreshRate();
    void statesLookDifferent();
    void lineStateLedKeepsItsIndex();
};

void tst_LED::missingPictureDrawsNothing()
{
    QTemporaryDir empty;
    // The lookup now goes to a folder without files, so no picture can be found. This setting
    // outlasts the test object, which is why it is reset further down.
    Resources::setSearchFolders({empty.path()});
    QWidget host;
    auto* led = new LED(&host);
    host.show();
    QVERIFY(!led->GetPic());
    // A forced update has to survive the missing picture: the state is kept and GetPic stays null.
    led->Update(0, true);
    QCOMPARE(led->State(), 0);
    QVERIFY(!led->GetPic());
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground, which the default flags include. A
    // background would fill pixels and the image could no longer show that the LED itself drew
    // nothing.
    led->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(isBlank(image));
    Resources::setSearchFolders({});
    // Pictures are looked for again once their files are there.
    led->Update(0, true);
    QCOMPARE(led->GetPic().get(), Resources::_x_LEDgreenON().get());
}

void tst_LED::newLedShowsDisabledWithStateZero()
{
    // State 0 and the disabled picture go together only until an update. A forced 0 then switches
    // to LEDgreenON, as the rows below show.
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
    QTest::addColumn<QStringList>("shown");  // the picture of each paint that follows

    // 0 equals the state a new LED already has, so without force nothing changes and no paint
    // follows.
    QTest::newRow("0 unforced on a new LED") << Updates{{0, false}} << qint64(0) << "LEDdisabled" << QStringList{};
    QTest::newRow("0 forced on a new LED") << Updates{{0, true}} << qint64(0) << "LEDgreenON"
                                           << QStringList{"LEDgreenON"};
    QTest::newRow("1 twice") << Updates{{1, false}, {1, false}} << qint64(1) << "LEDgreenOFF"
                             << QStringList{"LEDgreenOFF"};
    // Both updates arrive before any paint. The last one decides GetPic, but the lit LEDredON must
    // still be painted once before LEDredOFF.
    QTest::newRow("a lit state that went still blinks") << Updates{{20, false}, {21, false}} << qint64(21)
                                                        << "LEDredOFF" << QStringList{"LEDredON", "LEDredOFF"};
    // The burst ends on the state it began with, yet the lit picture from the 0 in the middle is
    // painted. The LEDgreenOFF of the first 1 gets no paint of its own.
    QTest::newRow("one byte in and out") << Updates{{1, false}, {0, false}, {1, false}} << qint64(1) << "LEDgreenOFF"
                                         << QStringList{"LEDgreenON", "LEDgreenOFF"};
    QTest::newRow("-1 forced twice") << Updates{{-1, false}, {-1, true}} << qint64(-1) << "LEDdisabled"
                                     << QStringList{"LEDdisabled"};
    // State 5 is stored but brings no picture, so LEDredON from state 20 stays and is painted
    // once.
    QTest::newRow("5 keeps the picture") << Updates{{20, false}, {5, false}, {5, false}} << qint64(5) << "LEDredON"
                                         << QStringList{"LEDredON"};
}

void tst_LED::updates()
{
    QFETCH(Updates, updates);
    QFETCH(qint64, state);
    QFETCH(QString, picture);
    QFETCH(QStringList, shown);

    const QHash<QString, PicturePtr> pictures{
        {"LEDdisabled", Resources::_x_LEDdisabled()}, {"LEDgreenON", Resources::_x_LEDgreenON()},
        {"LEDgreenOFF", Resources::_x_LEDgreenOFF()}, {"LEDredON", Resources::_x_LEDredON()},
        {"LEDredOFF", Resources::_x_LEDredOFF()},
    };
    QWidget host;
    auto* led = new RecordingLED(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(settled(led, 1));  // the first paint of the window
    led->shown.clear();
    for (const auto& [value, force] : updates)
        led->Update(value, force);
    QCOMPARE(led->State(), state);
    QCOMPARE(led->GetPic().get(), pictures.value(picture).get());
    QVERIFY(led->shown.isEmpty());  // nothing is painted inside Update
    // Waits for at least the expected number of paints and then until none is pending, so a
    // surplus paint also lands in the list and fails the comparison.
    QVERIFY(settled(led, int(shown.size())));
    QStringList names;
    for (const PicturePtr& p : std::as_const(led->shown))
        names << pictures.key(p, QStringLiteral("?"));
    QCOMPARE(names, shown);
}

void tst_LED::burstsRepaintAtTheRefreshRate()
{
    // Thousands of reads and writes, each switching the light, paint a few times, and the
    // light ends on the last state.
    QWidget host;
    auto* led = new RecordingLED(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(settled(led, 1));
    led->shown.clear();
    QElapsedTimer clock;
    clock.start();
    // The last value of i is 4999, which is odd, so the burst ends on state 1 and LEDgreenOFF.
    for (int i = 0; i < 5000; ++i) {
        led->Update(i % 2 ? 1 : 0, false);
        // Lets timers and paints run 50 times during the burst; otherwise the whole burst would
        // pass without a single paint.
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    const qint64 ms = clock.elapsed();
    QVERIFY(settled(led, 2));
    // One paint per refresh interval is allowed, plus 3 for the edges and for paints after the
    // clock was read. A burst lasting ten intervals may paint 13 times.
    QVERIFY2(led->shown.size() <= ms / LED::RefreshMs + 3, qPrintable(QString::number(led->shown.size())));
    QCOMPARE(led->shown.last().get(), Resources::_x_LEDgreenOFF().get());
}

void tst_LED::statesLookDifferent()
{
    QList<QImage> images;
    // The update is forced because state 0 would otherwise leave a new LED on its disabled
    // picture, the same as for -1.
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
