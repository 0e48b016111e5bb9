// The terminal window's menu enabling: which items of the shared bar are usable for this
// window, checked, shown and captioned, the receive-buffer level, and the shortcuts that
// two items of the bar share given to the one that may act in the window's state.
#include "terminal/window/winTerm.h"

#include "terminal/chartview/TerminalChart.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "controls/Resources.h"
#include "filetransfer/FileTransfer.h"
#include "menus/MenuShortcuts.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Brings the menu bar into line with the window's state in one top-to-bottom pass.
// Event_EnableMenuItems reads the settings, port, capture, transfer and chart state and sets
// captions, check marks and visibility outright, but it enables items through a helper that only
// turns them on. An item whose condition fails keeps the state it had, so the pass relies on items
// being disabled beforehand. A bound dialog cuts the pass short and disables items instead. The
// shortcut step comes last because it reads the enabled state the pass has left.
void enableMenuItem(QAction* item, bool on = true)
{
    if (item && on)
        item->setEnabled(true);
}

void setMenuItemIcon(QAction* item, const PicturePtr& picture)
{
    // A null picture clears the icon instead of leaving the previous one in place.
    if (item)
        item->setIcon(picture ? picture->toIcon() : QIcon());
}

void setMenuShortcut(QAction* item, const char* keys)
{
    // With shortcuts turned off the item keeps whatever key it already has; nothing is cleared
    // here.
    if (item && !menuShortcutsOff())
        item->setShortcut(QKeySequence(QLatin1String(keys)));
}

bool lastSendFilesExist(const QStringList& files)
{
    // Without this test the loop below would run zero times for an empty list and Send Again would
    // be offered with nothing to send.
    if (files.isEmpty())
        return false;
    // One unnamed or missing file refuses the whole list, so the repeat is offered for the full
    // set or not at all.
    for (const QString& f : files)
        if (f.isEmpty() || !QFileInfo::exists(f))
            return false;
    return true;
}

}  // namespace

qint64 winTerm::receiveBufferFillPercent() const
{
    if (!RXBuffer)
        return 0;
    // At least 1, so a capacity of zero cannot lead to a division by zero.
    const qint64 size = qMax<qint64>(1, RXBuffer->capacity());
    // Multiplied by 100 before dividing, in 64 bits so that a large buffer does not overflow, then
    // cut to a whole number: 1023 bytes of 1024 give 102300 / 1024 = 99.9, returned as 99.
    return qint64(double(qint64(RXBuffer->length()) * 100) / double(size));
}

