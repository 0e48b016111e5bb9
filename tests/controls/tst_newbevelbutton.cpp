// Bevel button: placement at open, the menu press, push/toggle/sticky clicks, drags out
// and back, the owner taking a click, the keys that press it (and those that open a menu
// button's menu), and the face colours and the focus frame in light and dark.
#include "TestWidgets.h"
#include "TestRegistry.h"
#include "controls/NewBevelButton.h"
#include "controls/PopupArrow.h"
#include "formats/ReadableColour.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace TestWidgets;

// Events go to the canvas, which fills the whole button, so canvas and button coordinates agree.
// No move is sent between press and release, even if the two points differ.
void click(NewBevelButton* b, QPoint press, QPoint release)
{
    mouse(b->mCanvas(), QEvent::MouseButtonPress, press);
    mouse(b->mCanvas(), QEvent::MouseButtonRelease, release);
}

}  // namespace

class tst_NewBevelButton : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openPlacesArrowAndLabel_data();
    void openPlacesArrowAndLabel();
    void resizeAfterOpenFollowsAnchors();
    void menuPressRunsInOrder_data();
    void menuPressRunsInOrder();
    void menuStyleZeroActsAsButton();
    void clickStyles_data();
    void clickStyles();
    void stickyIsReleasedByProgram();
    void releaseOutsideRaisesNothing();
    void actionOnPress();
    void ownerTakesTheClick();
    void spacePressesIt_data();
    void spacePressesIt();
    void faceColours_data();
    void faceColours();
    void focusShowsAFrame_data();
    void focusShowsAFrame();
    void disabledCaptionIsGrey();
    void captionAlignment();

private:
    // Owns the button as its child, so deleting the host in cleanup deletes both. Qt Test calls
    // init and cleanup around each test and each data row, so no state carries over.
    QWidget* host = nullptr;
    NewBevelButton* button = nullptr;
    void open(QSize size, int menuStyle);
};

// The host is not shown here. Tests can still set a palette, a spy or a size before open() shows
// it.
void tst_NewBevelButton::init()
{
    host = new QWidget;
    host->resize(200, 60);
    button = new NewBevelButton(host);
}

void tst_NewBevelButton::cleanup()
{
    delete host;
    host = nullptr;
}

// Size and menu style must be set before the show, because arrow and label are placed when the
// button opens.
void tst_NewBevelButton::open(QSize size, int menuStyle)
{
    button->resize(size);
    button->setMenuStyle(menuStyle);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

void tst_NewBevelButton::openPlacesArrowAndLabel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("menuStyle");
    QTest::addColumn<QPoint>("arrow");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("labelTop");

    // In these rows the arrow's x is the width less 12 for style 1 and less 10 otherwise, but not
    // below 0: 22 - 12 = 10, while 8 - 12 gives 0. Its y is (height - 4) / 2, so 9 for 22 and 13
    // for 30. The label's top is (height - 20) / 2, so 1 and 5.
    QTest::newRow("22x22 style 1") << QSize(22, 22) << 1 << QPoint(10, 9) << true << 1;
    QTest::newRow("22x22 style 2") << QSize(22, 22) << 2 << QPoint(12, 9) << true << 1;
    QTest::newRow("narrow") << QSize(8, 22) << 1 << QPoint(0, 9) << true << 1;
    QTest::newRow("no menu") << QSize(80, 22) << 0 << QPoint(70, 9) << false << 1;
    QTest::newRow("tall") << QSize(64, 30) << 2 << QPoint(54, 13) << true << 5;
}

void tst_NewBevelButton::openPlacesArrowAndLabel()
{
    QFETCH(QSize, size);
    QFETCH(int, menuStyle);
    QFETCH(QPoint, arrow);
    QFETCH(bool, visible);
    QFETCH(int, labelTop);
    // The spy has to exist before open(), since the signal is raised during the show.
    QSignalSpy opened(button, &NewBevelButton::Open);
    open(size, menuStyle);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(button->mPopupArrow()->pos(), arrow);
    QCOMPARE(button->mPopupArrow()->isVisible(), visible);
    QCOMPARE(button->mLabel()->y(), labelTop);
    QCOMPARE(button->mCanvas()->geometry(), button->rect());
    QCOMPARE(button->mLabel()->width(), size.width() - 4);
    // Style 1 faces 3; style 2 and the hidden arrow of style 0 both face 0.
    QCOMPARE(button->mPopupArrow()->FacingDirection(), menuStyle == 1 ? 3 : 0);
}

