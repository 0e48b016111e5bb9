// Colour well: colour texts in and out, opening, hit tests, the picker, colour drags and
// drops, and its looks (pressed, dimmed, dark, focused); the keys and the screen reader's
// press action that open the picker, and a window that goes while it is open.
#include "TestEvents.h"
#include "TestWidgets.h"
#include "TestMain.h"
#include "controls/SmartColorWell.h"
#include "formats/ReadableColour.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>

// Named, not file-local: the test class holds these types.
namespace smartcolorwell_test {

using namespace TestWidgets;

// Opens the protected parts and records drags instead of running a real one.
class Well : public SmartColorWell {
public:
    using SmartColorWell::SmartColorWell;
    using SmartColorWell::lastColorAsHexString;
    using SmartColorWell::withinColorBox;
    using SmartColorWell::withinControl;
    // Holds one text per started drag, in order, so a test can check both how many drags began and
    // what they carried.
    QStringList dragged;
    // Calls the drop handler directly, so it works on a well that was never shown. The data can
    // live on the stack because the handler returns before it goes out of scope.
    void drop(const QString& text)
    {
        QMimeData data;
        data.setText(text);
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropEvent(&e);
    }

protected:
    // Returns at once, where a real drag would run its own event loop until the button is
    // released.
    void startColorDrag(const QString& text, const QRect&) override { dragged << text; }
};

}  // namespace smartcolorwell_test
using namespace smartcolorwell_test;

// Each test gets a fresh host window with one well as its child, built hidden by init(). Tests
// that need painting, focus or settled margins call showWell() themselves, after setting whatever
// has to be in place before the well opens.
class tst_SmartColorWell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void colourTexts_data();
    void colourTexts();
    void colourTextOut();
    void textCacheAndEvents();
    void setColorOnlyOnChange();
    void openSettlesMargin_data();
    void openSettlesMargin();
    void hitTests();
    void clickRunsThePicker();
    void ownerTakesThePress();
    void drags_data();
    void drags();
    void pressedLookFollowsThePointer();
    void dropReadsText();
    void looksDiffer();
    void dimKeepsTheBoxOpaque();
    void keysRunThePicker_data();
    void keysRunThePicker();
    void focusFrame_data();
    void focusFrame();
    void screenReaderSeesAButton();
    void pressAfterAPress_data();
    void pressAfterAPress();
    void windowGoesWhilePicking_data();
    void windowGoesWhilePicking();

private:
    // A guarded pointer, because one test lets the window delete itself; it then turns null and
    // cleanup() deletes nothing.
    QPointer<QWidget> host;
    // Owned by host and not guarded, so it must not be used once the window has gone.
    Well* well = nullptr;
    // The defaults give a 64x22 well whose margin settles at 5, and the pixel positions in the
    // tests rely on that.
    void showWell(int height = 22, int margin = 0);
};

void tst_SmartColorWell::init()
{
    // Clears queued answers, recorded questions and key states first, so one test cannot affect
    // the next.
    TestSeams::reset();
    host = new QWidget;
    host->resize(120, 60);
    well = new Well(host);
}

void tst_SmartColorWell::cleanup()
{
    delete host;
    host = nullptr;
}

void tst_SmartColorWell::showWell(int height, int margin)
{
    well->setGeometry(0, 0, 64, height);
    // Size and margin must be set before show(), since opening reads both to settle the margin.
    well->Margin = margin;
    host->show();
    host->activateWindow();
    // An inactive window paints its well half faded, so image comparisons need the window active
    // first.
    QVERIFY(QTest::qWaitForWindowActive(host));
}