void winTerm::Event_EnableMenuItems()
{
    // While a dialog is bound to the window none of its commands is offered.
    if (CurrentModalWindow) {
        for (const QString& name : menuHandlerNames())
            if (QAction* item = menuBar()->findChild<QAction*>(name, Qt::FindChildrenRecursively))
                item->setEnabled(false);
        for (QAction* item : {ZoomChartZoominY(), EditFind(), ConnectionCapturetoTextfile(), ViewZoomChart()})
            if (item)
                item->setEnabled(false);
        // Leaves before captions, check marks and shortcuts are touched, so those stay as the last
        // full pass set them.
        return;
    }

    // File
    for (QAction* item : {FileCloseWindow(), FileSave(), FileSaveAs(), FileSaveAsDefault(), FilePrint(), FilePageSetup()})
        enableMenuItem(item);
    enableMenuItem(FileOpenSettingsLocation(), !Document.isEmpty());

    // Copy, by view
    if (settings().ViewerMode == 1) {
        // The default of -1 covers an empty list; index 0 is a valid first byte, hence the test
        // for >= 0.
        enableMenuItem(EditCopy(), HexCharClicked.value(0, -1) >= 0);
        EditCopy()->setText(QStringLiteral("&Copy"));
        setMenuShortcut(EditCopy(), "Ctrl+C");
    } else if (settings().ViewerMode == 2) {
        const Graph* graph = figData() && !figData()->Graphs().isEmpty() ? figData()->Graph(0) : nullptr;
        // Without a first trace that holds points, Copy keeps its earlier caption and key as well
        // as its enabled state.
        if (graph && graph->TraceCount() > 0 && !graph->Trace(0)->x.isEmpty()) {
            enableMenuItem(EditCopy());
            // Shift is sampled when the pass runs, so caption and key match the keyboard at that
            // moment and follow a later press only with another pass.
            const bool shift = seams().keyboard().shift();
            EditCopy()->setText(shift ? QStringLiteral("&Copy with Time Stamps") : QStringLiteral("&Copy"));
            setMenuShortcut(EditCopy(), shift ? "Ctrl+Shift+C" : "Ctrl+C");
        }
    } else {
        // The plain view copies its selection; the raster view's hidden text is not offered.
        enableMenuItem(EditCopy(), settings().ViewerMode == 0 && txtData && txtData->textCursor().hasSelection());
        EditCopy()->setText(QStringLiteral("&Copy"));
        setMenuShortcut(EditCopy(), "Ctrl+C");
    }

    // Find
    if (settings().ViewerMode != 2)
        for (QAction* item : {EditFind(), FindFind(), FindFindNext()})
            enableMenuItem(item);

    // Connect; no second connect while one is under way
    ConnectionConnect()->setText(PortOpen ? QStringLiteral("&Disconnect") : QStringLiteral("&Connect"));
    enableMenuItem(ConnectionConnect(), !ConnectPending());
    enableMenuItem(ConnectionOptions());

    // Serial line controls
    const int type = tPort() ? tPort()->ConnectionType() : DataConnection::NULLdevice;
    QAction* const lineItems[] = {ConnectionSendBreak(), ConnectionResetPort(), ConnectionToggleRTS(),
                                  ConnectionToggleDTR(), ConnectionToggleBreak(), sepToggleLineStates()};
    // Without a port the type falls back to NULLdevice, so the whole group is hidden then too, its
    // separator included.
    if (type != DataConnection::Serial) {
        for (QAction* item : lineItems)
            if (item)
                item->setVisible(false);
    } else {
        enableMenuItem(ConnectionSendBreak(), PortOpen);
        enableMenuItem(ConnectionResetPort(), PortOpen);
        // CTS flow control takes the RTS toggle away from the user even on an open port; the DTR
        // setting does the same for the next item.
        enableMenuItem(ConnectionToggleRTS(), PortOpen && !settings().FlowControlCTS);
        enableMenuItem(ConnectionToggleDTR(), PortOpen && !settings().FlowControlDTR);
        enableMenuItem(ConnectionToggleBreak(), PortOpen);
        for (QAction* item : lineItems)
            if (item)
                item->setVisible(true);
    }
    setMenuItemIcon(ConnectionToggleRTS(), LEDStat(0) ? LEDStat(0)->GetPic() : PicturePtr());
    setMenuItemIcon(ConnectionToggleDTR(), LEDStat(2) ? LEDStat(2)->GetPic() : PicturePtr());
    // The closed port is tested first, so a BreakIsSet that is still true after closing shows the
    // disabled picture and not the green one.
    setMenuItemIcon(ConnectionToggleBreak(), !PortOpen ? Resources::_x_LEDdisabled()
                                             : BreakIsSet ? Resources::_x_LEDgreenON()
                                                          : Resources::_x_LEDgreenOFF());

    // Flush
    ConnectionFlushSerialPort()->setText(type == DataConnection::Serial ? QStringLiteral("&Flush Serial Port")
                                                                        : QStringLiteral("&Flush TCP Connection"));
    enableMenuItem(ConnectionFlushSerialPort(), PortOpen);

    // Sending and receiving
    enableMenuItem(ConnectionSendString());
    enableMenuItem(ConnectionSendFiles(), PortOpen);
    const FileTransferState& transfers = fileTransfer()->state();
    enableMenuItem(ConnectionSendAgain(), PortOpen && lastSendFilesExist(transfers.files));
    enableMenuItem(ConnectionReceiveFiles(), PortOpen);
    enableMenuItem(ConnectionReceiveAgain(), PortOpen && !transfers.ReceiveFolderitem.isEmpty() &&
                                                 QFileInfo::exists(transfers.ReceiveFolderitem));

    // File capture
    enableMenuItem(ConnectionCapturetoTextfile());
    // An existing stream means a capture is running or paused, and CaptureEnabled tells which:
    // running offers Stop and Pause, paused offers Stop and Resume. Append is enabled only when
    // there is no stream.
    if (CaptureStream) {
        CapturetoTextfileStart()->setText(QStringLiteral("Resume"));
        enableMenuItem(CapturetoTextfileStop());
        if (CaptureEnabled)
            enableMenuItem(CapturetoTextfilePause());
        else
            enableMenuItem(CapturetoTextfileStart());
    } else {
        CapturetoTextfileStart()->setText(QStringLiteral("Start..."));
        enableMenuItem(CapturetoTextfileStart());
        enableMenuItem(CapturetoTextFileAppend());
    }

    // Macros
    enableMenuItem(MacrosManageMacros());
    if (QAction* macros = MacrosMenu(); macros && macros->menu()) {
        const AppPrefs* app = AppPrefs::current();
        // The flag is false only when preferences exist, Pref_TxMacroUseFkeys is off and
        // Pref_DisableShortCuts is on; missing preferences count as true.
        BuildMacrosMenu(macros->menu(), !app || app->Pref_TxMacroUseFkeys || !app->Pref_DisableShortCuts);
    }

    // View
    ViewPlainText()->setChecked(settings().ViewerMode == 0);
    ViewHex()->setChecked(settings().ViewerMode == 1);
    ViewChart()->setChecked(settings().ViewerMode == 2);
    for (QAction* item : {ViewPlainText(), ViewHex(), ViewChart()})
        enableMenuItem(item);
    // The separator is shown only in the two modes that have an item of their own here: wrapping
    // in mode 0 and zooming in mode 2.
    sepView()->setVisible(settings().ViewerMode == 0 || settings().ViewerMode == 2);
    ViewWrapText()->setVisible(settings().ViewerMode == 0);
    ViewZoomChart()->setVisible(settings().ViewerMode == 2);
    enableMenuItem(ViewWrapText(), settings().ViewerMode == 0);
    if (settings().ViewerMode == 2) {
        const qsizetype traces = figData() && !figData()->Graphs().isEmpty() ? figData()->Graph(0)->TraceCount() : 0;
        enableMenuItem(ViewZoomChart());
        enableMenuItem(ZoomChartZoomAll(), traces > 0);
        enableMenuItem(ZoomChartZoominX(), traces > 0 && settings().ChartXAutoLimits);
        // Zooming out needs a level above 1 and, like zooming in, automatic limits on that axis.
        // The X and Y axes are judged separately.
        enableMenuItem(ZoomChartZoomoutX(), chart().state().GraphZoomLevelX > 1 && settings().ChartXAutoLimits);
        enableMenuItem(ZoomChartZoominY(), traces > 0 && settings().ChartYAutoLimits);
        enableMenuItem(ZoomChartZoomoutY(), chart().state().GraphZoomLevelY > 1 && settings().ChartYAutoLimits);
    }
    ViewWrapText()->setChecked(settings().WrapPlainText);
    ViewScroll()->setChecked(PauseDisplay());
    enableMenuItem(ViewScroll());
    ViewTimeStamps()->setChecked(settings().RXDataTimeStamp);
    enableMenuItem(ViewTimeStamps());
    // Clear Data is offered whenever the window's commands are.
    enableMenuItem(EditClearData());

    // Receive-buffer level: a read-only line, never enabled.
    ViewRXBuffer()->setText(QStringLiteral("Rcv Buffer: %1% full").arg(receiveBufferFillPercent()));

    resolveShortcutClashes();
}

void winTerm::resolveShortcutClashes()
{
    // Two enabled items with one shortcut would make Qt fire neither. Stop and Start share
    // Ctrl+R: while a capture is paused both are offered and Start (Resume) keeps the key.
    // Toggle RTS and Receive Again share Ctrl+Alt+Shift+R: Toggle RTS keeps it while it is
    // offered (a serial port is open), Receive Again otherwise.
    if (menuShortcutsOff())
        return;
    // This is false without a stream as well, so Stop holds Ctrl+R both while a capture runs and
    // while there is none.
    const bool paused = CaptureStream && !CaptureEnabled;
    setMenuShortcut(CapturetoTextfileStop(), paused ? "" : "Ctrl+R");
    // An open serial port without CTS flow control makes this true and Toggle RTS takes the keys.
    // Another connection type hides the item, so Receive Again gets them.
    const bool rtsActs = ConnectionToggleRTS()->isVisible() && ConnectionToggleRTS()->isEnabled();
    setMenuShortcut(ConnectionReceiveAgain(), rtsActs ? "" : "Ctrl+Alt+Shift+R");
    setMenuShortcut(ConnectionToggleRTS(), rtsActs ? "Ctrl+Alt+Shift+R" : "");
}
