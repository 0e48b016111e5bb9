// Tool-button canvas: push, toggle and press-action clicks, drags out and back, the owner
// taking a click, Push, Activate/Deactivate and the pictures it paints; a click that comes
// while the last one still settles, a press while its own action runs, and a button that goes
// with its action.
#include "TestWidgets.h"
#include "TestRegistry.h"
#include "controls/Resources.h"
#include "controls/ToolButtonCanvas.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace TestWidgets;

class tst_ToolButtonCanvas : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pushClickShowsPressedThenSettles();
    void pushButtonSetOnStaysPressed();
    void toggleFlipsAndActionSeesNewState();
    void releaseOutsideRaisesNothing_data();
    void releaseOutsideRaisesNothing();
    void actionOnPress();
    void ownerTakesTheClick();
    void pushByProgram();
    void deactivateDrawsDisabled();
    void appearanceChoosesPictures();
    void grabsDifferByState();
    void withoutMaskDrawsNothing();
    void clickWhileSettlingIsTaken_data();
    void clickWhileSettlingIsTaken();
    void pressDuringItsActionIsNoClick_data();
    void pressDuringItsActionIsNoClick();
    void buttonGoneWithItsAction_data();
    void buttonGoneWithItsAction();

private:
    QWidget* host = nullptr;
    ToolButtonCanvas* button = nullptr;
};

void tst_ToolButtonCanvas::init()
{
    host = new QWidget;
    host->resize(60, 60);
    button = new ToolButtonCanvas(host);
    button->setGeometry(0, 0, 30, 54);
    button->Mask = Resources::_x_quick_menu();
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    QVERIFY(button->isOpen());
}

void tst_ToolButtonCanvas::cleanup()
{
    delete host;
    host = nullptr;
}

void tst_ToolButtonCanvas::pushClickShowsPressedThenSettles()
{
    QList<bool> valueDuringAction;
    connect(button, &ToolButtonCanvas::Action, this, [&] { valueDuringAction << button->Value(); });
    const PicturePtr released = button->currentPicture();
    mouse(button, QEvent::MouseButtonPress, {10, 10});
    QVERIFY(button->Value());
    QVERIFY(button->currentPicture() != released);
    mouse(button, QEvent::MouseButtonRelease, {10, 10});
    QCOMPARE(valueDuringAction, QList<bool>{true});
    QVERIFY(button->Value());  // the pressed picture stays up for a moment
    QTRY_VERIFY_WITH_TIMEOUT(!button->Value(), 2000);
    QCOMPARE(button->currentPicture(), released);
}

void tst_ToolButtonCanvas::pushButtonSetOnStaysPressed()
{
    QSignalSpy action(button, &ToolButtonCanvas::Action);
    button->setValue(true);
    mouse(button, QEvent::MouseButtonPress, {10, 10});
    mouse(button, QEvent::MouseButtonRelease, {10, 10});
    QCOMPARE(action.count(), 0);
    QVERIFY(button->isSettling());
    QTRY_VERIFY_WITH_TIMEOUT(!button->isSettling(), 2000);  // the settled state is on
    QVERIFY(button->Value());
}

void tst_ToolButtonCanvas::toggleFlipsAndActionSeesNewState()
{
    button->ButtonType = 1;
    QList<bool> seen;
    connect(button, &ToolButtonCanvas::Action, this, [&] { seen << button->Value(); });
    for (int i = 0; i < 2; ++i) {
        mouse(button, QEvent::MouseButtonPress, {10, 10});
        mouse(button, QEvent::MouseButtonRelease, {10, 10});
        QTRY_COMPARE_WITH_TIMEOUT(button->Value(), i == 0, 2000);
    }
    QCOMPARE(seen, (QList<bool>{true, false}));
}

void tst_ToolButtonCanvas::releaseOutsideRaisesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("push") << 0;
    QTest::newRow("toggle") << 1;
}

void tst_ToolButtonCanvas::releaseOutsideRaisesNothing()
{
    QFETCH(int, type);
    button->ButtonType = type;
    QSignalSpy action(button, &ToolButtonCanvas::Action);
    mouse(button, QEvent::MouseButtonPress, {10, 10});
    mouse(button, QEvent::MouseMove, {100, 10});
    QVERIFY(!button->Value());  // the drag outside shows the unpressed state
    mouse(button, QEvent::MouseMove, {10, 10});
    QVERIFY(button->Value());  // back inside: pressed again
    mouse(button, QEvent::MouseMove, {100, 10});
    mouse(button, QEvent::MouseButtonRelease, {100, 10});
    QCOMPARE(action.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!button->isSettling(), 2000);
    QVERIFY(!button->Value());
}