void tst_SmartColorWell::colourTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("rgb");
    QTest::newRow("#FF8000") << "#FF8000" << qRgb(255, 128, 0);
    QTest::newRow("FF8000") << "FF8000" << qRgb(255, 128, 0);
    QTest::newRow("ff8000") << "ff8000" << qRgb(255, 128, 0);
    // Read as the plain number 0x000FFF, which gives red 0, green 15 and blue 255 rather than
    // white.
    QTest::newRow("#FFF is not expanded") << "#FFF" << qRgb(0, 15, 255);
    // Five digits are read as 0x012345: 0x01 is 1, 0x23 is 35 and 0x45 is 69.
    QTest::newRow("#12345") << "#12345" << qRgb(1, 35, 69);
    QTest::newRow("##FF0000") << "##FF0000" << qRgb(0, 0, 0);
    QTest::newRow("hello") << "hello" << qRgb(0, 0, 0);
    // 0x1FF8000 keeps only its low 24 bits, 0xFF8000, so the leading 1 drops out.
    QTest::newRow("seven digits are masked") << "#1FF8000" << qRgb(255, 128, 0);
    // Twenty hex digits need 80 bits, more than a 64-bit integer holds, yet the last six, EF1234,
    // must still decide the colour.
    QTest::newRow("twenty digits") << "#1234567890ABCDEF1234" << qRgb(0xEF, 0x12, 0x34);
    // Together with the "##FF0000" row this fits one rule: a single hash is dropped wherever it
    // stands, and a second one ends the number.
    QTest::newRow("hash inside") << "A0#B0C0" << qRgb(0xA0, 0xB0, 0xC0);
    // Reading ends at the first space, leaving 0x80, which lands in the lowest byte and so becomes
    // blue.
    QTest::newRow("stops at a non-digit") << "#80 00 00" << qRgb(0, 0, 0x80);
}

void tst_SmartColorWell::colourTexts()
{
    QFETCH(QString, text);
    QFETCH(QRgb, rgb);
    // Starts from a colour that no row expects; a new well is black, so the rows that give black
    // would otherwise pass without any parsing.
    well->setColor(QColor(1, 2, 3));
    well->setColorFromHexString(text);
    QCOMPARE(well->getColor().rgb(), rgb);
}

void tst_SmartColorWell::colourTextOut()
{
    well->ColorSelected = QColor(10, 0, 255);
    // Each part is padded to two digits: 10 becomes 0A and 0 becomes 00.
    QCOMPARE(well->getColorAsHexString(), QStringLiteral("#0A00FF"));
    well->setColorFromHexString(QStringLiteral("#12345"));
    // The text is built from the colour and not from what was passed in, so the short input comes
    // back with six digits.
    QCOMPARE(well->getColorAsHexString(), QStringLiteral("#012345"));
}

void tst_SmartColorWell::textCacheAndEvents()
{
    QSignalSpy changes(well, &SmartColorWell::ColorChange);
    well->setColorFromHexString(QString());  // equals the empty cache: nothing happens
    QCOMPARE(changes.count(), 0);
    well->setColorFromHexString(QStringLiteral("#FF0000"));
    well->setColorFromHexString(QStringLiteral("#FF0000"));
    // The second call passes the same text as the cached one and stops there.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(well->lastColorAsHexString, QStringLiteral("#FF0000"));
    well->setColor(Qt::blue);
    // A colour set directly makes the cached text stale. No colour text equals "?", so the next
    // text is parsed whatever it is.
    QCOMPARE(well->lastColorAsHexString, QStringLiteral("?"));
    // The same empty text did nothing at the start, but now it differs from the cache and is read
    // as black, the third change after red and blue.
    well->setColorFromHexString(QString());
    QCOMPARE(well->getColor(), QColor(Qt::black));
    QCOMPARE(changes.count(), 3);
}

void tst_SmartColorWell::setColorOnlyOnChange()
{
    QSignalSpy changes(well, &SmartColorWell::ColorChange);
    well->lastColorAsHexString = QStringLiteral("#000000");
    well->setColor(Qt::black);
    // QColor's own comparison also looks at the colour model, so an HSV black differs from an RGB
    // black there; the well must still see no change.
    well->setColor(QColor::fromHsv(0, 0, 0));
    QCOMPARE(changes.count(), 0);
    // A call that changes nothing must leave the cached text alone as well, instead of resetting
    // it to "?".
    QCOMPARE(well->lastColorAsHexString, QStringLiteral("#000000"));
    well->ColorSelected = Qt::green;  // a direct write emits nothing
    QCOMPARE(changes.count(), 0);
    well->setColor(Qt::red);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QColor>(), QColor(Qt::red));
}

