#include "TestTerminal.h"

#include "TestApp.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "filetransfer/FileTransfer.h"
#include "prefs/AppServices.h"
#include "menus/WinMenuItem.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/window/winTerm.h"

#include <QMenuBar>
#include <QLabel>
#include <QTimer>

#include <cstring>

namespace {

winTerm& win(TerminalControl* t)
{
    auto* w = dynamic_cast<winTerm*>(t);
    if (!w)
        qFatal("TestTerminal: not a terminal window");
    return *w;
}

}  // namespace

TestTerminal::TestTerminal()
    : m_control(create())
    , m_widget(m_control->widget())
{
}

TestTerminal::~TestTerminal() { delete m_widget.data(); }

TerminalControl* TestTerminal::create() { return new winTerm; }

DialogTerminal* TestTerminal::dialogs() const { return m_widget ? &win(m_control) : nullptr; }

winTerm* TestTerminal::window(TerminalControl* t) { return t ? &win(t) : nullptr; }

// ---- Chart ----
TerminalChart& TestTerminal::chart(TerminalControl* t) { return win(t).chart(); }
void TestTerminal::setClosing(TerminalControl* t, bool closing) { win(t).isClosing = closing; }

QWidget* TestTerminal::plainTextField(TerminalControl* t) { return win(t).txtData; }
NewEditField* TestTerminal::textField(TerminalControl* t) { return win(t).txtData; }
QWidget* TestTerminal::content(TerminalControl* t) { return win(t).content(); }
TerminalControl* TestTerminal::withId(qint64 id) { return AppServices::current()->GetWindowFromID(int(id)); }
int TestTerminal::windowId(TerminalControl* t) { return win(t).ID; }
TerminalControl* TestTerminal::firstInstance() { return TerminalControl::of(TestApp::firstInstance().data()); }
void TestTerminal::forgetFirstInstance() { TestApp::firstInstance() = nullptr; }

QTimer* TestTerminal::connectionTimer(TerminalControl* t) { return win(t).ConnectionTimer(); }
QTimer* TestTerminal::deviceMonitor(TerminalControl* t) { return win(t).DeviceMonitor(); }
void TestTerminal::connectionTick(TerminalControl* t) { win(t).ConnectionTimerAction(); }

void TestTerminal::deviceMonitorTick(TerminalControl* t, bool closedByError)
{
    win(t).DeviceMonitorAction(closedByError);
}

void TestTerminal::setStatusLabels(TerminalControl* t) { win(t).SetStatusLabels(); }
QLabel* TestTerminal::statusLabel(TerminalControl* t, int index) { return win(t).labStatus(index); }
const QList<int>& TestTerminal::baudRates(TerminalControl* t) { return win(t).BaudRates; }
void TestTerminal::markPortOpen(TerminalControl* t, bool open) { win(t).PortOpen = open; }

