// Toolbar: layout from configuration lists against a small test catalogue of buttons,
// captions and tool tips, light and dark icons, and the events the bar passes on.
#include "TestRegistry.h"
#include "controls/BetterMenuItem.h"
#include "controls/BetterToolBar.h"
#include "controls/BetterToolBarModule.h"
#include "controls/BetterToolbarButton.h"
#include "controls/Resources.h"

#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {

// A real toolbar in a main window is laid out from comma-separated lists and checked for its
// buttons, captions, tool tips, icons and signals. init() builds a fresh window, bar and set of
// buttons from the catalogue for each test, and cleanup() deletes the window with all it owns.
// InitializeButtons() matches the list's words to those buttons and makes the fillers itself;
// captions and icons follow only with an update call, which reads the application's palette at
// that moment. That palette is shared by all tests, so it is reset on both sides of each.
struct CatalogueEntry {
    const char* name;
    const char* label;
    // Style 3 is the one that gets a menu in init(). The fillers' styles 1, 5 and 6 come from the
    // bar, not from this table.
    int style;
    // Kept as a function so that the static table makes no pictures; init() calls it for the light
    // and again for the dark icon.
    PicturePtr (*picture)();
};

// A small stand-in for the window's full catalogue.
const CatalogueEntry kCatalogue[] = {
    {"New", "New", 0, &Resources::_x_icon_new},
    {"Open", "Open", 0, &Resources::_x_icon_open},
    {"SendFiles", "Send Files", 0, &Resources::_x_icon_send_file},
    {"PortMenu", "Port Actions", 3, &Resources::_x_icon_port_commands},
    {"Help", "Help", 0, &Resources::_x_icon_help},
};

// Sets background and text for both the window and the button roles, so the palette is dark
// whichever pair is read.
QPalette darkToolbarPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

}  // namespace

class tst_BetterToolBar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutFromList_data();
    void layoutFromList();
    void layingOutAgainMakesNewFillers();
    void findByNameIgnoresCase();
    void labelIsCaptionOrToolTip();
    void showToolTipsLeavesCaptions();
    void iconsFollowAppearance();
    void toolbarIconOpacityAndSquaring();
    void clicksAndDropDownChoices();
    void grabsDifferByAppearance();

private:
    QMainWindow* window = nullptr;
    BetterToolBar* bar = nullptr;
    // In catalogue order, which the tests rely on when they index it: 0 is New, 1 Open, 3 PortMenu
    // and 4 Help. The window owns the buttons.
    QList<BetterToolbarButton*> buttons;
    QStringList names() const;
};

void tst_BetterToolBar::init()
{
    // The palette belongs to the application and outlives the window, so a dark one must not carry
    // over into this test.
    QApplication::setPalette(QPalette());
    window = new QMainWindow;
    bar = new BetterToolBar(window);
    window->addToolBar(bar);
    // The pointers left from the test before went with its window.
    buttons.clear();
    for (const CatalogueEntry& e : kCatalogue) {
        // The parent is the window, not the bar, so a button survives being left out of a layout
        // and can be used in the next.
        auto* b = new BetterToolbarButton(QString::fromLatin1(e.name), window);
        b->Label = QString::fromLatin1(e.label);
        b->setButtonStyle(e.style);
        b->LightIcon = BetterToolbarButton::CreateIcon(e.picture(), false);
        b->DarkIcon = BetterToolbarButton::CreateIcon(e.picture(), true);
        if (e.style == 3) {
            auto* menu = new QMenu(window);
            // Reset is added first; clicksAndDropDownChoices() takes it by its index.
            menu->addAction(new BetterMenuItem(QStringLiteral("Reset"), menu));
            menu->addAction(new BetterMenuItem(QStringLiteral("Break"), menu));
            b->setMenu(menu);
        }
        buttons << b;
    }
}

// Deleting the window also deletes the bar, the buttons and their menus, so bar and buttons must
// not be used again until init() refills them.
void tst_BetterToolBar::cleanup()
{
    delete window;
    window = nullptr;
    QApplication::setPalette(QPalette());
}

