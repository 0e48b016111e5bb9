/*
 * Gives tests a way into a terminal window's parts, controls, menus and state. The functions that
 * take a TerminalControl mostly go through win(), which turns it into the concrete winTerm or ends
 * the run, and then forward to the window's own accessor; nothing is cached here, so each call
 * sees the window as it is. A TestTerminal object makes one window through create() and deletes it
 * at its end. For drawing, drawCaughtUp() waits on the receive pipeline with drawProgress() as its
 * measure, and rasterPictureOfBuffer() draws the same buffer afresh.
 */
#include "TestTerminal.h"

#include "TestApp.h"
#include "chart/Figure.h"
#include "dialogs/DialogTerminal.h"
#include "menus/WinMenuItem.h"
#include "controls/ElidedLabel.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "filetransfer/FileTransfer.h"
#include "prefs/AppServices.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/transmit/MacroRunner.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/RasterView.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/window/winTerm.h"

#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace {

// A null control ends here too, as dynamic_cast of null gives null. Because this aborts rather
// than returns, the accessors below can hand out references without a check of their own.
winTerm& win(TerminalControl* t)
{
    auto* w = dynamic_cast<winTerm*>(t);
    if (!w)
        qFatal("TestTerminal: not a terminal window");
    return *w;
}

// The window's child of that name and type (timers and controls it makes once).
template <typename T>
T* named(TerminalControl* t, const char* name)
{
    // Searches the whole tree of children by object name; null when no child has both that name
    // and that type, so renaming the object in the window shows up in the tests as a null pointer.
    return win(t).findChild<T*>(QLatin1String(name));
}

}  // namespace

// The widget comes from the control just made, so m_control has to be declared before m_widget in
// the class: members are initialised in order of declaration, not in the order written here.
TestTerminal::TestTerminal()
    : m_control(create())
    , m_widget(m_control->widget())
{
}

TestTerminal::~TestTerminal() { delete m_widget.data(); }

TerminalControl* TestTerminal::create() { return new winTerm; }

// Tests m_widget first, so that m_control is not touched once the widget pointer is null.
DialogTerminal* TestTerminal::dialogs() const { return m_widget ? &win(m_control) : nullptr; }
// Passes null through, whereas dialogTerminal() ends the run on it.
winTerm* TestTerminal::window(TerminalControl* t) { return t ? &win(t) : nullptr; }
DialogTerminal* TestTerminal::dialogTerminal(TerminalControl* t) { return &win(t); }

// ---- The window's parts ----

TerminalConnection& TestTerminal::connection(TerminalControl* t) { return *win(t).connectionPart(); }
ConnectionIndicators& TestTerminal::indicators(TerminalControl* t) { return win(t).indicators(); }
SettingsDocument& TestTerminal::settingsDocument(TerminalControl* t) { return win(t).settingsDocument(); }
ViewAppearance& TestTerminal::appearance(TerminalControl* t) { return win(t).appearance(); }
ReceivePipeline& TestTerminal::receivePipeline(TerminalControl* t) { return win(t).receivePipeline(); }

// Flushes the display, then runs the event loop until the pipeline is idle. The wait has no
// overall deadline: it gives up only when the text of drawProgress() has stayed the same for
// longer than stallMs.
bool TestTerminal::drawCaughtUp(TerminalControl* t, int stallMs)
{
    receivePipeline(t).flushDisplay();
    QString reached;
    if (waitOnProgress([t] { return receivePipeline(t).idle(); }, [t] { return drawProgress(t); }, stallMs, &reached))
        return true;
    // The text is the last state seen, which tells which stage of the drawing stood still.
    qWarning("drawCaughtUp: nothing moved for %d ms at %s", stallMs, qPrintable(reached));
    return false;
}

// The state of the drawing as one text, compared as a whole by waitOnProgress(): a change in any
// part restarts the stall clock. If the buffer's end goes from 4096 to 8192 while the rest stands
// still, the texts differ and the wait goes on. A stage left out of it would look stalled while it
// works.
QString TestTerminal::drawProgress(TerminalControl* t)
{
    const CircularStringBuffer* ring = t->receiveBuffer();
    TerminalViews& v = views(t);
    const PlainView& plain = v.plainView();
    // The position is -1 without a receive buffer. The picture's cacheKey() changes when the image
    // is altered, so raster drawing counts as movement without comparing pixels.
    return QStringLiteral("buffer to %1, plain index %2 to %3, window from %4%5, raster picture %6")
        .arg(ring ? ring->endPosition() : -1)
        .arg(plain.index().start())
        .arg(plain.index().end())
        .arg(plain.windowStart())
        .arg(plain.rebuilding() ? QStringLiteral(", rebuilding") : QString())
        .arg(v.rasterPicture().cacheKey());
}
TerminalCapture& TestTerminal::capture(TerminalControl* t) { return win(t).capture(); }
TerminalViews& TestTerminal::views(TerminalControl* t) { return win(t).views(); }
TerminalChart& TestTerminal::chart(TerminalControl* t) { return win(t).chart(); }
TransmitQueue* TestTerminal::transmitQueue(TerminalControl* t) { return win(t).transmitQueue(); }
MacroRunner* TestTerminal::macroRunner(TerminalControl* t) { return win(t).macroRunner(); }
TerminalKeyboard& TestTerminal::keyboard(TerminalControl* t) { return win(t).keyboard(); }
TerminalCommands& TestTerminal::commands(TerminalControl* t) { return win(t).commands(); }
TerminalOutput& TestTerminal::output(TerminalControl* t) { return win(t).output(); }
FileTransfer* TestTerminal::fileTransfer(TerminalControl* t) { return win(t).fileTransfer(); }