void tst_SmartColorWell::openSettlesMargin_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("settled");
    // A margin of 0 asks for an automatic one: 2 below a height of 20, and 5 from 20 on. A
    // negative margin becomes 0 and does not count as automatic; a positive one stays.
    QTest::newRow("19 high") << 19 << 0 << 2;
    QTest::newRow("20 high") << 20 << 0 << 5;
    QTest::newRow("negative") << 22 << -3 << 0;
    QTest::newRow("kept") << 22 << 7 << 7;
}

void tst_SmartColorWell::openSettlesMargin()
{
    QFETCH(int, height);
    QFETCH(int, margin);
    QFETCH(int, settled);
    // Set before the well opens, to show that opening replaces it with the standard prompt.
    well->PickerPromptText = QStringLiteral("from the layout");
    QSignalSpy opened(well, &SmartColorWell::Open);
    showWell(height, margin);
    QCOMPARE(well->Margin, settled);
    QCOMPARE(well->PickerPromptText, QStringLiteral("Pick a color:"));
    QVERIFY(well->acceptDrops());
    QCOMPARE(opened.count(), 1);
}

void tst_SmartColorWell::hitTests()
{
    // With margin 5 the box runs from 5 to 64 - 5 = 59 across and from 5 to 22 - 5 = 17 down, both
    // ends included. The control's own right edge is excluded: 63 is inside and 64 is not.
    showWell();
    QVERIFY(well->withinColorBox(5, 5));
    QVERIFY(well->withinColorBox(59, 17));
    QVERIFY(!well->withinColorBox(4, 5));
    QVERIFY(!well->withinColorBox(60, 17));
    QVERIFY(!well->withinControl(64, 10));
    QVERIFY(well->withinControl(63, 10));
    well->Margin = 40;  // wider than half the well: no box at all
    // The left edge would be 40 and the right edge 64 - 40 = 24, so even the middle of the well
    // lies outside the box.
    QVERIFY(!well->withinColorBox(32, 11));
    // Painting has to cope with that inverted box too.
    QVERIFY(!well->grab().isNull());
}

void tst_SmartColorWell::clickRunsThePicker()
{
    showWell();
    QSignalSpy changes(well, &SmartColorWell::ColorChange);
    QSignalSpy up(well, &SmartColorWell::MouseUp);
    auto* prompter = TestSeams::prompter();

    prompter->answerColor(QColor(Qt::black));  // accepted, same colour: still an event
    mouse(well, QEvent::MouseButtonPress, {30, 10});
    mouse(well, QEvent::MouseButtonRelease, {30, 10});
    // Accepting the picker reports a change even for the same colour, unlike setColor(), which
    // stays silent then.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(up.count(), 1);
    QCOMPARE(prompter->questions().size(), 1);
    QVERIFY(prompter->questions().at(0).contains(QLatin1String("Pick a color:")));

    prompter->answerColor(std::nullopt);  // cancelled
    mouse(well, QEvent::MouseButtonPress, {30, 10});
    mouse(well, QEvent::MouseButtonRelease, {30, 10});
    QCOMPARE(changes.count(), 1);
    QCOMPARE(well->getColor(), QColor(Qt::black));

    mouse(well, QEvent::MouseButtonPress, {30, 10});
    mouse(well, QEvent::MouseButtonRelease, {100, 10});  // released outside: no picker
    // Still the two questions from the accepted and the cancelled click; a release outside adds
    // none.
    QCOMPARE(prompter->questions().size(), 2);
    QVERIFY(!well->pickingColor());
}