QStringList TestTerminal::sentFiles(TerminalControl* t) { return win(t).fileTransfer()->state().files; }
multiModem* TestTerminal::transfer(TerminalControl* t) { return win(t).fileTransfer()->state().xm.get(); }
QString TestTerminal::receiveTarget(TerminalControl* t) { return win(t).fileTransfer()->state().ReceiveFolderitem; }
QString TestTerminal::lastConnectionError(TerminalControl* t) { return win(t).LastConnectionErrorMessage; }
void TestTerminal::markClosing(TerminalControl* t) { win(t).isClosing = true; }
void TestTerminal::openOptions(TerminalControl* t, bool modal) { win(t).DoOptions(modal); }
QWidget* TestTerminal::optionsDialog(TerminalControl* t) { return win(t).mWinConnOptions.data(); }
void TestTerminal::showToolbar(TerminalControl* t, bool show) { win(t).ShowToolbar(show); }
void TestTerminal::switchView(TerminalControl* t, int view) { win(t).SwitchViewerMode(view); }
PlainView& TestTerminal::plainView(TerminalControl* t) { return win(t).plainView(); }
QString TestTerminal::plainWholeText(TerminalControl* t) { return win(t).plainWholeText(); }
QString TestTerminal::plainSelectedText(TerminalControl* t) { return win(t).plainSelectedText(); }
void TestTerminal::homeDisplay(TerminalControl* t) { win(t).DoHomeDisplay(); }
void TestTerminal::copy(TerminalControl* t) { win(t).DoCopy(); }
void TestTerminal::setSearchText(TerminalControl* t, const QString& text) { win(t).SearchString = text; }
int& TestTerminal::findPos(TerminalControl* t) { return win(t).FindPos; }
void TestTerminal::find(TerminalControl* t) { win(t).DoFind(); }
void TestTerminal::setSearchFormat(TerminalControl* t, int format) { win(t).SearchFormat = format; }
QTableWidget* TestTerminal::hexTable(TerminalControl* t) { return win(t).listData(); }
QString TestTerminal::hexCellText(TerminalControl* t, int row, int column) { return win(t).hexCellText(row, column); }
int TestTerminal::hexBytesPerRow(TerminalControl* t) { return win(t).numHexChars; }
QList<int>& TestTerminal::hexSelection(TerminalControl* t) { return win(t).HexCharClicked; }
bool TestTerminal::displayPaused(TerminalControl* t) { return win(t).PauseDisplay(); }
void TestTerminal::updateMenuBar(TerminalControl* t) { win(t).UpdateMenuBar(); }
QAction* TestTerminal::editCopy(TerminalControl* t) { return win(t).EditCopy(); }
QAction* TestTerminal::editSelectAll(TerminalControl* t) { return win(t).EditSelectAll(); }
bool TestTerminal::plainContextMenu(TerminalControl* t, QMenu* base)
{
    return win(t).PlainTextConstructContextMenu(win(t).txtData, base);
}
void TestTerminal::plainContextMenuAction(TerminalControl* t, QAction* item)
{
    win(t).PlainTextContextMenuAction(win(t).txtData, item);
}
bool TestTerminal::hexContextMenu(TerminalControl* t, QMenu* base)
{
    return win(t).HexViewConstructContextMenu(win(t).listData(), base);
}
bool TestTerminal::cancelClose(TerminalControl* t, bool appQuitting) { return win(t).Event_CancelClose(appQuitting); }
CaptureFile& TestTerminal::capture(TerminalControl* t) { return win(t).capture().file(); }
bool TestTerminal::print(TerminalControl* t, bool showDialog) { return win(t).DoPrint(showDialog); }
QString TestTerminal::styledPrintFileName() { return TerminalOutput::styledPrintFileName(); }

// ---- Terminal tests ----

