// The terminal window's toolbar: the catalogue and its layout from the configuration, the
// button states for the capture, view and connection states, labels shown or hidden, the
// drop-down menus and the bar drawn with its pictures.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/views/TerminalViews.h"

#include "PtyPair.h"
#include "TcpPeer.h"
#include "controls/BetterToolBar.h"
#include "controls/BetterToolbarButton.h"
#include "controls/IconSet.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/FrameSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QScopeGuard>

namespace {

// The tests compare the toolbar as text: these helpers turn the bar, a set of enabled buttons or a
// drop-down menu into names that match one expected value. Every button lives in the catalogue,
// toolBarButtons, and initializeToolbar picks from it the ones that stand on the bar, so a
// button's state can be read by name even when the bar does not show it. The tests set up a
// capture, view, connection or palette and then read the buttons, or run them through
// toolbarAction, toolbarMenuAction or a mouse click. Each starts with a new window from init.
QStringList barNames(TerminalControl* w)
{
    QStringList names;
    for (int i = 0; i < TestTerminal::toolBar(w)->Count(); ++i)
        names << TestTerminal::toolBar(w)->ButtonAt(i)->Name();
    return names;
}

// The result follows the order of the names passed in, not that of the bar, and is empty when none
// is enabled. Each name must be in the catalogue, since the button found is used at once.
QString enabledButtons(TerminalControl* w, const QStringList& names)
{
    QStringList on;
    for (const QString& n : names)
        if (TestTerminal::commands(w).toolButton(n)->isEnabled())
            on << n;
    return on.join(QLatin1Char(','));
}

// Joins the entries of a button's drop-down menu, with (off) before each disabled one, as in
// Start...|(off) PauseOn|(off) Stop. The button must have a menu.
QString menuState(TerminalControl* w, const char* button)
{
    QStringList items;
    for (QAction* a : TestTerminal::commands(w).toolButton(QLatin1String(button))->menu<QMenu*>()->actions())
        items << (a->isEnabled() ? QString() : QStringLiteral("(off) ")) + a->text();
    return items.join(QLatin1Char('|'));
}

}  // namespace

class tst_Toolbar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void catalogueAndDefaultBar();
    void layout_data();
    void layout();
    void labelsHidden();
    void captureStates_data();
    void captureStates();
    void viewStates_data();
    void viewStates();
    void connectionTypes();
    void rasterFromAWindowOpenedWithShift();
    void drawnWithPictures();
    void windowsShareOneIconSet();
    void appearanceChangeRecolours();
    void helpButtonOpensTheHelp();

private:
    TerminalControl* m_w = nullptr;
    // Becomes null when the window is deleted, which keeps cleanup from using m_w after that.
    QPointer<QWidget> m_window;
};

void tst_Toolbar::init()
{
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
}

void tst_Toolbar::cleanup()
{
    if (m_window) {
        // A test that stops at a failed check may not have reached its disconnectPort; the port is
        // marked closed before the window is deleted.
        TestTerminal::connection(m_w).PortOpen = false;
        delete m_window.data();
    }
}

void tst_Toolbar::catalogueAndDefaultBar()
{
    TerminalControl* w = m_w;
    // The catalogue's size and its two ends are pinned here; a button added to it needs this
    // number and the one in layout changed.
    QCOMPARE(TestTerminal::commands(w).toolBarButtons.size(), 36);
    QCOMPARE(TestTerminal::commands(w).toolBarButtons.first()->Name(), QStringLiteral("New"));
    QCOMPARE(TestTerminal::commands(w).toolBarButtons.last()->Name(), QStringLiteral("Help"));
    // The number in a separator's name is its position on the bar counted from 0: New, Open and
    // Save take 0 to 2, so the first separator is Separator3.
    QCOMPARE(barNames(w), QStringList({"New", "Open", "Save", "Separator3", "Connect", "Disconnect", "Separator6",
                                       "Options", "Separator8", "Clear", "ViewMenu", "Separator11", "Help"}));
    QCOMPARE(TestTerminal::commands(w).toolButton("Clear")->Caption(), QStringLiteral("Clear Data"));
    // While labels are shown the button needs no help tag; labelsHidden checks the opposite case.
    QVERIFY(TestTerminal::commands(w).toolButton("Clear")->HelpTag().isEmpty());
    QCOMPARE(menuState(w, "PortMenu"), QStringLiteral("(off) Reset Port|(off) Send Break|(off) Flush Port"));
    QCOMPARE(menuState(w, "CaptureMenu"), QStringLiteral("Start...|(off) PauseOn|(off) Stop"));
    QCOMPARE(menuState(w, "ViewMenu"), QStringLiteral("View Plain|View Hex|View Chart"));
    // The 17 characters include the bar after the first entry. menuState puts it only between
    // entries, so at least one more must follow.
    QCOMPARE(menuState(w, "MacrosMenu").left(17), QStringLiteral("Manage Macros...|"));
    QCOMPARE(enabledButtons(w, {"Connect", "Disconnect", "ConnectionToggle", "Reset", "Break", "Flush", "SendFiles"}),
             QStringLiteral("Connect,ConnectionToggle"));
    QCOMPARE(TestTerminal::commands(w).toolButton("ConnectionToggle")->Label, QStringLiteral("Connect"));
    // The toggle shares the picture of the button whose action it would carry out; with the port
    // closed that is Connect.
    QCOMPARE(TestTerminal::commands(w).toolButton("ConnectionToggle")->Icon(), TestTerminal::commands(w).toolButton("Connect")->Icon());
}