void tst_SmartColorWell::ownerTakesThePress()
{
    showWell();
    // Returning true means the owner has handled the press, so the well must show no pressed look,
    // emit no MouseUp and open no picker.
    well->MouseDown = [](int, int) { return true; };
    QSignalSpy up(well, &SmartColorWell::MouseUp);
    const QImage idle = well->grab().toImage();
    mouse(well, QEvent::MouseButtonPress, {30, 10});
    QCOMPARE(well->grab().toImage(), idle);
    mouse(well, QEvent::MouseButtonRelease, {30, 10});
    QCOMPARE(up.count(), 0);
    QVERIFY(TestSeams::prompter()->questions().isEmpty());
}

void tst_SmartColorWell::drags_data()
{
    QTest::addColumn<bool>("enableDrag");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");

    // The axes are measured separately: the straight distance here is about 4.2 pixels, but
    // neither axis reaches 4, so no drag starts.
    QTest::newRow("3 px on both axes") << true << false << QPoint(30, 10) << QPoint(33, 13) << false;
    QTest::newRow("4 px on one axis") << true << false << QPoint(30, 10) << QPoint(34, 10) << true;
    QTest::newRow("no drag without keys") << false << false << QPoint(30, 10) << QPoint(40, 10) << false;
    // Holding Ctrl allows a drag even when EnableColorDrag is off.
    QTest::newRow("Ctrl held") << false << true << QPoint(30, 10) << QPoint(40, 10) << true;
    // The point (2, 2) lies in the margin outside the colour box, so moving starts no drag, yet
    // the release still counts as a click and opens the picker.
    QTest::newRow("press in the frame") << true << false << QPoint(2, 2) << QPoint(20, 10) << false;
}

void tst_SmartColorWell::drags()
{
    QFETCH(bool, enableDrag);
    QFETCH(bool, ctrl);
    QFETCH(QPoint, press);
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    showWell();
    well->EnableColorDrag = enableDrag;
    // The well learns about Ctrl through the keyboard seam, so the test sets it there rather than
    // on the mouse events.
    TestSeams::keyboard()->ctrlDown = ctrl;
    well->ColorSelected = QColor(255, 128, 0);
    mouse(well, QEvent::MouseButtonPress, press);
    mouse(well, QEvent::MouseMove, move);
    QCOMPARE(well->dragged, drags ? QStringList{"#FF8000"} : QStringList{});
    // Rows without a drag reach the picker on release, and it needs an answer waiting by then.
    TestSeams::prompter()->answerColor(std::nullopt);
    mouse(well, QEvent::MouseButtonRelease, move);
    // After a drag the release opens no picker.
    QCOMPARE(TestSeams::prompter()->questions().size(), drags ? 0 : 1);
}

void tst_SmartColorWell::pressedLookFollowsThePointer()
{
    showWell();
    const QImage idle = well->grab().toImage();
    mouse(well, QEvent::MouseButtonPress, {30, 10});
    const QImage pressed = well->grab().toImage();
    QVERIFY(pressed != idle);
    // With the button still held, leaving the well must undo the pressed look, and coming back
    // must restore it exactly.
    mouse(well, QEvent::MouseMove, {200, 10});
    QCOMPARE(well->grab().toImage(), idle);
    mouse(well, QEvent::MouseMove, {30, 10});
    QCOMPARE(well->grab().toImage(), pressed);
    mouse(well, QEvent::MouseButtonRelease, {200, 10});
    QCOMPARE(well->grab().toImage(), idle);
}

void tst_SmartColorWell::dropReadsText()
{
    // Expects three changes: black to white, white to green, and green to black, because "hello"
    // starts with a non-digit and reads as 0.
    QSignalSpy changes(well, &SmartColorWell::ColorChange);
    well->setColor(Qt::white);
    well->drop(QStringLiteral("#00FF00"));
    QCOMPARE(well->getColor(), QColor(0, 255, 0));
    well->drop(QStringLiteral("hello"));
    QCOMPARE(well->getColor(), QColor(Qt::black));
    QCOMPARE(changes.count(), 3);
}