QByteArray TestTerminal::specialCharacters(TerminalControl* t, const QByteArray& text, bool forCapture)
{
    return win(t).SpecialCharacterHandling(text, forCapture);
}
void TestTerminal::applyFontSettings(TerminalControl* t) { win(t).ApplyFontSettings(); }
QLineEdit* TestTerminal::inputLine(TerminalControl* t) { return win(t).txtLine(); }
QLabel* TestTerminal::txLabel(TerminalControl* t) { return win(t).labTX(); }
QLabel* TestTerminal::rxLabel(TerminalControl* t) { return win(t).labRX(); }
QLabel* TestTerminal::lineStateLabel(TerminalControl* t, int index) { return win(t).labLineStat(index); }
bool TestTerminal::lostPort(TerminalControl* t) { return win(t).LostPort; }
void TestTerminal::storeSession(TerminalControl* t) { win(t).StoreSession(); }
bool TestTerminal::isTempDocument(const QString& path) { return winTerm::IsATempDocument(path); }
DialogTerminal* TestTerminal::dialogTerminal(TerminalControl* t) { return &win(t); }
NewEditField* TestTerminal::noWrapTextField(TerminalControl* t) { return win(t).txtDataNoWrap(); }
TransmitThread* TestTerminal::macroThread(TerminalControl* t) { return win(t).txMacroThread(); }
void TestTerminal::runMacro(TerminalControl* t, const QByteArray& macro, const QString& label)
{
    win(t).DoTxMacro(macro, label);
}
void TestTerminal::abortMacro(TerminalControl* t) { win(t).AbortMacro(); }
void TestTerminal::buildMacrosMenu(TerminalControl* t, QMenu* menu, bool withShortcuts)
{
    win(t).BuildMacrosMenu(menu, withShortcuts);
}
void TestTerminal::xonXoff(TerminalControl* t, const QByteArray& received) { win(t).DoXonXoff(received); }
bool TestTerminal::txHaltedByXoff(TerminalControl* t) { return win(t).TxFlowHaltedXOFF; }
bool& TestTerminal::txHaltedByCts(TerminalControl* t) { return win(t).TxFlowHaltedCTS; }
void TestTerminal::toggleBreak(TerminalControl* t) { win(t).DoToggleBreak(); }
void TestTerminal::addBaudRate(TerminalControl* t, int rate) { win(t).BaudRates << rate; }
TransmitQueue* TestTerminal::transmitQueue(TerminalControl* t) { return win(t).transmitQueue(); }
void TestTerminal::killTransmit(TerminalControl* t) { win(t).KillTXthread(); }
void TestTerminal::setTerminalMode(TerminalControl* t, int mode) { win(t).SetTerminalMode(mode); }
void TestTerminal::setTimerInterval(TerminalControl* t, int ms) { win(t).SetRefreshInterval(ms); }
NewBevelButton* TestTerminal::historyButton(TerminalControl* t) { return win(t).btnHistory(); }
void TestTerminal::paste(TerminalControl* t) { win(t).PasteText(); }
void TestTerminal::startAutoCapture(TerminalControl* t, bool defaultSettings) { win(t).capture().startAuto(defaultSettings); }
void TestTerminal::applySelection(TerminalControl* t, int first, int last) { win(t).ApplySelection(first, last); }
int TestTerminal::lastScrollPos(TerminalControl* t) { return win(t).LastScrollPos; }
const QImage& TestTerminal::rasterPicture(TerminalControl* t) { return win(t).rasterPicture(); }
void TestTerminal::saveText(TerminalControl* t, const QByteArray& data) { win(t).SaveText(data); }
QString& TestTerminal::lastSaveFolder(TerminalControl* t) { return win(t).output().LastSaveFolder; }
void TestTerminal::setBaudRates(TerminalControl* t, const QList<int>& rates) { win(t).BaudRates = rates; }
BetterToolBar* TestTerminal::toolBar(TerminalControl* t) { return win(t).mWinTermToolBar(); }
QList<BetterToolbarButton*>& TestTerminal::toolBarButtons(TerminalControl* t) { return win(t).ToolBarButtons; }
BetterToolbarButton* TestTerminal::toolButton(TerminalControl* t, const QString& name) { return win(t).commands().toolButton(name); }
QStringList TestTerminal::toolbarButtonNames() { return TerminalCommands::toolbarButtonNames(); }
void TestTerminal::updateCaptureButtons(TerminalControl* t) { win(t).UpdateCaptureButtons(); }
void TestTerminal::toolBarAction(TerminalControl* t, QAction* button)
{
    win(t).commands().toolbarAction(button);
}
void TestTerminal::toolBarMenuAction(TerminalControl* t, QAction* button, QAction* item)
{
    win(t).commands().toolbarMenuAction(button, item);
}
int& TestTerminal::customBaudRate(TerminalControl* t) { return win(t).CustomBaudrate; }
SettingsDocument& TestTerminal::settingsDocument(TerminalControl* t) { return win(t).settingsDocument(); }
bool TestTerminal::changeFontSize(TerminalControl* t, int view, int steps) { return win(t).ChangeFontSize(view, steps); }
ToolButtonCanvas* TestTerminal::statusPopup(TerminalControl* t) { return win(t).popStatus(); }
QScrollBar* TestTerminal::chartScrollX(TerminalControl* t) { return win(t).figScrollX(); }
QWidget* TestTerminal::rasterCanvas(TerminalControl* t) { return win(t).cvData(); }
QWidget* TestTerminal::invisibleCanvas(TerminalControl* t) { return win(t).InvisibleCanvas(); }
void TestTerminal::showInvisibleCanvas(TerminalControl* t) { win(t).ShowInvisibleCanvas(); }
void TestTerminal::showControlDimensions(TerminalControl* t) { win(t).ShowControlDimensions(); }

void TestTerminal::setChanged(TerminalControl* t, bool changed) { win(t).Changed(changed); }

// ---- Dialogs and app ----

QMenuBar* TestTerminal::menuBar(TerminalControl* t) { return win(t).menuBar(); }
QStringList TestTerminal::menuHandlerNames(TerminalControl*) { return TerminalCommands::commandNames(); }

QAction* TestTerminal::menuItem(TerminalControl* t, const char* name)
{
    return win(t).menuBar()->findChild<QAction*>(QLatin1String(name));
}

bool TestTerminal::menuAction(TerminalControl* t, const char* name)
{
    if (TerminalCommands::commandNames().contains(QLatin1String(name)))
        return win(t).commands().runCommand(QLatin1String(name));
    qFatal("TestTerminal: no menu handler %s", name);
}