void tst_Toolbar::layout_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("bar");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("unknown skipped") << "New,NoSuchButton,Open" << QStringList({"New", "Open"});
    QTest::newRow("old name") << "SendFile" << QStringList({"SendFiles"});
    QTest::newRow("case ignored") << "connect" << QStringList({"Connect"});
    QTest::newRow("blank not trimmed") << " Open,Save" << QStringList({"Save"});
    QTest::newRow("once, first place") << "Open,Save,Open" << QStringList({"Open", "Save"});
    // Fillers may be repeated and get their position as a suffix: in this row Space is the sixth
    // entry, position 5, and becomes Space5. Their names ignore case too, as the second separator
    // shows.
    QTest::newRow("fillers by position") << "New,Separator,Open,separator,Save,Space,FlexSpace"
                                         << QStringList({"New", "Separator1", "Open", "Separator3", "Save", "Space5",
                                                         "FlexSpace6"});
}

void tst_Toolbar::layout()
{
    QFETCH(QString, config);
    m_w->settings<FrameSettings>().ToolbarConfig = config;
    TestTerminal::commands(m_w).initializeToolbar();
    QTEST(barNames(m_w), "bar");
    // Building the bar again must replace the old one; buttons added to those already there would
    // show up as extra names.
    TestTerminal::commands(m_w).initializeToolbar();  // twice gives the same bar
    QTEST(barNames(m_w), "bar");
    // Fillers such as Separator1 belong to the bar alone, so the catalogue has not grown after two
    // builds.
    QCOMPARE(TestTerminal::commands(m_w).toolBarButtons.size(), 36);
}

void tst_Toolbar::labelsHidden()
{
    TerminalControl* w = m_w;
    w->settings<FrameSettings>().ShowToolbarButtonLabels = false;
    // With wrapping on, the toggle offers to switch it off, which is the label expected below.
    w->settings<ViewSettings>().WrapPlainText = true;
    TestTerminal::commands(w).initializeToolbar();
    for (int i = 0; i < TestTerminal::toolBar(w)->Count(); ++i) {
        BetterToolbarButton* b = TestTerminal::toolBar(w)->ButtonAt(i);
        // Hiding the labels empties the caption only. Label keeps its text, which then serves as
        // the help tag.
        QVERIFY(b->Caption().isEmpty());
        if (b->ButtonStyle() != 1)
            QCOMPARE(b->HelpTag(), b->Label);
    }
    // WrapToggle and CaptureStart are not on the default bar, so the loop above has not covered
    // them; their labels must be right there as well.
    QCOMPARE(TestTerminal::commands(w).toolButton("WrapToggle")->Label, QStringLiteral("Disable Wrap"));
    QVERIFY(TestTerminal::commands(w).toolButton("WrapToggle")->Caption().isEmpty());
    QCOMPARE(TestTerminal::commands(w).toolButton("CaptureStart")->Label, QStringLiteral("Start Capture"));
}

// The state comes from two values: whether a capture file is open and whether capturing is
// enabled. An open file alone turns Start into Resume, and the enabled flag decides between
// offering Pause and offering Resume.
void tst_Toolbar::captureStates_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("menu");
    QTest::newRow("none") << false << false << "Start Capture" << "CaptureStart" << "Start...|(off) PauseOn|(off) Stop";
    QTest::newRow("running") << true << true << "Resume Capture" << "CapturePause,CaptureStop"
                             << "(off) Resume|PauseOn|Stop";
    QTest::newRow("paused") << true << false << "Resume Capture" << "CaptureStart,CaptureStop"
                            << "Resume|(off) PauseOn|Stop";
}