void tst_ToolButtonCanvas::actionOnPress()
{
    button->ActionOnPress = true;
    QList<bool> seen;
    connect(button, &ToolButtonCanvas::Action, this, [&] { seen << button->Value(); });
    mouse(button, QEvent::MouseButtonPress, {10, 10});
    QCOMPARE(seen, QList<bool>{true});
    mouse(button, QEvent::MouseButtonRelease, {200, 200});
    QCOMPARE(seen.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!button->Value(), 2000);
}

void tst_ToolButtonCanvas::ownerTakesTheClick()
{
    button->MouseDown = [](int, int) { return true; };
    QSignalSpy action(button, &ToolButtonCanvas::Action);
    QSignalSpy up(button, &ToolButtonCanvas::MouseUp);
    mouse(button, QEvent::MouseButtonPress, {10, 10});
    QVERIFY(!button->Value());
    mouse(button, QEvent::MouseMove, {100, 10});
    mouse(button, QEvent::MouseButtonRelease, {100, 70});
    QCOMPARE(action.count(), 0);
    QCOMPARE(up.count(), 1);
    QCOMPARE(up.at(0), (QVariantList{100, 70}));
}

void tst_ToolButtonCanvas::pushByProgram()
{
    QSignalSpy action(button, &ToolButtonCanvas::Action);
    button->setEnabled(false);
    button->Push();
    QCOMPARE(action.count(), 0);
    button->setEnabled(true);
    host->setEnabled(false);
    button->Push();
    QCOMPARE(action.count(), 0);
    host->setEnabled(true);
    button->Push();
    QCOMPARE(action.count(), 1);
    QVERIFY(button->Value());
    QTRY_VERIFY_WITH_TIMEOUT(!button->Value(), 2000);
}

void tst_ToolButtonCanvas::deactivateDrawsDisabled()
{
    const PicturePtr normal = button->currentPicture();
    button->Deactivate();
    const PicturePtr disabled = button->currentPicture();
    QVERIFY(disabled != normal);
    host->setEnabled(false);
    button->Activate();
    QCOMPARE(button->currentPicture(), disabled);  // a disabled parent still dims it
    host->setEnabled(true);
    QCOMPARE(button->currentPicture(), normal);
}

void tst_ToolButtonCanvas::appearanceChoosesPictures()
{
    auto colourOf = [](const PicturePtr& p) {
        const QImage& img = p->imageAt(0);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 100)
                    return QColor(img.pixel(x, y)).rgb();
        return QRgb(0);
    };
    QCOMPARE(colourOf(button->currentPicture()), qRgb(0, 0, 0));
    host->setPalette(darkPalette());
    QCOMPARE(colourOf(button->currentPicture()), qRgb(255, 255, 255));
}

void tst_ToolButtonCanvas::grabsDifferByState()
{
    QList<QImage> shots;
    for (bool dark : {false, true}) {
        host->setPalette(dark ? darkPalette() : QPalette());
        button->setValue(false);
        const QImage released = button->grab().toImage();
        button->setValue(true);
        const QImage pressed = button->grab().toImage();
        button->Deactivate();
        const QImage disabledOn = button->grab().toImage();
        button->Activate();
        QVERIFY(!released.isNull());
        QVERIFY(released != pressed);
        // Disabled buttons show the released look, whatever their value.
        QCOMPARE(disabledOn, released);
        shots << released << pressed;
    }
    QVERIFY(shots.at(0) != shots.at(2));
    QVERIFY(shots.at(1) != shots.at(3));
}

void tst_ToolButtonCanvas::withoutMaskDrawsNothing()
{
    ToolButtonCanvas bare(host);
    bare.resize(20, 20);
    bare.show();
    QVERIFY(bare.isOpen());
    QVERIFY(!bare.currentPicture());
    QVERIFY(!bare.grab().isNull());
}