void tst_SmartColorWell::looksDiffer()
{
    showWell();
    well->setColor(QColor(200, 40, 40));
    // Filled as idle, pressed, disabled in the light palette (0 to 2) and then the same in the
    // dark one (3 to 5); the pixel checks below use these positions.
    QList<QImage> shots;
    for (bool dark : {false, true}) {
        if (dark) {
            QPalette p;
            p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
            p.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xA0));
            host->setPalette(p);
        }
        shots << well->grab().toImage();
        mouse(well, QEvent::MouseButtonPress, {30, 10});
        shots << well->grab().toImage();
        // Releasing outside the well ends the press without opening a picker.
        mouse(well, QEvent::MouseButtonRelease, {200, 10});
        well->setEnabled(false);
        shots << well->grab().toImage();
        well->setEnabled(true);
    }
    // Compares every pair once, 15 in all, so no two states may look alike in either palette.
    for (int i = 0; i < shots.size(); ++i)
        for (int j = 0; j < i; ++j)
            QVERIFY2(shots.at(i) != shots.at(j), qPrintable(QStringLiteral("%1 == %2").arg(i).arg(j)));
    // Dark and pressed: the highlight fills the frame and the box keeps its colour.
    QCOMPARE(shots.at(4).pixelColor(1, 10), QColor(0x30, 0x60, 0xA0));
    QCOMPARE(shots.at(4).pixelColor(30, 10), QColor(200, 40, 40));
    // Light and pressed: the box is darker.
    QVERIFY(shots.at(1).pixelColor(30, 10).value() < 200 - 100);
}

void tst_SmartColorWell::dimKeepsTheBoxOpaque()
{
    showWell();
    auto shot = [this] {
        QImage image(well->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Rendering without flags leaves out the window background, so the alpha values show the
        // well's own opacity; grab() would hide it.
        well->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    QCOMPARE(shot().pixelColor(1, 10).alpha(), 255);
    well->setEnabled(false);
    QCOMPARE(shot().pixelColor(30, 10).alpha(), 255);
    // Half of 255 is 127.5, so one step of rounding is allowed either way.
    QVERIFY(qAbs(shot().pixelColor(1, 10).alpha() - 127) <= 1);
    well->AlsoDimColor = true;
    QVERIFY(qAbs(shot().pixelColor(30, 10).alpha() - 127) <= 1);

    // In a background window the whole well fades, whatever AlsoDimColor says.
    well->setEnabled(true);
    well->AlsoDimColor = false;
    // A second active window pushes the host into the background while the well itself stays
    // enabled.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(qAbs(shot().pixelColor(30, 10).alpha() - 127) <= 1);
    QVERIFY(qAbs(shot().pixelColor(1, 10).alpha() - 127) <= 1);
}

void tst_SmartColorWell::keysRunThePicker_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("ownerTakes");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << true;
    // The keypad key arrives with its own modifier, so a check that no modifier is set at all
    // would wrongly refuse it, while Ctrl and Alt have to block the press.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true;
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << false << false;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << false << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false << false;
    QTest::newRow("owner takes the press") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << false;
}

void tst_SmartColorWell::keysRunThePicker()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, ownerTakes);
    QFETCH(bool, opens);
    showWell();
    // Lies outside the well, so it can only remain if the owner was never asked.
    QPoint asked(-1, -1);
    well->MouseDown = [&](int x, int y) {
        asked = {x, y};
        return ownerTakes;
    };
    QSignalSpy changes(well, &SmartColorWell::ColorChange);
    QSignalSpy up(well, &SmartColorWell::MouseUp);
    well->setFocus(Qt::TabFocusReason);
    QVERIFY(well->hasFocus());
    TestSeams::prompter()->answerColor(QColor(0x20, 0x40, 0x60));
    QTest::keyClick(well, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(TestSeams::prompter()->questions().size(), opens ? 1 : 0);
    QCOMPARE(well->getColor(), opens ? QColor(0x20, 0x40, 0x60) : QColor(Qt::black));
    QCOMPARE(changes.count(), opens ? 1 : 0);
    QCOMPARE(up.count(), opens ? 1 : 0);
    // The owner is asked as for a click in the middle, unless the key is no press at all.
    const bool pressed = opens || ownerTakes;
    // The middle of the 64x22 well is (32, 11). The owner is asked even when it then takes the
    // press.
    QCOMPARE(asked, pressed ? QPoint(32, 11) : QPoint(-1, -1));
    QVERIFY(!well->pickingColor());
}