void tst_Toolbar::captureStates()
{
    QFETCH(bool, open);
    QFETCH(bool, enabled);
    QTemporaryDir dir;
    if (open) {
        TestTerminal::capture(m_w).file().CaptureStream = std::make_unique<QFile>(dir.filePath("capture.txt"));
        QVERIFY(TestTerminal::capture(m_w).file().CaptureStream->open(QIODevice::WriteOnly));
    }
    TestTerminal::capture(m_w).file().CaptureEnabled = enabled;
    // The capture fields were set directly, so the buttons have to be told to read them again.
    TestTerminal::commands(m_w).updateCaptureButtons();
    QTEST(TestTerminal::commands(m_w).toolButton("CaptureStart")->Label, "label");
    QTEST(enabledButtons(m_w, {"CaptureStart", "CapturePause", "CaptureStop"}), "buttons");
    QTEST(menuState(m_w, "CaptureMenu"), "menu");
    // The file is let go while its folder still exists, and the window is deleted without a
    // capture.
    TestTerminal::capture(m_w).file().CaptureStream.reset();
    TestTerminal::capture(m_w).file().CaptureEnabled = false;
}

// The toggle goes round from plain to hex to chart and back: 0, 1, 2, 0. Raster, mode 3, is
// outside that round and behaves like plain, so its toggle leads to 1 and View Plain is disabled
// there. The wrap buttons are enabled only in mode 0.
void tst_Toolbar::viewStates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("views");
    QTest::addColumn<QString>("wrap");
    QTest::addColumn<int>("afterToggleClick");
    QTest::newRow("plain") << 0 << "View Hex" << "ViewHex,ViewChart" << "WrapTextOn,WrapToggle" << 1;
    QTest::newRow("hex") << 1 << "View Chart" << "ViewPlain,ViewChart" << "" << 2;
    QTest::newRow("chart") << 2 << "View Plain" << "ViewPlain,ViewHex" << "" << 0;
    QTest::newRow("raster") << 3 << "View Hex" << "ViewHex,ViewChart" << "" << 1;
}

void tst_Toolbar::viewStates()
{
    QFETCH(int, mode);
    // With wrapping off, WrapTextOn and the toggle are enabled and WrapTextOff is not, as the
    // plain row expects.
    m_w->settings<ViewSettings>().WrapPlainText = false;
    TestTerminal::views(m_w).switchViewerMode(mode);
    QCOMPARE(m_w->settings<ViewSettings>().ViewerMode, mode);
    BetterToolbarButton* toggle = TestTerminal::commands(m_w).toolButton("ViewToggle");
    // The label names the view a click leads to, not the one on show: in mode 0 it reads View Hex,
    // and the click below gives mode 1.
    QTEST(toggle->Label, "toggle");
    QTEST(enabledButtons(m_w, {"ViewPlain", "ViewHex", "ViewChart"}), "views");
    QTEST(enabledButtons(m_w, {"WrapTextOn", "WrapTextOff", "WrapToggle"}), "wrap");
    TestTerminal::commands(m_w).toolbarAction(toggle);
    QTEST(m_w->settings<ViewSettings>().ViewerMode, "afterToggleClick");
}

// One window goes from TCP to a serial port. Compared with TCP, the open serial port adds Reset
// and Break, and the closed port between them leaves only Connect enabled.
void tst_Toolbar::connectionTypes()
{
    const QStringList port = {"Reset", "Break", "Flush", "SendFiles", "ReceiveFiles", "Disconnect", "Connect"};
    // TCP: the serial-only commands stay off while the connection is open.
    auto peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    m_w->connectPort();
    // The connect is completed in the background, so the buttons are read only after it has
    // settled; the check that follows tells success from failure.
    QVERIFY(QTest::qWaitFor([&] { return !m_w->connectPending(); }, 10000));
    QVERIFY(m_w->portOpen());
    QCOMPARE(enabledButtons(m_w, port), QStringLiteral("Flush,SendFiles,ReceiveFiles,Disconnect"));
    QCOMPARE(menuState(m_w, "PortMenu"), QStringLiteral("(off) Reset Port|(off) Send Break|Flush Port"));
    QCOMPARE(TestTerminal::commands(m_w).toolButton("ConnectionToggle")->Label, QStringLiteral("Disconnect"));
    // The toggle acts as Disconnect while the port is open. The port is closed when the call
    // returns, so no wait is needed.
    TestTerminal::commands(m_w).toolbarAction(TestTerminal::commands(m_w).toolButton("ConnectionToggle"));
    QVERIFY(!m_w->portOpen());
    QCOMPARE(enabledButtons(m_w, port), QStringLiteral("Connect"));

    // Serial, on a pty pair.
    PtyPair pair;
    QVERIFY(pair.isValid());
    // The window opens one end of the pair as its serial port, so the test needs no hardware.
    m_w->settings<ConnectionSettings>().PortName = pair.pathA();
    m_w->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return !m_w->connectPending(); }, 10000));
    QVERIFY(m_w->portOpen());
    QCOMPARE(enabledButtons(m_w, port), QStringLiteral("Reset,Break,Flush,SendFiles,ReceiveFiles,Disconnect"));
    QCOMPARE(menuState(m_w, "PortMenu"), QStringLiteral("Reset Port|Send Break|Flush Port"));
    // The port is closed before the pty pair goes out of scope at the end of the function.
    m_w->disconnectPort();
}

