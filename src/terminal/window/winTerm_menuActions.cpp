// The 42 menu commands of the terminal window. Each runs the window's command for its
// item and answers true, except Select All outside the hex view, which leaves the
// command unhandled.
#include "terminal/window/winTerm.h"

#include "terminal/chartview/TerminalChart.h"
#include "terminal/transmit/TransmitState.h"

#include "controls/NewEditField.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "terminal/receive/CircularStringBuffer.h"

#include <QTableWidget>

namespace {
// A caption compared as the person reads it, without its mnemonic marker.
bool captionIs(const QAction* item, const char* caption)
{
    // The text is copied first, because remove works in place and the menu item must keep its
    // marker. "&Start..." thus equals "Start...", and a null item matches nothing.
    return item && QString(item->text()).remove(QLatin1Char('&')) == QLatin1String(caption);
}
}  // namespace

// Turns menu choices into calls on the window. Commands that depend on the connection, the view or
// the capture test that state first, and mostly still answer true when there is nothing to do.
// Start/resume and connect/disconnect share one item each and are told apart by its caption, which
// Event_EnableMenuItems must refresh beforehand. The three Open methods at the end get their
// dialogs from replaceable create functions, which may be unset.
bool winTerm::_FileCloseWindow_Action()
{
    close();
    return true;
}

bool winTerm::_ConnectionSendString_Action()
{
    OpenSendString();
    return true;
}

bool winTerm::_ConnectionOptions_Action()
{
    DoOptions(false);
    return true;
}

bool winTerm::_FileSave_Action()
{
    DoSave();
    return true;
}

bool winTerm::_FileSaveAs_Action()
{
    SaveSettings(windowTitle(), true, false);
    return true;
}

bool winTerm::_ConnectionSendFiles_Action()
{
    DoSendFiles(false);
    return true;
}

bool winTerm::_CapturetoTextfilePause_Action()
{
    PauseCapture();
    return true;
}

bool winTerm::_CapturetoTextfileStart_Action()
{
    // The caption follows the capture state; bring it up to date for a shortcut that
    // arrives without the menu having been shown.
    Event_EnableMenuItems();
    // Any caption other than "Start..." leads to ResumeCapture, so a change to the menu text must
    // be made here too.
    if (captionIs(CapturetoTextfileStart(), "Start..."))
        DoStartCapture();
    else
        ResumeCapture();
    return true;
}

bool winTerm::_CapturetoTextfileStop_Action()
{
    StopCapture();
    return true;
}

bool winTerm::_EditPaste_Action()
{
    PasteText();
    return true;
}

bool winTerm::_EditClearData_Action()
{
    // Clearing also switches DisplayON back on, before the data is cleared.
    DisplayON = true;
    DoClear();
    return true;
}

bool winTerm::_ViewScroll_Action()
{
    // Passes the opposite of the present state, so the same item pauses and resumes.
    DoPauseDisplay(!PauseDisplay());
    return true;
}

bool winTerm::_ConnectionSendBreak_Action()
{
    SendBreak(0);
    return true;
}

bool winTerm::_FileSaveAsDefault_Action()
{
    SaveSettings(QString(), false, true);
    return true;
}

bool winTerm::_ConnectionConnect_Action()
{
    // The caption chooses between connecting and disconnecting, so it is refreshed first; a stale
    // "Connect" would start a connection where the user wanted to end one.
    Event_EnableMenuItems();
    if (captionIs(ConnectionConnect(), "Connect"))
        DoConnect();
    else
        DoDisconnect();
    return true;
}

bool winTerm::_ConnectionFlushSerialPort_Action()
{
    DoFlush();
    return true;
}

bool winTerm::_ConnectionResetPort_Action()
{
    DoReset();
    return true;
}

bool winTerm::_ViewWrapText_Action()
{
    settings().WrapPlainText = !settings().WrapPlainText;
    if (settings().ViewerMode == 0) {
        // Mode 0 is selected again although it is already active, so that the switch takes the new
        // wrap setting into account, and then refreshed. Mode 3 needs only the refresh; in other
        // modes just the setting changes.
        SwitchViewerMode(0);
        DoRefresh();
    } else if (settings().ViewerMode == 3) {
        DoRefresh();
    }
    return true;
}

bool winTerm::_FilePrint_Action()
{
    DoPrint(true);
    return true;
}

bool winTerm::_FilePageSetup_Action()
{
    DoPageSetup();
    return true;
}

bool winTerm::_ConnectionToggleDTR_Action()
{
    // The new state is the opposite of the one read now. With the port closed nothing is switched,
    // yet the command counts as handled.
    if (PortOpen)
        SetDTR(!GetDTR());
    return true;
}

bool winTerm::_ConnectionToggleRTS_Action()
{
    if (PortOpen)
        SetRTS(!GetRTS());
    return true;
}

