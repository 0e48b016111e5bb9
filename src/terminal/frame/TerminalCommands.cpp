// The menu side of TerminalCommands: the table from item name to command, the commands,
// and applying the menu enabling to the window's bar.
#include "terminal/frame/TerminalCommands.h"

#include "controls/Picture.h"
#include "controls/Resources.h"
#include "menus/MenuShortcuts.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/frame/MenuEnabling.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QWidget>

namespace {

// Pairs a menu item's name with the method that runs it. The method returns true when it has dealt
// with the command, whether or not anything changed.
struct CommandRow {
    const char* name;
    bool (TerminalCommands::*run)();
};

}  // namespace

// Binding order; names are matched without regard to case.
#define QM_COMMAND_ROWS(X)                                                                                  \
    X(FileCloseWindow, closeWindow) X(ConnectionSendString, sendString) X(ConnectionOptions, options)        \
    X(FileSave, save) X(FileSaveAs, saveAs) X(ConnectionSendFiles, sendFiles)                               \
    X(CapturetoTextfilePause, capturePause) X(CapturetoTextfileStart, captureStart)                          \
    X(CapturetoTextfileStop, captureStop) X(EditPaste, paste) X(EditClearData, clearData) X(ViewScroll, scroll) \
    X(ConnectionSendBreak, sendBreak) X(FileSaveAsDefault, saveAsDefault) X(ConnectionConnect, connectToggle) \
    X(ConnectionFlushSerialPort, flush) X(ConnectionResetPort, resetPort) X(ViewWrapText, wrapText)         \
    X(FilePrint, print) X(FilePageSetup, pageSetup) X(ConnectionToggleDTR, toggleDTR)                       \
    X(ConnectionToggleRTS, toggleRTS) X(ViewTimeStamps, timeStamps) X(MacrosManageMacros, manageMacros)      \
    X(FindFind, find) X(FindFindNext, findNext) X(ConnectionToggleBreak, toggleBreak)                       \
    X(ZoomChartZoomAll, zoomAll) X(ZoomChartZoomInY, zoomInY) X(ZoomChartZoominX, zoomInX)                  \
    X(ZoomChartZoomoutX, zoomOutX) X(ZoomChartZoomoutY, zoomOutY) X(ViewPlainText, viewPlain)               \
    X(ViewHex, viewHex) X(ViewChart, viewChart) X(EditCopy, copy) X(EditSelectAll, selectAll)               \
    X(FileOpenSettingsLocation, openSettingsLocation) X(CapturetoTextFileAppend, captureAppend)             \
    X(ConnectionReceiveFiles, receiveFiles) X(ConnectionSendAgain, sendAgain)                               \
    X(ConnectionReceiveAgain, receiveAgain)

namespace {

// A caption compared as the person reads it, without its mnemonic marker.
bool captionIs(const QAction* item, const char* caption)
{
    // Works on a copy of the text, because remove() edits in place; "&Connect" compares as
    // "Connect". The comparison is case-sensitive, and a null item matches nothing.
    return item && QString(item->text()).remove(QLatin1Char('&')) == QLatin1String(caption);
}

// An empty key text takes the item's shortcut away, which resolveShortcutClashes relies on. A
// missing item is ignored, so callers can pass the result of menuItem unchecked.
void setMenuShortcut(QAction* item, const QString& keys)
{
    if (item && !menuShortcutsOff())
        item->setShortcut(QKeySequence(keys));
}

}  // namespace

// Expands the row list into data: X(EditCopy, copy) becomes the text "EditCopy" with a pointer to
// TerminalCommands::copy. A new command therefore needs one row and one method of type bool(), and
// commandNames, the dialog lock and the dispatch pick it up from there. The table is built on the
// first call and shared by all windows.
class TerminalCommandTable {
public:
    static const QList<CommandRow>& rows()
    {
        static const QList<CommandRow> table = {
#define QM_COMMAND_ROW(name, method) {#name, &TerminalCommands::method},
            QM_COMMAND_ROWS(QM_COMMAND_ROW)
#undef QM_COMMAND_ROW
        };
        return table;
    }
};

// Takes ownership of the host; the preferences and services are kept as plain pointers and must
// outlive this object. The preferences may be null.
TerminalCommands::TerminalCommands(std::unique_ptr<CommandsHost> host, const AppPrefs* prefs, AppServices* services)
    : m_host(std::move(host)), m_prefs(prefs), m_services(services)
{
}

// False only when preferences exist, function keys are not used for macros and menu shortcuts are
// disabled.
bool TerminalCommands::macroShortcutsOn() const
{
    return !m_prefs || m_prefs->Pref_TxMacroUseFkeys || !m_prefs->Pref_DisableShortCuts;
}