void tst_Toolbar::rasterFromAWindowOpenedWithShift()
{
    // The Shift state matters while the window is being created, so the key is held only around
    // create and released before any menu entry is chosen.
    TestSeams::keyboard()->shiftDown = true;
    TerminalControl* w = TestTerminal::create();
    QPointer<QWidget> window = w->widget();
    TestSeams::keyboard()->shiftDown = false;
    QCOMPARE(menuState(w, "ViewMenu"), QStringLiteral("View Plain|View Hex|View Chart|View Raster"));
    BetterToolbarButton* menu = TestTerminal::commands(w).toolButton("ViewMenu");
    // The entries stand in the order of the viewer modes, so index 3 gives mode 3 and index 1
    // below gives mode 1.
    TestTerminal::commands(w).toolbarMenuAction(menu, menu->menu<QMenu*>()->actions().at(3));
    QCOMPARE(w->settings<ViewSettings>().ViewerMode, 3);
    TestTerminal::commands(w).toolbarMenuAction(menu, menu->menu<QMenu*>()->actions().at(1));
    QCOMPARE(w->settings<ViewSettings>().ViewerMode, 1);
    // Cleanup knows only the window from init, so a second one has to be deleted by the test that
    // made it.
    delete window.data();
}

void tst_Toolbar::drawnWithPictures()
{
    // Goes through the whole catalogue, so buttons that are not on the default bar are covered
    // too.
    for (BetterToolbarButton* b : TestTerminal::commands(m_w).toolBarButtons) {
        // Every button has a glyph, the appearance's icon is made from it, and the other
        // appearance's icon differs.
        QVERIFY2(b->Glyph() && b->appearanceIcon(), qPrintable(b->Name()));
        QCOMPARE(b->appearanceIcon(), b->LightIcon);
        // The icons are compared as pointers: the dark one must be an object of its own, not the
        // light one handed out again.
        const PicturePtr dark = BetterToolbarButton::CreateIcon(b->Glyph(), true);
        QVERIFY(dark && dark != b->LightIcon);
    }
    // The first twelve names of the catalogue fill the bar, enough to spread icons over its width.
    m_w->settings<FrameSettings>().ToolbarConfig = TerminalCommands::toolbarButtonNames().mid(0, 12).join(QLatin1Char(','));
    TestTerminal::commands(m_w).initializeToolbar();
    m_w->widget()->resize(900, 300);
    m_w->widget()->show();
    // The picture is taken once the window is on screen, after it has been laid out at the new
    // size.
    QVERIFY(QTest::qWaitForWindowExposed(m_w->widget()));
    const QImage bar = TestTerminal::toolBar(m_w)->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_TEST_SHOTS"))
        bar.save(qEnvironmentVariable("QUILLMAR_TEST_SHOTS") + QStringLiteral("/toolbar.png"));
    // The icons leave dark pixels on the light bar, across its width.
    int darkColumns = 0;
    // A column counts once, at its first dark pixel, where the inner loop stops. In a picture 900
    // pixels wide more than 225 columns must count, so a bar with only a few icons drawn fails.
    for (int x = 0; x < bar.width(); ++x) {
        for (int y = 0; y < bar.height(); ++y) {
            if (qGray(bar.pixel(x, y)) < 100) {
                ++darkColumns;
                break;
            }
        }
    }
    QVERIFY2(darkColumns > bar.width() / 4, qPrintable(QString::number(darkColumns)));
}