// Draws the receive buffer into a new RasterView with the window's current settings, canvas size
// and pixel ratio, independent of what the window's own raster view has drawn so far.
QImage TestTerminal::rasterPictureOfBuffer(TerminalControl* t)
{
    const ReceiveSettings& rs = t->settings<ReceiveSettings>();
    const RasterLook look = rasterLookOf(t->settings<ViewSettings>(), rs);
    RasterView fresh;
    const QWidget* canvas = rasterCanvas(t);
    if (!t->receiveBuffer() || !canvas)
        return QImage();
    // One drawBuffer() call need not take in the whole buffer, so it is repeated on the same view
    // until that has caught up; a single call could return a partial picture.
    do
        fresh.drawBuffer(*t->receiveBuffer(), filterOptions(rs, AppPrefs::current()), look, canvas->size(),
                         t->widget()->devicePixelRatioF());
    while (!fresh.caughtUp());
    return fresh.picture();
}

// ---- The window's controls ----

QWidget* TestTerminal::content(TerminalControl* t) { return win(t).content(); }
NewEditField* TestTerminal::textField(TerminalControl* t) { return win(t).views().txtData; }
NewEditField* TestTerminal::wrapTextField(TerminalControl* t) { return win(t).txtDataWrap(); }
NewEditField* TestTerminal::noWrapTextField(TerminalControl* t) { return win(t).txtDataNoWrap(); }
QTableWidget* TestTerminal::hexTable(TerminalControl* t) { return win(t).listData(); }
QWidget* TestTerminal::rasterCanvas(TerminalControl* t) { return win(t).cvData(); }
QScrollBar* TestTerminal::chartScrollX(TerminalControl* t) { return win(t).figScrollX(); }
QLineEdit* TestTerminal::inputLine(TerminalControl* t) { return win(t).txtLine(); }
NewBevelButton* TestTerminal::historyButton(TerminalControl* t) { return win(t).btnHistory(); }
BetterToolBar* TestTerminal::toolBar(TerminalControl* t) { return win(t).mWinTermToolBar(); }
QLabel* TestTerminal::statusLabel(TerminalControl* t, int index)
{
    // Three status labels, 0 to 2; an index such as -1 or 3 gives null instead of reading outside
    // the array.
    return index >= 0 && index < 3 ? win(t).indicators().controls().status[index] : nullptr;
}
QLabel* TestTerminal::txLabel(TerminalControl* t) { return win(t).indicators().controls().txLabel; }
QLabel* TestTerminal::rxLabel(TerminalControl* t) { return win(t).indicators().controls().rxLabel; }
LED* TestTerminal::txLight(TerminalControl* t) { return win(t).indicators().controls().txLED; }
LED* TestTerminal::rxLight(TerminalControl* t) { return win(t).indicators().controls().rxLED; }
QLabel* TestTerminal::lineStateLabel(TerminalControl* t, int index)
{
    // Six lines, 0 to 5, the same range as lineLED(), so one index gives a line's label and its
    // light.
    return index >= 0 && index < 6 ? win(t).indicators().controls().lineLabel[index] : nullptr;
}
LED* TestTerminal::lineLED(TerminalControl* t, int index)
{
    return index >= 0 && index < 6 ? win(t).indicators().controls().lineLED[index] : nullptr;
}
ProgressWheel* TestTerminal::statusWheel(TerminalControl* t) { return win(t).indicators().controls().wheel; }
ToolButtonCanvas* TestTerminal::statusPopup(TerminalControl* t) { return win(t).popStatus(); }
QWidget* TestTerminal::invisibleCanvas(TerminalControl* t) { return named<QWidget>(t, "InvisibleCanvas"); }
void TestTerminal::showInvisibleCanvas(TerminalControl* t) { win(t).showInvisibleCanvas(); }
QTextEdit* TestTerminal::printArea(TerminalControl* t) { return win(t).PrintArea(); }
QTimer* TestTerminal::connectionTimer(TerminalControl* t) { return named<QTimer>(t, "ConnectionTimer"); }
QTimer* TestTerminal::deviceMonitor(TerminalControl* t) { return named<QTimer>(t, "DeviceMonitor"); }
QTimer* TestTerminal::resizedTimer(TerminalControl* t) { return named<QTimer>(t, "ResizedTimer"); }
QTimer* TestTerminal::peerPaceWatch(TerminalControl* t) { return named<QTimer>(t, "PeerPaceWatch"); }
TransmitThread* TestTerminal::sendThread(TerminalControl* t) { return win(t).transmitThread(); }
TransmitThread* TestTerminal::macroThread(TerminalControl* t) { return &win(t).macroRunner()->task(); }