void tst_SmartColorWell::focusFrame_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("highlight");
    QTest::newRow("light") << QColor(0xEF, 0xEF, 0xEF) << QColor(0x30, 0x8C, 0xC6);
    QTest::newRow("dark") << QColor(0x22, 0x20, 0x20) << QColor(0x12, 0x60, 0x8A);
}

void tst_SmartColorWell::focusFrame()
{
    QFETCH(QColor, window);
    QFETCH(QColor, highlight);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Highlight, highlight);
    host->setPalette(palette);
    // Gives the Tab key a place to come from, so that focus reaches the well the way a keyboard
    // user moves it. It is added before showWell() so that it is shown with the host.
    auto* before = new QLineEdit(host);
    before->setGeometry(0, 30, 64, 22);
    // The well was created first, so without this the Tab order would put it before the line edit.
    QWidget::setTabOrder(before, well);
    showWell();  // margin 5
    well->setColor(QColor(200, 40, 40));
    before->setFocus();
    // Taken while the line edit has the focus, as the picture that the well must return to later.
    const QImage idle = well->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(well->hasFocus());
    const QImage focused = well->grab().toImage();

    // Two pixels wide inside the bevel, all round, in one colour that stands out 3:1 from the
    // face beside it (each band of the light face).
    const QColor frame = focused.pixelColor(2, 11);
    // Without this, a well that draws no focus frame could pass the checks for one even colour.
    QVERIFY(frame != idle.pixelColor(2, 11));
    // The frame covers the third and fourth pixel from each edge: 61 is 64 - 3 and 19 is 22 - 3.
    for (const QPoint& p : {QPoint(3, 11), QPoint(32, 2), QPoint(32, 3), QPoint(61, 11), QPoint(32, 19)})
        QCOMPARE(focused.pixelColor(p), frame);
    // With the box starting at 5, pixel 4 is the only line of face between frame and box. The
    // heights 4, 8, 12 and 17 sample it from top to bottom.
    for (const QPoint& face : {QPoint(4, 4), QPoint(4, 8), QPoint(4, 12), QPoint(4, 17), QPoint(32, 4)})
        QVERIFY2(contrastRatio(frame, focused.pixelColor(face)) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(frame.name(), focused.pixelColor(face).name())
                                .arg(contrastRatio(frame, focused.pixelColor(face)))));
    QCOMPARE(focused.pixelColor(1, 11), idle.pixelColor(1, 11));  // the bevel's edge stays
    QCOMPARE(focused.pixelColor(32, 11), QColor(200, 40, 40));
    well->clearFocus();
    QCOMPARE(well->grab().toImage(), idle);
}

void tst_SmartColorWell::screenReaderSeesAButton()
{
    showWell();
    well->setAccessibleName(QStringLiteral("Text Color"));
    // Qt keeps and owns this interface, so the test must not delete it.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(well);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Text Color"));
    QVERIFY(a->state().focusable);
    QAccessibleActionInterface* actions = a->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // The press is queued: the screen reader's call returns before the picker opens.
    auto* prompter = TestSeams::prompter();
    prompter->answerColor(QColor(Qt::red));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(prompter->questions().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return prompter->questions().size() == 1; }, 5000));
    QCOMPARE(well->getColor(), QColor(Qt::red));

    // Disabled: no press action, and pressing does nothing.
    well->setEnabled(false);
    // Asked through the interface fetched earlier, so the list of actions has to follow the well's
    // current state.
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    bool later = false;
    // Qt delivers calls queued for one object in the order they were posted. Once this one has
    // run, a press queued before it would have run too, and a picker would have been recorded.
    QMetaObject::invokeMethod(well, [&later] { later = true; }, Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&] { return later; }, 5000));
    QCOMPARE(prompter->questions().size(), 1);
}