bool winTerm::_ViewTimeStamps_Action()
{
    settings().RXDataTimeStamp = !settings().RXDataTimeStamp;
    Changed(true);
    return true;
}

bool winTerm::_MacrosManageMacros_Action()
{
    OpenMacroManager();
    return true;
}

bool winTerm::_FindFind_Action()
{
    OpenFindDialog();
    return true;
}

bool winTerm::_FindFindNext_Action()
{
    // Mode 0 needs text in the view and mode 1 needs rows, and both need a search string. Other
    // modes are not checked and go on to DoFind.
    bool searchable = true;
    if (settings().ViewerMode == 0)
        searchable = txtData && !txtData->toPlainText().isEmpty() && !SearchString.isEmpty();
    else if (settings().ViewerMode == 1)
        searchable = listData()->rowCount() > 0 && !SearchString.isEmpty();
    if (searchable) {
        // Moves past the present position so that DoFind does not find the same place again; a new
        // search from findText starts at 0 instead.
        ++FindPos;
        DoFind();
    } else {
        seams().desktop().beep();
    }
    return true;
}

bool winTerm::_ConnectionToggleBreak_Action()
{
    if (PortOpen)
        DoToggleBreak();
    return true;
}

bool winTerm::_ZoomChartZoomAll_Action()
{
    // The second argument asks for the automatic limits to be restored. The refresh then redraws
    // the chart, as it does after the four single-axis zoom commands below.
    ZoomGraph(-1, true);
    DoRefresh();
    return true;
}

bool winTerm::_ZoomChartZoomInY_Action()
{
    chart().zoomY(true);
    DoRefresh();
    return true;
}

bool winTerm::_ZoomChartZoominX_Action()
{
    chart().zoomX(true);
    DoRefresh();
    return true;
}

bool winTerm::_ZoomChartZoomoutX_Action()
{
    chart().zoomX(false);
    DoRefresh();
    return true;
}

bool winTerm::_ZoomChartZoomoutY_Action()
{
    chart().zoomY(false);
    DoRefresh();
    return true;
}

bool winTerm::_ViewPlainText_Action()
{
    SwitchViewerMode(0);
    return true;
}

bool winTerm::_ViewHex_Action()
{
    SwitchViewerMode(1);
    return true;
}

bool winTerm::_ViewChart_Action()
{
    SwitchViewerMode(2);
    return true;
}

bool winTerm::_EditCopy_Action()
{
    DoCopy();
    return true;
}

bool winTerm::_EditSelectAll_Action()
{
    if (settings().ViewerMode != 1)
        return false;
    // The pair holds the first and last byte index: 100 bytes give 0 and 99, while an empty or
    // missing buffer gives 0 and -1.
    HexCharClicked = {0, int(RXBuffer ? RXBuffer->length() : 0) - 1};
    listData()->viewport()->update();
    return true;
}

bool winTerm::_FileOpenSettingsLocation_Action()
{
    // A window without a settings file has no folder to show, so the command does nothing but
    // still counts as handled.
    if (!Document.isEmpty())
        seams().desktop().revealInFolder(Document);
    return true;
}

bool winTerm::_CapturetoTextFileAppend_Action()
{
    DoAppendCapture();
    return true;
}

bool winTerm::_ConnectionReceiveFiles_Action()
{
    DoReceiveFiles(false);
    return true;
}

bool winTerm::_ConnectionSendAgain_Action()
{
    // The flag is what sets this command apart from plain Send Files, which passes false; the
    // receive commands differ in the same way.
    DoSendFiles(true);
    return true;
}

bool winTerm::_ConnectionReceiveAgain_Action()
{
    DoReceiveFiles(true);
    return true;
}

void winTerm::OpenSendString()
{
    // The send-string window registers itself in the transmit state's SendStringWindows when it is created.
    if (!createSendString)
        return;
    // The create function may also return null, in which case nothing is shown. Unlike the other
    // two dialogs, this window is shown directly rather than through ShowLocalModalWindow.
    if (QWidget* w = createSendString(this)) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void winTerm::OpenMacroManager()
{
    if (createMacroManager)
        if (QWidget* dialog = createMacroManager(this))
            ShowLocalModalWindow(dialog, false);
}

void winTerm::OpenFindDialog()
{
    // Only the plain text and hex views can be searched by dialog. The create function is tested
    // here too, as calling an empty one would fail.
    if ((settings().ViewerMode != 0 && settings().ViewerMode != 1) || !createFindDialog)
        return;
    // The second argument tells the dialog whether it will search the hex view. It is shown as
    // modal, while the macro manager is not.
    if (QWidget* dialog = createFindDialog(this, settings().ViewerMode == 1))
        ShowLocalModalWindow(dialog, true);
}