void tst_Toolbar::windowsShareOneIconSet()
{
    // A second window colours nothing: its buttons show the first window's pictures and
    // icons, and the dark appearance's icons are not made while the light one is in use.
    const int coloured = IconSet::size();
    TerminalControl* other = TestTerminal::create();
    QPointer<QWidget> otherWindow = other->widget();
    // The shared set has not grown, so creating the second window has coloured no picture of its
    // own.
    QCOMPARE(IconSet::size(), coloured);
    for (BetterToolbarButton* b : TestTerminal::commands(m_w).toolBarButtons) {
        BetterToolbarButton* twin = TestTerminal::commands(other).toolButton(b->Name());
        // DarkIcon stays null until the dark appearance is first used; appearanceChangeRecolours
        // shows it being filled.
        QVERIFY(b->Icon() && !b->DarkIcon);
        QCOMPARE(twin->Icon(), b->Icon());
        // Equal cache keys mean that the two QIcon objects share the same data, beyond the
        // pictures compared above being the same.
        QCOMPARE(twin->icon().cacheKey(), b->icon().cacheKey());
    }
    delete otherWindow.data();
}

void tst_Toolbar::appearanceChangeRecolours()
{
    m_w->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->widget()));
    // The NULL port opens without a wait and makes ConnectionToggle borrow the icon of Disconnect,
    // which is checked near the end.
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    // The palette belongs to the whole application, not to this window, and is put back below for
    // the tests that follow.
    QApplication::setPalette(dark);
    // The buttons may be recoloured only after events have been handled, so the test waits until
    // New shows its dark icon.
    QVERIFY(QTest::qWaitFor([&] { return TestTerminal::commands(m_w).toolButton("New")->Icon() == TestTerminal::commands(m_w).toolButton("New")->DarkIcon; }));
    for (const char* name : {"New", "Disconnect", "ViewHex"}) {
        BetterToolbarButton* b = TestTerminal::commands(m_w).toolButton(QLatin1String(name));
        QVERIFY2(b->DarkIcon, name);
        QCOMPARE(b->Icon(), b->DarkIcon);
        const QImage image = b->Icon()->imageAt(0);
        bool white = false;  // dark-appearance icons are white
        // Looks for one pixel that is both mostly opaque and nearly white. The alpha test is
        // needed because the colour of a transparent pixel is never seen. Both loops end at the
        // first match.
        for (int y = 0; y < image.height() && !white; ++y)
            for (int x = 0; x < image.width() && !white; ++x)
                white = qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) > 200;
        QVERIFY2(white, name);
    }
    // A button that copies another's icon copies the new appearance's.
    QCOMPARE(TestTerminal::commands(m_w).toolButton("ConnectionToggle")->Icon(), TestTerminal::commands(m_w).toolButton("Disconnect")->DarkIcon);
    QApplication::setPalette(QPalette());
    m_w->disconnectPort();
}

void tst_Toolbar::helpButtonOpensTheHelp()
{
    m_w->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->widget()));
    AppPrefs* app = AppPrefs::current();
    const bool browser = app->Pref_HelpUseBrowser;
    app->Pref_HelpUseBrowser = true;
    // The preferences outlive the window, and a failed QVERIFY returns early, so the old value is
    // put back by a guard on every way out.
    const auto restore = qScopeGuard([&] { app->Pref_HelpUseBrowser = browser; });
    BetterToolBar* bar = m_w->widget()->findChild<BetterToolBar*>(QStringLiteral("mWinTermToolBar"));
    QVERIFY(bar);
    // The toolbar makes a QToolButton for each action, and the click has to go to that widget. It
    // is null if Help is not on the bar; the default layout has it at the end.
    auto* help = qobject_cast<QToolButton*>(bar->widgetForAction(TestTerminal::commands(m_w).toolButton("Help")));
    QVERIFY(help);
    // A real mouse click covers the path from the widget to the command, which the tests that call
    // toolbarAction directly skip.
    QTest::mouseClick(help, Qt::LeftButton);
    // The help's start page, in the browser.
    const QList<QUrl>& opened = TestSeams::desktop()->urls;
    // One click must open the page once; a command connected twice would leave two addresses here.
    QCOMPARE(opened.size(), 1);
    // Only the end of the address is compared, since the folder before it depends on where the
    // help is installed. Nothing follows the number sign, so no topic is selected.
    QVERIFY2(opened.first().toString().endsWith(QLatin1String("/Help/index.html#")), qPrintable(opened.first().toString()));
}

// Qt's generated code for the class declared above is included below, because the class has no
// header for moc to handle separately.
QUILLMAR_TEST_MAIN(tst_Toolbar)
#include "tst_Toolbar.moc"