// The next press 0, 50 or 250 ms after a screen reader's press returned (its picker still to
// come at once, open and answered later) or after its picker closed: a press while the picker
// is to come is that press (a real picker would be open over the well); later ones open it
// again.
void tst_SmartColorWell::pressAfterAPress_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<int>("pickers");
    for (const char* next : {"the reader's press", "Space"})
        for (int ms : {0, 50, 250}) {
            // Only the rows without a wait after an unfinished press expect one picker: the second
            // press arrives while the first is still queued, and the two merge.
            QTest::newRow(qPrintable(QStringLiteral("a reader's press, then %1 %2 ms after").arg(QLatin1String(next)).arg(ms)))
                << "press" << next << ms << (ms == 0 ? 1 : 2);
            QTest::newRow(qPrintable(QStringLiteral("a reader's press whose picker closed, then %1 %2 ms after")
                                         .arg(QLatin1String(next))
                                         .arg(ms)))
                << "picker closed" << next << ms << 2;
        }
}

void tst_SmartColorWell::pressAfterAPress()
{
    QFETCH(QString, previous);
    QFETCH(QString, next);
    QFETCH(int, waitMs);
    QFETCH(int, pickers);
    showWell();
    well->setFocus();
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(well)->actionInterface();
    QVERIFY(actions);
    auto* prompter = TestSeams::prompter();
    // Queues one cancelled answer for each picker the row expects.
    for (int i = 0; i < pickers; ++i)
        prompter->answerColor(std::nullopt);
    actions->doAction(QAccessibleActionInterface::pressAction());
    if (previous == u"picker closed")
        QVERIFY(QTest::qWaitFor([&] { return prompter->questions().size() == 1; }, 5000));
    // A turn of the event loop would let the queued picker open, so the rows with 0 ms must not
    // wait at all.
    if (waitMs > 0)
        QTest::qWait(waitMs);
    if (next == u"Space")
        QTest::keyClick(well, Qt::Key_Space);
    else
        actions->doAction(QAccessibleActionInterface::pressAction());
    // Waits for at least the expected number, then drains the queue, so that a surplus picker
    // would show up in the exact count below.
    QVERIFY(QTest::qWaitFor([&] { return prompter->questions().size() >= pickers; }, 5000));
    QVERIFY(drainEventLoop());
    QCOMPARE(prompter->questions().size(), pickers);
}

void tst_SmartColorWell::windowGoesWhilePicking_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("click") << false;
    QTest::newRow("Space") << true;
}

void tst_SmartColorWell::windowGoesWhilePicking()
{
    QFETCH(bool, byKey);
    showWell();
    // The well member cannot tell that its object has died, so this guarded copy does.
    const QPointer<Well> gone(well);
    QSignalSpy up(well, &SmartColorWell::MouseUp);
    auto* prompter = TestSeams::prompter();
    prompter->answerColor(QColor(Qt::red));
    // The window is told to go while the picker is open, and the second function reports when the
    // well has gone with it. deleteLater() leaves the deletion to an event loop, so it does not
    // happen inside the callback itself.
    prompter->whileAsking([this] { host->deleteLater(); }, [&gone] { return !gone; });
    if (byKey) {
        well->setFocus(Qt::TabFocusReason);
        // Only a press: keyClick() would go on to send the release to a well that no longer
        // exists.
        QTest::keyPress(well, Qt::Key_Space);
    } else {
        mouse(well, QEvent::MouseButtonPress, {30, 10});
        // The well is destroyed before this call returns, so nothing below may touch the member
        // again.
        mouse(well, QEvent::MouseButtonRelease, {30, 10});
    }
    QVERIFY(!gone);
    QVERIFY(!host);
    QCOMPARE(prompter->nestedLoops(), 1);
    // A colour had been accepted, but the well must emit nothing after it was destroyed during the
    // picker.
    QCOMPARE(up.count(), 0);
}

QUILLMAR_TEST_MAIN(tst_SmartColorWell)
#include "tst_smartcolorwell.moc"