void tst_NewBevelButton::resizeAfterOpenFollowsAnchors()
{
    open({22, 22}, 1);
    button->resize(40, 30);
    // The arrow keeps its distance to the right and bottom edges: from (10, 9) it moves by the
    // growth of 18 and 8 to (28, 17). Opening at 40x30 would have given y 13 instead, so a resize
    // does not repeat the placement made at open.
    QCOMPARE(button->mPopupArrow()->pos(), QPoint(28, 17));
    // The label stays at the top where it was placed and only grows in width, from 18 to 36.
    QCOMPARE(button->mLabel()->y(), 1);
    QCOMPARE(button->mLabel()->width(), 36);
    // A later menu style changes the facing but does not show or move the arrow.
    button->setMenuStyle(0);
    QVERIFY(button->mPopupArrow()->isVisible());
}

void tst_NewBevelButton::menuPressRunsInOrder_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("dismissed") << false;
}

void tst_NewBevelButton::menuPressRunsInOrder()
{
    QFETCH(bool, choose);
    open({22, 22}, 1);
    QStringList events;
    QAction* entry = nullptr;
    QPoint poppedAt;
    // The owner fills the menu during the press, before PopUp runs, which is why PopUp must
    // already see one entry. Returning false lets the press go on to the menu.
    button->MouseDown = [&](int, int) {
        events << "MouseDown";
        button->Menu()->clear();
        entry = button->Menu()->addAction(QStringLiteral("line 1"));
        return false;
    };
    // Takes the place of showing a real menu, which would wait for somebody to choose. It returns
    // the chosen entry, or null for a dismissed menu, and notes that mMenuOpen is set while the
    // menu is up.
    button->PopUp = [&](QMenu* menu, const QPoint& at) -> QAction* {
        events << QStringLiteral("popup pressed=%1 entries=%2").arg(button->mMenuOpen).arg(menu->actions().size());
        poppedAt = at;
        return choose ? entry : nullptr;
    };
    connect(button, &NewBevelButton::MenuSelected, this, [&](QAction* a) { events << "selected " + a->text(); });
    connect(button, &NewBevelButton::Action, this, [&] { events << "Action"; });
    connect(button, &NewBevelButton::MouseUp, this, [&] { events << "MouseUp"; });
    click(button, {5, 6}, {5, 6});
    // Action and MouseUp are connected too but must not appear: a press that opened the menu
    // swallows the release that follows it.
    QStringList expected{"MouseDown", "popup pressed=1 entries=1"};
    if (choose)
        expected << "selected line 1";
    QCOMPARE(events, expected);
    QVERIFY(!button->mMenuOpen);
    // A mouse press opens the menu at the pointer, in global coordinates. The keyboard opens it
    // below the button instead, see spacePressesIt.
    QCOMPARE(poppedAt, button->mapToGlobal(QPoint(5, 6)));
}

void tst_NewBevelButton::menuStyleZeroActsAsButton()
{
    open({80, 22}, 0);
    // The menu has an entry, so only the style can be what keeps it closed.
    button->Menu()->addAction(QStringLiteral("never shown"));
    bool popped = false;
    button->PopUp = [&](QMenu*, const QPoint&) -> QAction* { popped = true; return nullptr; };
    QSignalSpy action(button, &NewBevelButton::Action);
    click(button, {5, 5}, {5, 5});
    QVERIFY(!popped);
    QCOMPARE(action.count(), 1);
}

void tst_NewBevelButton::clickStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<bool>>("duringAction");  // Value inside Action, per click
    QTest::addColumn<QList<bool>>("after");         // Value after each click

    // Push is on during Action and off again afterwards. Toggle changes before Action, so the
    // second click already reads false there. Sticky stays on however often it is clicked. An
    // unknown style still raises Action for each click, but Value stays false.
    QTest::newRow("push") << 0 << QList<bool>{true, true} << QList<bool>{false, false};
    QTest::newRow("toggle") << 1 << QList<bool>{true, false} << QList<bool>{true, false};
    QTest::newRow("sticky") << 2 << QList<bool>{true, true} << QList<bool>{true, true};
    QTest::newRow("unknown style") << 7 << QList<bool>{false, false} << QList<bool>{false, false};
}

