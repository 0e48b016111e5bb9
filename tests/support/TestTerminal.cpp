#include "TestTerminal.h"

#include "app/App.h"
#include "controls/NewEditField.h"
#include "filetransfer/FileTransfer.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/window/winTerm.h"

#include <QTimer>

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
TerminalControl* TestTerminal::withId(qint64 id) { return App::instance()->GetWindowFromID(int(id)); }
int TestTerminal::windowId(TerminalControl* t) { return win(t).ID; }
TerminalControl* TestTerminal::firstInstance() { return App::instance()->FirstInstance.data(); }
void TestTerminal::forgetFirstInstance() { App::instance()->FirstInstance = nullptr; }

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

CircularStringBuffer* TestTerminal::receiveBufferMade(TerminalControl* t)
{
    winTerm& w = win(t);
    if (!w.RXBuffer)
        w.RXBuffer = std::make_unique<CircularStringBuffer>(w.settings().RXBufferSize);
    return w.RXBuffer.get();
}

QStringList TestTerminal::sentFiles(TerminalControl* t) { return win(t).fileTransfer()->state().files; }
multiModem* TestTerminal::transfer(TerminalControl* t) { return win(t).fileTransfer()->state().xm.get(); }
QString TestTerminal::receiveTarget(TerminalControl* t) { return win(t).fileTransfer()->state().ReceiveFolderitem; }
QString TestTerminal::lastConnectionError(TerminalControl* t) { return win(t).LastConnectionErrorMessage; }
void TestTerminal::markClosing(TerminalControl* t) { win(t).isClosing = true; }
void TestTerminal::openOptions(TerminalControl* t, bool modal) { win(t).DoOptions(modal); }
QWidget* TestTerminal::optionsDialog(TerminalControl* t) { return win(t).mWinConnOptions.data(); }
void TestTerminal::showToolbar(TerminalControl* t, bool show) { win(t).ShowToolbar(show); }
void TestTerminal::switchView(TerminalControl* t, int view) { win(t).SwitchViewerMode(view); }
void TestTerminal::flushDisplay(TerminalControl* t) { win(t).flushDisplay(); }
void TestTerminal::resetDisplayClock(TerminalControl* t) { win(t).lastDisplayUs = 0; }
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
CaptureFile& TestTerminal::capture(TerminalControl* t) { return win(t).capture(); }
bool TestTerminal::print(TerminalControl* t, bool showDialog) { return win(t).DoPrint(showDialog); }
QString TestTerminal::styledPrintFileName() { return winTerm::styledPrintFileName(); }
void TestTerminal::setChanged(TerminalControl* t, bool changed) { win(t).Changed(changed); }