TerminalCommands::~TerminalCommands() = default;

// The names as spelled in the table. menuItemStates uses them to switch the commands off while a
// dialog is bound.
QStringList TerminalCommands::commandNames()
{
    QStringList names;
    for (const CommandRow& row : TerminalCommandTable::rows())
        names << QLatin1String(row.name);
    return names;
}

// Entry point for a command by name: the plain view's special cases come first, then the table.
// False means nothing here handled the command.
bool TerminalCommands::handleMenuCommand(const QString& name)
{
    // While a plain view has the focus, Paste sends the clipboard and Cut and Delete leave
    // the received text alone.
    if (m_host->plainViewFocused()) {
        if (name.compare(QLatin1String("EditPaste"), Qt::CaseInsensitive) == 0) {
            m_host->paste();
            return true;
        }
        // Returning true without acting swallows the command.
        if (name.compare(QLatin1String("EditCut"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("EditClear"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return runCommand(name);
}

// Because case is ignored, the menu's ZoomChartZoominY finds the row ZoomChartZoomInY. The result
// is returned straight from the call, since the command may have ended with the window gone and no
// member may be touched after it. False means either an unknown name or a command that declined,
// as selectAll does outside the hex view.
bool TerminalCommands::runCommand(const QString& name)
{
    for (const CommandRow& row : TerminalCommandTable::rows())
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return (this->*row.run)();
    return false;
}

// Handles Select All and declines every other name. The tests go from the most specific target to
// the least: the focused plain view, a focused edit field, then the plain view even without focus.
bool TerminalCommands::handleStandardEditCommand(const QString& name)
{
    if (name.compare(QLatin1String("EditSelectAll"), Qt::CaseInsensitive) != 0)
        return false;
    // The plain view's text area holds only a window of the buffer: the part selects all of it.
    if (m_host->plainViewFocused() && m_host->viewSettings().ViewerMode == 0)
        return m_host->selectAllPlain();
    // The window's focusWidget() is the child that last took the focus, so a text field in the
    // window is served before the view.
    QWidget* focus = m_host->commandsWidget() ? m_host->commandsWidget()->focusWidget() : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->selectAll();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        text->selectAll();
        return true;
    }
    // Other views are declined here; selectAll covers the hex view.
    if (m_host->viewSettings().ViewerMode != 0)
        return false;
    return m_host->selectAllPlain();
}

// Called with the new state of the connection. Only the opposite caption is replaced: with open
// true, "&Connect" becomes "&Disconnect", and a caption already right stays as it is. The toolbar
// is updated even when there is no menu bar.
void TerminalCommands::showConnected(bool open)
{
    updateConnButtons();
    const QString from = open ? QStringLiteral("&Connect") : QStringLiteral("&Disconnect");
    if (QAction* item = menuItem("ConnectionConnect"); item && item->text() == from)
        item->setText(open ? QStringLiteral("&Disconnect") : QStringLiteral("&Connect"));
}

// Searches the bar and everything below it for an action with exactly this object name, case
// included. Null when the bar or the item does not exist, so callers must check.
QAction* TerminalCommands::menuItem(const char* name) const
{
    QMenuBar* bar = m_host->commandsMenuBar();
    return bar ? bar->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

// Brings the whole bar into line with the window. The state is read once, so all rules see the
// same moment. It runs on menu updates and also from captureStart and connectToggle, which read
// captions afterwards.
void TerminalCommands::enableMenuItems()
{
    QMenuBar* bar = m_host->commandsMenuBar();
    if (!bar)
        return;
    const MenuState state = m_host->menuState();
    for (const MenuItemState& s : menuItemStates(state, commandNames())) {
        QAction* item = bar->findChild<QAction*>(s.name);
        // Not every command name need have an item in this bar.
        if (!item)
            continue;
        if (s.enable != MenuEnable::Leave)
            item->setEnabled(s.enable == MenuEnable::On);
        if (s.visible)
            item->setVisible(*s.visible);
        if (s.checked)
            item->setChecked(*s.checked);
        if (s.text)
            item->setText(*s.text);
        if (s.shortcut)
            setMenuShortcut(item, *s.shortcut);
        if (s.icon) {
            PicturePtr picture;
            // The line lights come from the status bar, 0 for RTS and 2 for DTR, so menu and
            // status bar show the same state. The break light comes from the resources.
            switch (*s.icon) {
            case MenuIcon::RtsLight: picture = m_host->lineLight(0); break;
            case MenuIcon::DtrLight: picture = m_host->lineLight(2); break;
            case MenuIcon::BreakDisabled: picture = Resources::_x_LEDdisabled(); break;
            case MenuIcon::BreakOn: picture = Resources::_x_LEDgreenON(); break;
            case MenuIcon::BreakOff: picture = Resources::_x_LEDgreenOFF(); break;
            }
            // A null picture clears the icon instead of leaving an outdated one.
            item->setIcon(picture ? picture->toIcon() : QIcon());
        }
    }
    // With a dialog bound the items are off, so the macros menu and the shortcuts stay as they
    // are.
    if (state.dialogBound)
        return;
    if (QAction* macros = menuItem("MacrosMenu"); macros && macros->menu())
        m_host->buildMacrosMenu(macros->menu(), macroShortcutsOn());
    // Must come last: it reads the visibility and enabling just applied and replaces shortcuts set
    // by the loop.
    resolveShortcutClashes();
}

void TerminalCommands::resolveShortcutClashes()
{
    // Two enabled items with one shortcut would make Qt fire neither. Stop and Start share
    // Ctrl+R: while a capture is paused both are offered and Start (Resume) keeps the key.
    // Toggle RTS and Receive Again share Ctrl+Alt+Shift+R: Toggle RTS keeps it while it is
    // offered (a serial port is open), Receive Again otherwise.
    if (menuShortcutsOff())
        return;
    const ToolbarState state = m_host->toolbarState();
    // Open but not running is paused: Stop gives up Ctrl+R. With no capture, or one that is
    // running, Stop has it.
    const bool paused = state.captureOpen && !state.captureRunning;
    setMenuShortcut(menuItem("CapturetoTextfileStop"), paused ? QString() : QStringLiteral("Ctrl+R"));
    QAction* rts = menuItem("ConnectionToggleRTS");
    // A hidden item does not count, as with a TCP connection, and neither does one disabled by
    // flow control; Receive Again then gets the key.
    const bool rtsActs = rts && rts->isVisible() && rts->isEnabled();
    setMenuShortcut(menuItem("ConnectionReceiveAgain"), rtsActs ? QString() : QStringLiteral("Ctrl+Alt+Shift+R"));
    setMenuShortcut(rts, rtsActs ? QStringLiteral("Ctrl+Alt+Shift+R") : QString());
}

// ---- The commands ----

bool TerminalCommands::closeWindow()
{
    // close() asks the window, which may refuse; the command counts as handled either way.
    if (QWidget* w = m_host->commandsWidget())
        w->close();
    return true;
}

// The one-line commands return a constant after the host call. Some of these calls run a dialog
// that may end with the window gone, so do not add code here that uses a member afterwards.
bool TerminalCommands::sendString() { m_host->openSendString(); return true; }
bool TerminalCommands::options() { m_host->openOptions(); return true; }
bool TerminalCommands::save() { m_host->save(); return true; }

bool TerminalCommands::saveAs()
{
    // The window title is passed as the name for the new settings file.
    QWidget* w = m_host->commandsWidget();
    m_host->saveSettings(w ? w->windowTitle() : QString(), true, false);
    return true;
}

// An empty name is passed, with the default flag in place of the save-as flag.
bool TerminalCommands::saveAsDefault() { m_host->saveSettings(QString(), false, true); return true; }
bool TerminalCommands::sendFiles() { m_host->sendFiles(false); return true; }
bool TerminalCommands::sendAgain() { m_host->sendFiles(true); return true; }
bool TerminalCommands::receiveFiles() { m_host->receiveFiles(false); return true; }
bool TerminalCommands::receiveAgain() { m_host->receiveFiles(true); return true; }
bool TerminalCommands::capturePause() { m_host->pauseCapture(); return true; }

bool TerminalCommands::captureStart()
{
    // The caption follows the capture state; bring it up to date for a shortcut that
    // arrives without the menu having been shown.
    enableMenuItems();
    // "Start..." stands for no open capture. An open one, paused or running, reads "Resume" and
    // goes to resumeCapture.
    if (captionIs(menuItem("CapturetoTextfileStart"), "Start..."))
        m_host->startCapture();
    else
        m_host->resumeCapture();
    return true;
}

bool TerminalCommands::captureStop() { m_host->stopCapture(); return true; }
bool TerminalCommands::captureAppend() { m_host->appendCapture(); return true; }
bool TerminalCommands::paste() { m_host->paste(); return true; }
bool TerminalCommands::clearData() { m_host->clearData(); return true; }
// Inverts the state the host reports now; no copy of it is kept here.
bool TerminalCommands::scroll() { m_host->pauseDisplay(!m_host->toolbarState().displayPaused); return true; }
bool TerminalCommands::sendBreak() { m_host->sendBreak(); return true; }

bool TerminalCommands::connectToggle()
{
    // The caption decides what happens next, so it must match the port's state before it is read.
    enableMenuItems();
    if (captionIs(menuItem("ConnectionConnect"), "Connect"))
        m_host->connectPort();
    else
        m_host->disconnectPort();
    return true;
}

bool TerminalCommands::flush() { m_host->flushPort(); return true; }
bool TerminalCommands::resetPort() { m_host->resetPort(); return true; }

bool TerminalCommands::wrapText()
{
    // A reference to the window's own settings, so the change takes effect there directly.
    ViewSettings& vs = m_host->viewSettings();
    vs.WrapPlainText = !vs.WrapPlainText;
    // The plain view is switched to its own mode again to take up the new wrapping, then redrawn.
    // The raster view only needs the redraw; in the hex and chart views the setting is just
    // stored.
    if (vs.ViewerMode == 0) {
        m_host->switchViewerMode(0);
        m_host->refresh();
    } else if (vs.ViewerMode == 3) {
        m_host->refresh();
    }
    return true;
}

bool TerminalCommands::print() { m_host->print(); return true; }
bool TerminalCommands::pageSetup() { m_host->pageSetup(); return true; }

// Checks the port itself, because a command can arrive by name without the menu having been
// updated. The first argument picks the line: false is DTR, true is RTS.
bool TerminalCommands::toggleDTR()
{
    if (m_host->toolbarState().portOpen)
        m_host->setLine(false, !m_host->lineOn(false));
    return true;
}

bool TerminalCommands::toggleRTS()
{
    if (m_host->toolbarState().portOpen)
        m_host->setLine(true, !m_host->lineOn(true));
    return true;
}

bool TerminalCommands::timeStamps()
{
    ReceiveSettings& rs = m_host->receiveSettings();
    rs.RXDataTimeStamp = !rs.RXDataTimeStamp;
    // The setting was flipped directly, so the host has to be told that something changed.
    m_host->setChanged(true);
    return true;
}

bool TerminalCommands::manageMacros() { m_host->openMacroManager(); return true; }
bool TerminalCommands::find() { m_host->openFindDialog(); return true; }

bool TerminalCommands::findNext()
{
    const int mode = m_host->viewSettings().ViewerMode;
    // Only the plain and hex views need text and a search text; other modes pass straight to the
    // host. In mode 0 with an empty search text the result is a beep.
    const bool searchable = (mode != 0 && mode != 1) || (m_host->viewHasText() && !m_host->searchText().isEmpty());
    if (searchable)
        m_host->findNext();
    else
        seams().desktop().beep();
    return true;
}

bool TerminalCommands::toggleBreak()
{
    if (m_host->toolbarState().portOpen)
        m_host->toggleBreak();
    return true;
}

// In the axis calls the first argument is true for X and false for Y, the second true for in and
// false for out. Each zoom is followed by a refresh to show it.
bool TerminalCommands::zoomAll() { m_host->zoomChartAll(); m_host->refresh(); return true; }
bool TerminalCommands::zoomInY() { m_host->zoomChartAxis(false, true); m_host->refresh(); return true; }
bool TerminalCommands::zoomInX() { m_host->zoomChartAxis(true, true); m_host->refresh(); return true; }
bool TerminalCommands::zoomOutX() { m_host->zoomChartAxis(true, false); m_host->refresh(); return true; }
bool TerminalCommands::zoomOutY() { m_host->zoomChartAxis(false, false); m_host->refresh(); return true; }
bool TerminalCommands::viewPlain() { m_host->switchViewerMode(0); return true; }
bool TerminalCommands::viewHex() { m_host->switchViewerMode(1); return true; }
bool TerminalCommands::viewChart() { m_host->switchViewerMode(2); return true; }
bool TerminalCommands::copy() { m_host->copy(); return true; }

// Declines outside the hex view, so runCommand returns false there; handleStandardEditCommand
// serves the plain view and edit fields.
bool TerminalCommands::selectAll()
{
    if (m_host->viewSettings().ViewerMode != 1)
        return false;
    m_host->selectAllHex();
    return true;
}

bool TerminalCommands::openSettingsLocation()
{
    const QString document = m_host->document();
    // A window without a document has no folder to show; the command then does nothing but still
    // counts as handled.
    if (!document.isEmpty())
        seams().desktop().revealInFolder(document);
    return true;
}