void tst_NewBevelButton::clickStyles()
{
    QFETCH(int, style);
    QFETCH(QList<bool>, duringAction);
    QFETCH(QList<bool>, after);
    open({80, 22}, 0);
    button->setButtonStyle(style);
    QList<bool> seen, settled;
    // Reading Value inside the handler fixes the order: the value has to change before the signal
    // goes out. The length of the list also counts the signals, one per click.
    connect(button, &NewBevelButton::Action, this, [&] { seen << button->Value(); });
    for (int i = 0; i < 2; ++i) {
        click(button, {5, 5}, {5, 5});
        settled << button->Value();
    }
    QCOMPARE(seen, duringAction);
    QCOMPARE(settled, after);
}

void tst_NewBevelButton::stickyIsReleasedByProgram()
{
    open({80, 22}, 0);
    button->setButtonStyle(2);
    click(button, {5, 5}, {5, 5});
    QVERIFY(button->Value());
    // Taken while the button is on, to show that setValue(false) changes the look as well as the
    // value. More clicks could not switch a sticky button off.
    const QImage on = button->grab().toImage();
    button->setValue(false);
    QVERIFY(!button->Value());
    QVERIFY(button->grab().toImage() != on);
}

void tst_NewBevelButton::releaseOutsideRaisesNothing()
{
    open({80, 22}, 0);
    // Both styles run on the same button. That works because each pass ends with Value false, and
    // the spy is made anew inside the loop.
    for (int style : {0, 1}) {
        button->setButtonStyle(style);
        QSignalSpy action(button, &NewBevelButton::Action);
        mouse(button->mCanvas(), QEvent::MouseButtonPress, {5, 5});
        QVERIFY(button->Value());
        // x 200 lies beyond the width of 80, so the button lifts while still held. Coming back
        // presses it again, and -3 then leaves over the left edge.
        mouse(button->mCanvas(), QEvent::MouseMove, {200, 5});
        QVERIFY(!button->Value());
        mouse(button->mCanvas(), QEvent::MouseMove, {5, 5});
        QVERIFY(button->Value());
        mouse(button->mCanvas(), QEvent::MouseMove, {-3, 5});
        mouse(button->mCanvas(), QEvent::MouseButtonRelease, {-3, 5});
        QCOMPARE(action.count(), 0);
        QVERIFY(!button->Value());
    }
}

void tst_NewBevelButton::actionOnPress()
{
    open({80, 22}, 0);
    // Action now comes with the press, while Value is true. The release raises no second one,
    // wherever it happens, but it does set Value back to false.
    button->ActionOnPress = true;
    QList<bool> seen;
    connect(button, &NewBevelButton::Action, this, [&] { seen << button->Value(); });
    mouse(button->mCanvas(), QEvent::MouseButtonPress, {5, 5});
    QCOMPARE(seen, QList<bool>{true});
    mouse(button->mCanvas(), QEvent::MouseMove, {300, 5});
    QVERIFY(button->Value());  // drags are not followed
    mouse(button->mCanvas(), QEvent::MouseButtonRelease, {300, 5});
    QCOMPARE(seen.size(), 1);
    QVERIFY(!button->Value());
}

void tst_NewBevelButton::ownerTakesTheClick()
{
    open({22, 22}, 1);
    bool popped = false;
    button->PopUp = [&](QMenu*, const QPoint&) -> QAction* { popped = true; return nullptr; };
    // Returning true claims the press. Although style 1 would open a menu, neither the menu nor
    // Action follows, and the button does not even look pressed.
    button->MouseDown = [](int, int) { return true; };
    QSignalSpy action(button, &NewBevelButton::Action);
    QSignalSpy up(button, &NewBevelButton::MouseUp);
    const QImage idle = button->grab().toImage();
    mouse(button->mCanvas(), QEvent::MouseButtonPress, {5, 5});
    QCOMPARE(button->grab().toImage(), idle);
    mouse(button->mCanvas(), QEvent::MouseButtonRelease, {50, 40});
    QVERIFY(!popped);
    QCOMPARE(action.count(), 0);
    QCOMPARE(up.count(), 1);
    // MouseUp still reaches the owner, with the raw position, here well outside the 22x22 button.
    QCOMPARE(up.at(0), (QVariantList{50, 40}));
}