FileTransfer* TestTerminal::fileTransfer(TerminalControl* t) { return win(t).fileTransfer(); }
QWidget* TestTerminal::openTransferProgress(TerminalControl* t) { return win(t).OpenFileXferProgress(); }
TransmitState& TestTerminal::transmitState(TerminalControl* t) { return win(t).transmitState(); }
ReceivePipeline& TestTerminal::receivePipeline(TerminalControl* t) { return win(t).receivePipeline(); }
quint64 TestTerminal::bytesSent(TerminalControl* t) { return win(t).ByteCountTX; }
quint64 TestTerminal::bytesReceived(TerminalControl* t) { return win(t).ByteCountRX; }
LED* TestTerminal::txLight(TerminalControl* t) { return win(t).LEDTX(); }
LED* TestTerminal::rxLight(TerminalControl* t) { return win(t).LEDRX(); }
bool TestTerminal::showQuickMenu(TerminalControl* t, const QPoint& position) { return win(t).ShowQuickMenu(position); }
void TestTerminal::runMacroRecord(TerminalControl* t, const QString& record) { win(t).DoTxMacroFromStr(record); }
NewEditField* TestTerminal::wrapTextField(TerminalControl* t) { return win(t).txtDataWrap(); }
void TestTerminal::initializeToolbar(TerminalControl* t) { win(t).InitializeToolbar(); }
bool TestTerminal::toolbarShown(TerminalControl* t) { return win(t).ShowToolbar(); }
int TestTerminal::refreshInterval(TerminalControl* t) { return win(t).RefreshInterval(); }
void TestTerminal::setRefreshInterval(TerminalControl* t, int ms) { win(t).RefreshInterval(ms); }
int TestTerminal::lastOptionsPage(TerminalControl* t) { return win(t).LastPrefTab; }
bool TestTerminal::transferProtocolDialogSet() { return bool(winTerm::createFileXferConfig); }
// ---- Connection ----

TerminalConnection& TestTerminal::connection(TerminalControl* t) { return *win(t).connectionPart(); }
ConnectionIndicators& TestTerminal::indicators(TerminalControl* t) { return win(t).indicators(); }
QAction* TestTerminal::connectItem(TerminalControl* t) { return win(t).ConnectionConnect(); }
bool TestTerminal::handleMenuCommand(TerminalControl* t, const QString& name) { return win(t).HandleMenuCommand(name); }
void TestTerminal::enableMenuItems(TerminalControl* t) { win(t).Event_EnableMenuItems(); }
LED* TestTerminal::lineLED(TerminalControl* t, int index) { return win(t).LEDStat(index); }
void TestTerminal::checkLineStates(TerminalControl* t, bool force) { win(t).CheckLineStates(force); }

// ---- Window tests ----
bool TestTerminal::windowIdInUse(int id) { return winTerm::windowIdInUse(id); }
bool TestTerminal::appQuitting(TerminalControl* t) { return win(t).mAppQuitting; }

QAction* TestTerminal::menuItemAccessor(TerminalControl* t, const char* name)
{
    static const struct {
        const char* name;
        QAction* (winTerm::*get)() const;
    } accessors[] = {
#define QM_ACCESSOR_ROW(item) {#item, &winTerm::item},
        QM_WINTERM_MENU_ITEMS(QM_ACCESSOR_ROW)
#undef QM_ACCESSOR_ROW
    };
    for (const auto& a : accessors)
        if (std::strcmp(a.name, name) == 0)
            return (win(t).*a.get)();
    return nullptr;
}

QAction* TestTerminal::noWindowsItem(TerminalControl* t) { return win(t).wNon(); }
QAction* TestTerminal::untitledSeparator(TerminalControl* t, int index) { return win(t).UntitledSeparator(index); }
int TestTerminal::controlIndex(const QWidget* control) { return winTerm::controlIndex(control); }
QTextEdit* TestTerminal::printArea(TerminalControl* t) { return win(t).PrintArea(); }
ProgressWheel* TestTerminal::statusWheel(TerminalControl* t) { return win(t).wheelStatus(); }
TransmitThread* TestTerminal::sendThread(TerminalControl* t) { return win(t).txThread(); }
void TestTerminal::send(TerminalControl* t, const QByteArray& data, bool localEchoAllowed, bool startNow,
                        bool suppressProgress, bool raw)
{
    win(t).Send(data, localEchoAllowed, startNow, suppressProgress, raw);
}