QStringList tst_BetterToolBar::names() const
{
    QStringList n;
    for (int i = 0; i < bar->Count(); ++i)
        n << bar->ButtonAt(i)->Name();
    return n;
}

void tst_BetterToolBar::layoutFromList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("duplicate shows once") << "New,Open,New" << QStringList{"New", "Open"};
    // Words are not trimmed: the second one is " Open" with its blank, which matches no button and
    // is dropped.
    QTest::newRow("blank after comma") << "New, Open" << QStringList{"New"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("unknown names") << "Fly,Swim" << QStringList{};
    // Repeated fillers are all kept, unlike repeated buttons, and their position makes the names
    // distinct.
    QTest::newRow("two separators") << "Separator,Separator" << QStringList{"Separator0", "Separator1"};
    // The number is the word's place in the list, counted from 0 and including unknown words: Nope
    // takes place 2 and shows nothing, so FlexSpace becomes FlexSpace3.
    QTest::newRow("fillers by position") << "New,Space,Nope,FlexSpace,Help"
                                         << QStringList{"New", "Space1", "FlexSpace3", "Help"};
    // Case is ignored, but the resulting names are written the usual way. The singular sendfile
    // finds SendFiles.
    QTest::newRow("lower-case words") << "sendfile,separator,portmenu"
                                      << QStringList{"SendFiles", "Separator1", "PortMenu"};
    // Both words lead to the same button, so the second is a duplicate and is dropped.
    QTest::newRow("old SendFile and new SendFiles") << "SendFile,SendFiles" << QStringList{"SendFiles"};
}

void tst_BetterToolBar::layoutFromList()
{
    QFETCH(QString, list);
    QFETCH(QStringList, expected);
    bar->InitializeButtons(QStringLiteral("Help,Separator"), buttons);  // replaced below
    bar->InitializeButtons(list, buttons);
    QCOMPARE(names(), expected);
    // Actions left over from the first layout would make this count too high.
    QCOMPARE(bar->actions().size(), expected.size());
    for (int i = 0; i < bar->Count(); ++i) {
        const int style = bar->ButtonAt(i)->ButtonStyle();
        if (bar->ButtonAt(i)->Name().startsWith(QLatin1String("Separator")))
            QCOMPARE(style, 1);
        // FlexSpace does not begin with Space, so the two checks never take the same filler.
        if (bar->ButtonAt(i)->Name().startsWith(QLatin1String("Space")))
            QCOMPARE(style, 5);
        if (bar->ButtonAt(i)->Name().startsWith(QLatin1String("FlexSpace")))
            QCOMPARE(style, 6);
    }
}

void tst_BetterToolBar::layingOutAgainMakesNewFillers()
{
    const QString list = QStringLiteral("New,Separator,Open");
    bar->InitializeButtons(list, buttons);
    // A QPointer becomes null when its object is deleted, so it can tell whether the old filler is
    // gone. It must be so right after the second layout, as no events are processed in between.
    QPointer<BetterToolbarButton> oldSeparator = bar->ButtonAt(1);
    bar->InitializeButtons(list, buttons);
    QCOMPARE(names(), (QStringList{"New", "Separator1", "Open"}));
    QVERIFY(oldSeparator.isNull());  // the old filler is gone, the window's buttons stay
    QCOMPARE(bar->ButtonAt(0), buttons.at(0));
    QVERIFY(bar->HasButton(buttons.at(1)));
    QVERIFY(!bar->HasButton(buttons.at(4)));
    QVERIFY(!bar->HasButton(nullptr));
}

void tst_BetterToolBar::findByNameIgnoresCase()
{
    QCOMPARE(BetterToolBarModule::GetToolButton(QStringLiteral("portmenu"), buttons), buttons.at(3));
    // The whole name has to match; Port is only the beginning of PortMenu.
    QVERIFY(!BetterToolBarModule::GetToolButton(QStringLiteral("Port"), buttons));
    QVERIFY(!BetterToolBarModule::GetToolButton(QStringLiteral("New"), {}));
    QList<BetterToolbarButton*> withHole{nullptr, buttons.at(1)};
    QCOMPARE(BetterToolBarModule::GetToolButton(QStringLiteral("Open"), withHole), buttons.at(1));
    BetterToolBarModule::UpdateToolButtons(withHole, true);  // the hole is skipped
}