void tst_NewBevelButton::spacePressesIt_data()
{
    QTest::addColumn<int>("menuStyle");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("menus");
    QTest::addColumn<int>("role");
    // The two counts are per key press, not totals. The test multiplies them by the number of ways
    // it presses the button.
    QTest::newRow("push") << 0 << true << 1 << 0 << int(QAccessible::Button);
    QTest::newRow("menu") << 1 << true << 0 << 1 << int(QAccessible::ButtonMenu);
    QTest::newRow("disabled") << 0 << false << 0 << 0 << int(QAccessible::Button);
}

void tst_NewBevelButton::spacePressesIt()
{
    // Space, Return, Enter, or a screen reader's press, as a click; the menu opens below the
    // button.
    QFETCH(int, menuStyle);
    QFETCH(bool, enabled);
    QFETCH(int, actions);
    QFETCH(int, menus);
    QFETCH(int, role);
    open({64, 22}, menuStyle);
    button->setCaption(QStringLiteral("Add..."));
    button->setEnabled(enabled);
    button->Menu()->addAction(QStringLiteral("One"));
    QList<QPoint> popped;
    // Stores the position in button coordinates, so that the check below does not depend on where
    // the window stands on the screen.
    button->PopUp = [&](QMenu*, const QPoint& at) -> QAction* { popped << button->mapFromGlobal(at); return nullptr; };
    QSignalSpy action(button, &NewBevelButton::Action);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    // Qt reports the keypad's Enter as a key of its own, apart from Return, so both need a try.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Add..."));
    // A disabled button offers no action to a screen reader. The press is still sent on the next
    // line, to show that it has no effect.
    QCOMPARE(a->actionInterface()->actionNames().isEmpty(), !enabled);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The Menu key and Shift+F10 (a context-menu request from the keyboard) open a menu
    // button's menu; they press no other button, and a request of the mouse is the press's.
    for (const QContextMenuEvent::Reason reason : {QContextMenuEvent::Keyboard, QContextMenuEvent::Mouse}) {
        // Sent directly and handled before sendEvent returns, so its accepted flag can be read at
        // once. Only the keyboard request on a menu button may be taken.
        QContextMenuEvent request(reason, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &request);
        QCOMPARE(request.isAccepted(), reason == QContextMenuEvent::Keyboard && menus > 0);
    }
    // Space, Return, Enter and the accessible press make four. A menu button opens a fifth time
    // for the keyboard's context-menu request, so the menu row expects 0 actions and 5 menus.
    QCOMPARE(action.count(), 4 * actions);
    QCOMPARE(popped.size(), 5 * menus);
    for (const QPoint& at : popped)
        QVERIFY(at.y() >= button->height() - 1 && at.x() <= 1);
    QVERIFY(!button->Value());  // released again
}

void tst_NewBevelButton::faceColours_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");

    // The rows also fix which state wins. Being on beats hover, for fill and border. Being
    // disabled decides the fill alone: in light the border still follows on or hover. In the dark
    // rows the border is the same in each state.
    QTest::newRow("normal light") << true << false << false << false << QColor(0xE1E1E1) << QColor(0xADADAD);
    QTest::newRow("normal dark") << true << false << false << true << QColor(0x333333) << QColor(0x535353);
    QTest::newRow("hover light") << true << false << true << false << QColor(0xE5F1FB) << QColor(0x0078D7);
    QTest::newRow("hover dark") << true << false << true << true << QColor(0x4D4D4D) << QColor(0x535353);
    QTest::newRow("on light, hover") << true << true << true << false << QColor(0xC0DCF3) << QColor(0x90C8F8);
    QTest::newRow("on dark") << true << true << false << true << QColor(0x555555) << QColor(0x535353);
    QTest::newRow("disabled on light") << false << true << false << false << QColor(0xCCCCCC) << QColor(0x90C8F8);
    QTest::newRow("disabled hover light") << false << false << true << false << QColor(0xCCCCCC)
                                          << QColor(0x0078D7);
    QTest::newRow("disabled dark") << false << false << false << true << QColor(0x202020) << QColor(0x535353);
}