namespace {

void click(ToolButtonCanvas* b)
{
    mouse(b, QEvent::MouseButtonPress, {10, 10});
    mouse(b, QEvent::MouseButtonRelease, {10, 10});
}

// What a click's action runs before it returns, as the quick menu's items do: nothing, a
// menu, a modal dialog, or a menu and then a dialog; each closes itself once its loop runs.
enum class Runs { Nothing, Menu, Dialog, MenuThenDialog };

void runNestedLoops(Runs runs, QWidget* parent)
{
    if (runs == Runs::Menu || runs == Runs::MenuThenDialog) {
        QMenu menu(parent);
        menu.addAction(QStringLiteral("Item"));
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] { QTimer::singleShot(0, &menu, &QMenu::close); });
        menu.exec(parent->mapToGlobal(QPoint(0, 0)));
    }
    if (runs == Runs::Dialog || runs == Runs::MenuThenDialog) {
        QDialog dialog(parent);
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }
}

}  // namespace

void tst_ToolButtonCanvas::clickWhileSettlingIsTaken_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("afterMs");
    const QList<std::pair<const char*, Runs>> actions{{"returns at once", Runs::Nothing},
                                                      {"ran a menu", Runs::Menu},
                                                      {"ran a dialog", Runs::Dialog},
                                                      {"ran a menu, then a dialog", Runs::MenuThenDialog}};
    for (const auto& [type, typeName] : {std::pair{0, "push"}, std::pair{1, "toggle"}})
        for (const auto& [name, runs] : actions)
            for (int ms : {0, 50, 250})
                QTest::addRow("%s, action %s, click %d ms after", typeName, name, ms) << type << int(runs) << ms;
}

// The pressed picture stays up for a moment after each click; a click in that moment is a
// click all the same, however soon after the action returned.
void tst_ToolButtonCanvas::clickWhileSettlingIsTaken()
{
    QFETCH(int, type);
    QFETCH(int, runs);
    QFETCH(int, afterMs);
    button->ButtonType = type;
    QList<bool> seen;
    connect(button, &ToolButtonCanvas::Action, this, [&] {
        seen << button->Value();
        if (seen.size() == 1)
            runNestedLoops(Runs(runs), host);
    });
    click(button);
    QCOMPARE(seen.size(), 1);
    if (afterMs)
        QTest::qWait(afterMs);
    click(button);
    QCOMPARE(seen.size(), 2);
    // Push: pressed at each action; toggle: the new state at each.
    QCOMPARE(seen, type == 0 ? (QList<bool>{true, true}) : (QList<bool>{true, false}));
    QTRY_VERIFY_WITH_TIMEOUT(!button->isSettling(), 2000);
    QCOMPARE(button->Value(), false);
}

void tst_ToolButtonCanvas::pressDuringItsActionIsNoClick_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("push") << 0;
    QTest::newRow("toggle") << 1;
}

// The click that closes the action's own menu, delivered while the action runs, starts no
// second action, and its release changes no state; the next click after it does.
void tst_ToolButtonCanvas::pressDuringItsActionIsNoClick()
{
    QFETCH(int, type);
    button->ButtonType = type;
    QList<bool> seen;
    connect(button, &ToolButtonCanvas::Action, this, [&] {
        seen << button->Value();
        if (seen.size() > 1)
            return;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            click(button);
            button->Push();
            loop.quit();
        });
        loop.exec();
    });
    click(button);
    QCOMPARE(seen.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!button->isSettling(), 2000);
    QCOMPARE(button->Value(), type == 1);  // a toggle is on, a push button up again
    click(button);
    // Push: pressed at each action; toggle: the new state at each.
    QCOMPARE(seen, type == 0 ? (QList<bool>{true, true}) : (QList<bool>{true, false}));
}

void tst_ToolButtonCanvas::buttonGoneWithItsAction_data()
{
    QTest::addColumn<bool>("onPress");
    QTest::newRow("action at the release") << false;
    QTest::newRow("action at the press") << true;
}

// An action that closes the window the button is in (deleted while the action's own loop
// runs) leaves nothing of the button to touch.
void tst_ToolButtonCanvas::buttonGoneWithItsAction()
{
    QFETCH(bool, onPress);
    button->ActionOnPress = onPress;
    QPointer<QWidget> window = host;
    connect(button, &ToolButtonCanvas::Action, this, [&] {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            delete window;
            loop.quit();
        });
        loop.exec();
    });
    QPointer<ToolButtonCanvas> b = button;
    mouse(button, QEvent::MouseButtonPress, {10, 10});
    if (b)
        mouse(button, QEvent::MouseButtonRelease, {10, 10});
    QVERIFY(!window);
    QVERIFY(!b);
    host = nullptr;
}

QUILLMAR_TEST_GUI_MAIN(tst_ToolButtonCanvas)
#include "tst_toolbuttoncanvas.moc"