// Update() puts the label in one place and empties the other: true makes it the caption, false the
// tool tip.
void tst_BetterToolBar::labelIsCaptionOrToolTip()
{
    BetterToolbarButton* port = buttons.at(3);
    port->Update(true);
    QCOMPARE(port->Caption(), QStringLiteral("Port Actions"));
    QCOMPARE(port->HelpTag(), QString());
    port->Update(false);
    QCOMPARE(port->Caption(), QString());
    QCOMPARE(port->HelpTag(), QStringLiteral("Port Actions"));

    // On the bar, an empty HelpTag shows no tool tip at all (not the caption).
    bar->InitializeButtons(QStringLiteral("PortMenu"), buttons);
    port->Update(true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The button is an action; the widget that receives tool tip events is the one the bar made
    // for it.
    QWidget* tool = bar->widgetForAction(port);
    QVERIFY(tool);
    // Sends the event straight to the widget, with no hovering or waiting, and returns the tip's
    // text, or an empty string when none is visible.
    auto tipShown = [tool] {
        QToolTip::hideText();
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), tool->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(tool, &tip);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Qt uses an action's text when its tool tip is empty, so the caption would turn up here if
    // the bar did not prevent it.
    QCOMPARE(tipShown(), QString());
    port->Update(false);
    QCOMPARE(tipShown(), QStringLiteral("Port Actions"));
    QToolTip::hideText();
}

// Unlike Update(), ShowToolTips() changes only the tool tip, so caption and tip can hold the label
// together.
void tst_BetterToolBar::showToolTipsLeavesCaptions()
{
    BetterToolBarModule::UpdateToolButtons(buttons, true);
    BetterToolBarModule::ShowToolTips(buttons, true);
    for (auto* b : buttons) {
        QCOMPARE(b->HelpTag(), b->Label);
        QCOMPARE(b->Caption(), b->Label);
    }
    BetterToolBarModule::ShowToolTips(buttons, false);
    for (auto* b : buttons) {
        QCOMPARE(b->HelpTag(), QString());
        QCOMPARE(b->Caption(), b->Label);
    }
}

void tst_BetterToolBar::iconsFollowAppearance()
{
    bar->InitializeButtons(QStringLiteral("New,Separator"), buttons);
    bar->UpdateButtons(false);
    // These are shared pointers, so the comparison asks for the very same picture, not one that
    // looks alike.
    QCOMPARE(buttons.at(0)->Icon(), buttons.at(0)->LightIcon);
    QVERIFY(!bar->ButtonAt(1)->Icon());  // fillers show nothing
    QCOMPARE(bar->ButtonAt(1)->Caption(), QString());
    QApplication::setPalette(darkToolbarPalette());
    // The new palette is picked up by this call, with the same argument as before.
    bar->UpdateButtons(false);
    QCOMPARE(buttons.at(0)->Icon(), buttons.at(0)->DarkIcon);
    // Buttons not on the bar are reached through the module.
    QCOMPARE(buttons.at(4)->Icon(), PicturePtr());
    BetterToolBarModule::UpdateToolButtons(buttons, true);
    QCOMPARE(buttons.at(4)->Icon(), buttons.at(4)->DarkIcon);
}

void tst_BetterToolBar::toolbarIconOpacityAndSquaring()
{
    QVERIFY(!BetterToolbarButton::CreateIcon(nullptr, true));
    QList<QImage> reps;
    // The same picture at three densities: 24 x 20, 48 x 40 and 72 x 60 pixels.
    for (int scale = 1; scale <= 3; ++scale) {
        QImage rep(24 * scale, 20 * scale, QImage::Format_RGB32);
        rep.fill(Qt::black);
        rep.setDevicePixelRatio(scale);
        reps << rep;
    }
    const auto source = std::make_shared<const Picture>(QSize(24, 20), reps);
    for (bool dark : {false, true}) {
        const PicturePtr icon = BetterToolbarButton::CreateIcon(source, dark);
        // A wide picture is cut to its height: 24 x 20 becomes 20 x 20, and the threefold image
        // goes from 72 x 60 to 60 x 60 pixels.
        QCOMPARE(icon->size(), QSize(20, 20));
        QCOMPARE(icon->imageCount(), 3);
        QCOMPARE(icon->imageAt(2).size(), QSize(60, 60));
        QCOMPARE(icon->imageAt(2).devicePixelRatio(), 3.0);
        // A pixel from the middle, well inside what is kept. Black stays black in the light icon
        // and turns white in the dark one, each with its own opacity.
        const QRgb px = icon->imageAt(0).pixel(10, 10);
        QCOMPARE(qAlpha(px), dark ? 195 : 175);
        QCOMPARE(qRed(px), dark ? 255 : 0);
    }
    // A tall bitmap gets white, and so transparent, margins.
    QImage tall(40, 48, QImage::Format_RGB32);
    tall.fill(Qt::black);
    const auto tallSource = std::make_shared<const Picture>(QSize(40, 48), QList<QImage>{tall});
    const QImage tallIcon = BetterToolbarButton::CreateIcon(tallSource, false)->imageAt(0);
    // The width grows from 40 to 48, so 4 columns are added on each side: x = 2 lies in the margin
    // and x = 4 is the first column of the drawing.
    QCOMPARE(tallIcon.size(), QSize(48, 48));
    QCOMPARE(qAlpha(tallIcon.pixel(2, 10)), 0);
    QCOMPARE(qAlpha(tallIcon.pixel(4, 10)), 175);
}

void tst_BetterToolBar::clicksAndDropDownChoices()
{
    bar->InitializeButtons(QStringLiteral("New,PortMenu"), buttons);
    bar->UpdateButtons(true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QList<BetterToolbarButton*> clicked;
    QList<QPair<BetterToolbarButton*, QString>> chosen;
    connect(bar, &BetterToolBar::Action, this, [&](BetterToolbarButton* b) { clicked << b; });
    connect(bar, &BetterToolBar::DropDownMenuAction, this,
            [&](BetterToolbarButton* b, QAction* item) { chosen.append({b, item->text()}); });

    auto* newTool = qobject_cast<QToolButton*>(bar->widgetForAction(buttons.at(0)));
    QVERIFY(newTool);
    QTest::mouseClick(newTool, Qt::LeftButton);
    QCOMPARE(clicked, QList<BetterToolbarButton*>{buttons.at(0)});

    auto* portTool = qobject_cast<QToolButton*>(bar->widgetForAction(buttons.at(3)));
    QVERIFY(portTool);
    // In this mode the button's face and its arrow act separately, so a plain click and a menu
    // choice can be told apart.
    QCOMPARE(portTool->popupMode(), QToolButton::MenuButtonPopup);
    QAction* reset = buttons.at(3)->menu<QMenu*>()->actions().at(0);
    // The signal is emitted by hand because opening the menu would block until it is closed.
    emit portTool->triggered(reset);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).first, buttons.at(3));
    QCOMPARE(chosen.at(0).second, QStringLiteral("Reset"));
    // Still only the click on New: a menu choice must not count as a click on its button too.
    QCOMPARE(clicked.size(), 1);
}

// The grabs are compared only with each other, so the test needs no stored pictures and does not
// depend on the machine's fonts or style.
void tst_BetterToolBar::grabsDifferByAppearance()
{
    bar->InitializeButtons(QStringLiteral("New,Open,Separator,PortMenu,FlexSpace,Help"), buttons);
    bar->UpdateButtons(true);
    window->resize(500, 100);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage light = bar->grab().toImage();
    bar->UpdateButtons(false);
    const QImage noLabels = bar->grab().toImage();
    QApplication::setPalette(darkToolbarPalette());
    // Captions are back on, so the palette is all that sets this grab apart from the first.
    bar->UpdateButtons(true);
    const QImage dark = bar->grab().toImage();
    // A null image would also differ from the other two, so the comparisons below need this check
    // first.
    QVERIFY(!light.isNull());
    QVERIFY(light != noLabels);
    QVERIFY(light != dark);
}

QUILLMAR_TEST_GUI_MAIN(tst_BetterToolBar)
#include "tst_bettertoolbar.moc"