void tst_NewBevelButton::faceColours()
{
    QFETCH(bool, enabled);
    QFETCH(bool, value);
    QFETCH(bool, hover);
    QFETCH(bool, dark);
    QFETCH(QColor, fill);
    QFETCH(QColor, border);
    // Set on the host before it is shown; the button takes the palette over as its child.
    if (dark)
        host->setPalette(darkPalette());
    open({80, 22}, 0);
    // Hover is simulated on the canvas. The explicit Leave matters as much as the Enter, because
    // the real pointer may happen to rest over the window.
    QEvent pointer(hover ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(button->mCanvas(), &pointer);
    button->setEnabled(enabled);
    button->setValue(value);
    const QImage face = button->grab().toImage();
    // Samples the middle of the 80x22 face, then its first and last pixel for the border.
    QCOMPARE(face.pixelColor(40, 11), fill);
    QCOMPARE(face.pixelColor(0, 0), border);
    QCOMPARE(face.pixelColor(79, 21), border);
}

// Tabbed to, the button shows a frame that stands out 3:1 from its face, light or dark.
void tst_NewBevelButton::focusShowsAFrame_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void tst_NewBevelButton::focusShowsAFrame()
{
    QFETCH(bool, dark);
    if (dark)
        host->setPalette(darkPalette());
    // Gives the focus another place to be, so that the button can be grabbed without it and then
    // reached by Tab.
    auto* before = new QPushButton(QStringLiteral("Before"), host);
    before->move(100, 30);
    // Tab skips a widget whose focus policy does not include tab focus.
    button->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(before, button);
    open({80, 22}, 0);
    // Without an active window hasFocus() stays false, so the wait must come before any focus is
    // set.
    host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host));
    before->setFocus();
    const QImage idle = button->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    const QImage focused = button->grab().toImage();
    const QColor face = focused.pixelColor(40, 11);
    // Covers the left and top edges two pixels deep, and the outermost pixel at the right (79) and
    // bottom (21).
    for (const QPoint& p : {QPoint(0, 11), QPoint(1, 11), QPoint(40, 0), QPoint(40, 1), QPoint(79, 11), QPoint(40, 21)}) {
        // A difference from the idle picture shows that the pixel belongs to the focus frame and
        // not to the normal border.
        QVERIFY(focused.pixelColor(p) != idle.pixelColor(p));
        QVERIFY2(contrastRatio(focused.pixelColor(p), face) >= 3.0, qPrintable(focused.pixelColor(p).name()));
    }
    // The frame must leave the middle of the face alone and vanish without a trace when the focus
    // goes.
    QCOMPARE(face, idle.pixelColor(40, 11));
    button->clearFocus();
    QCOMPARE(button->grab().toImage(), idle);
}

void tst_NewBevelButton::disabledCaptionIsGrey()
{
    open({80, 22}, 0);
    button->setCaption(QStringLiteral("Add"));
    QCOMPARE(button->mLabel()->text(), QStringLiteral("Add"));
    const QImage enabled = button->grab().toImage();
    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    QVERIFY(enabled != disabled);
    QCOMPARE(button->mLabel()->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(0x7F7F7F));
    button->setEnabled(true);
    // The picture is thrown away; the grab makes the button paint once in its enabled state before
    // the label's palette is read.
    button->grab();
    QCOMPARE(button->mLabel()->palette().color(QPalette::Active, QPalette::WindowText),
             button->palette().color(QPalette::Active, QPalette::WindowText));
}

void tst_NewBevelButton::captionAlignment()
{
    // AlignLeading is the same value as AlignLeft in Qt, so codes 0 and 2 expect the same result.
    const QList<QPair<int, Qt::Alignment>> table{
        {0, Qt::AlignLeft}, {1, Qt::AlignRight}, {2, Qt::AlignLeading}, {3, Qt::AlignHCenter}};
    for (const auto& [code, alignment] : table) {
        button->setCaptionAlignment(code);
        QCOMPARE(button->CaptionAlignment(), code);
        // The mask drops the vertical flags, which this test does not judge.
        QCOMPARE(button->mLabel()->alignment() & Qt::AlignHorizontal_Mask, alignment);
    }
    button->setCaptionAlignment(9);  // stored; the label keeps its alignment
    QCOMPARE(button->CaptionAlignment(), 9);
    // The centre alignment is left over from code 3, the last row of the table.
    QCOMPARE(button->mLabel()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

QUILLMAR_TEST_GUI_MAIN(tst_NewBevelButton)
#include "tst_newbevelbutton.moc"