// ---- Menus ----

QMenuBar* TestTerminal::menuBar(TerminalControl* t) { return win(t).menuBar(); }

QAction* TestTerminal::menuItem(TerminalControl* t, const char* name)
{
    return win(t).menuItem(name);
}

// Null when the item is missing, and also when it is a plain QAction rather than a WinMenuItem.
QAction* TestTerminal::noWindowsItem(TerminalControl* t) { return qobject_cast<WinMenuItem*>(menuItem(t, "wNon")); }
QAction* TestTerminal::untitledSeparator(TerminalControl* t, int index)
{
    // The separators share one object name, so the "index" property tells them apart. It must be
    // checked for validity first: a missing property converts to 0 and would pass for index 0.
    for (QAction* a : win(t).menuBar()->findChildren<QAction*>(QStringLiteral("UntitledSeparator")))
        if (a->property("index").isValid() && a->property("index").toInt() == index)
            return a;
    return nullptr;
}

// The name is looked up before it is run, so that false can only come from runCommand() itself; a
// misspelt name ends the run instead of looking like a command that declined.
bool TestTerminal::menuAction(TerminalControl* t, const char* name)
{
    if (TerminalCommands::commandNames().contains(QLatin1String(name)))
        return win(t).commands().runCommand(QLatin1String(name));
    // qFatal() does not return, so no return value is needed after it.
    qFatal("TestTerminal: no menu handler %s", name);
}

// As a menu about to show runs it.
void TestTerminal::updateMenuBar(TerminalControl* t)
{
    const QList<QAction*> menus = win(t).menuBar()->actions();
    if (menus.isEmpty() || !menus.first()->menu())
        qFatal("TestTerminal: the menu bar has no menu");
    // Emits the signal of the first menu only, without opening it; directly connected handlers
    // have run when this returns.
    emit menus.first()->menu()->aboutToShow();
}

void TestTerminal::buildMacrosMenu(TerminalControl* t, QMenu* menu, bool withShortcuts)
{
    win(t).buildMacrosMenu(menu, withShortcuts);
}

// ---- The window itself ----

TerminalControl* TestTerminal::withId(qint64 id) { return AppServices::current()->GetWindowFromID(int(id)); }
int TestTerminal::windowId(TerminalControl* t) { return win(t).ID; }
TerminalControl* TestTerminal::firstInstance() { return TerminalControl::of(TestApp::firstInstance().data()); }
void TestTerminal::forgetFirstInstance() { TestApp::firstInstance() = nullptr; }
void TestTerminal::connectionTick(TerminalControl* t) { win(t).connectionTimerTick(); }
void TestTerminal::setRefreshInterval(TerminalControl* t, int ms) { win(t).setRefreshInterval(ms); }
void TestTerminal::setClosing(TerminalControl* t, bool closing) { win(t).isClosing = closing; }

void TestTerminal::discard(TerminalControl* t, QWidget* window)
{
    // Checked before t is used: with a null window the control is not touched at all.
    if (!window)
        return;
    // The port is closed while the window is still whole and not yet marked as closing.
    if (t->portOpen())
        t->disconnectPort();
    // Set before the delete, so that whatever the destruction sets off already finds the window
    // closing.
    win(t).isClosing = true;
    delete window;
}
bool TestTerminal::appQuitting(TerminalControl* t) { return win(t).mAppQuitting; }
bool TestTerminal::cancelClose(TerminalControl* t, bool appQuitting) { return win(t).Event_CancelClose(appQuitting); }
void TestTerminal::openOptions(TerminalControl* t, bool modal) { win(t).openOptions(modal); }
// Null when no dialog is there; toggleInOptionsDialog() relies on that to see that OK closed it.
QWidget* TestTerminal::optionsDialog(TerminalControl* t) { return win(t).mWinConnOptions.data(); }
int TestTerminal::lastOptionsPage(TerminalControl* t) { return win(t).LastPrefTab; }
// Tells only whether the hook is set; it does not call it.
bool TestTerminal::transferProtocolDialogSet() { return bool(winTerm::createFileXferConfig); }
