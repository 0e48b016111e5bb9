// The window's TerminalControl, and its side of the narrow interfaces the dialogs and parts
// below it use: forwarders onto its own operations and parts.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"
#include "terminal/window/TerminalControlOf.h"

#include "connection/DataConnection.h"
#include "controls/BetterToolBarModule.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/multiModem.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

TerminalControl* controlOf(winTerm* window)
{
    return window;
}

// The lookups live with the window so that the interface's folder includes nothing.
TerminalControl* TerminalControl::of(QObject* window)
{
    return dynamic_cast<TerminalControl*>(window);
}

QList<TerminalControl*> TerminalControl::openTerminals()
{
    QList<TerminalControl*> out;
    if (const WindowRegistry* windows = WindowRegistry::current())
        for (QWidget* w : windows->terminals())
            if (TerminalControl* t = of(w))
                out << t;
    return out;
}

// ---- Window ----

QWidget* winTerm::widget() { return this; }
bool winTerm::closeWindow(bool appQuitting) { return closeTerminal(appQuitting); }
bool winTerm::closing() const { return isClosing; }
QString winTerm::windowName() { return WindowTitle(); }
bool winTerm::scripted() const { return ScriptIsRunning; }
void winTerm::setScripted(bool scripted) { ScriptIsRunning = scripted; }

void winTerm::logError(const QString& title, const QString& message, const QString& detail)
{
    LogError(title, message, detail);
}

bool winTerm::printData() { return DoPrint(false); }
void winTerm::pauseDisplay(bool pause) { DoPauseDisplay(pause); }
void winTerm::refreshViews() { DoRefresh(); }

void winTerm::appearanceChanged()
{
    // The toolbar takes the icons of the new appearance (coloured once for the program), and
    // the buttons that copy another's icon copy it again; a chart takes the new colours
    // without being rebuilt.
    BetterToolBarModule::UpdateToolButtons(ToolBarButtons, settings().ShowToolbarButtonLabels);
    UpdateConnButtons();
    UpdateViewButtons();
    UpdateTimeStampButtons();
    UpdatePauseButtons();
    if (settings().ViewerMode == 2)
        DisplayChart(QByteArray(), true);
}

void winTerm::rebuildMacrosMenu(bool withShortcuts)
{
    if (QAction* macros = MacrosMenu(); macros && macros->menu())
        BuildMacrosMenu(macros->menu(), withShortcuts);
}

// ---- Settings and document ----

QString winTerm::document() const { return Document; }
void winTerm::setDocument(const QString& path) { Document = path; }
bool winTerm::tempDocument() const { return IsATempDocument(Document); }
bool winTerm::settingsChanged() const { return Changed(); }

bool winTerm::loadSettingsFile(const QString& path)
{
    // No file: the default settings of a new window.
    return path.isEmpty() ? LoadSettings(QString(), true) : LoadSettings(path, false);
}

bool winTerm::saveSettingsFile(const QString& name, bool saveAs, bool asDefault)
{
    return SaveSettings(name, saveAs, asDefault);
}

QString winTerm::settingsText(bool excludeWindowPos, bool excludePort)
{
    return RetrieveSettings(excludeWindowPos, excludePort);
}

void winTerm::applySettingsText(const QString& text) { ApplySettings(text); }
bool winTerm::hasParameter(const QString& key) { return ParameterExists(key); }
void winTerm::applyPortOptions() { SetPortOptions(); }

// ---- Connection ----

DataConnection* winTerm::connection() { return tPort(); }
bool winTerm::portOpen() const { return PortOpen; }
bool winTerm::connectPending() const { return ConnectPending(); }
void winTerm::connectPort() { DoConnect(); }
void winTerm::disconnectPort() { DoDisconnect(); }

void winTerm::stopPolling()
{
    if (QTimer* timer = ConnectionTimer())
        timer->stop();
}

void winTerm::stopConnection()
{
    if (DataConnection* c = tPort())
        c->Close();
    PortOpen = false;
}

int winTerm::lastSerialError() const { return LastSerialConnectionError; }
void winTerm::flushPort() { DoFlush(); }
void winTerm::resetPort() { DoReset(); }
void winTerm::sendTimedBreak(double seconds) { SendBreak(seconds); }

void winTerm::setBreak(bool on)
{
    if (on)
        DoSetBreak();
    else
        DoClearBreak();
}

bool winTerm::breakSet() const { return BreakIsSet; }

bool winTerm::lineState(Line line)
{
    switch (line) {
    case Line::DTR: return GetDTR();
    case Line::RTS: return GetRTS();
    case Line::CTS: return GetCTS();
    case Line::DSR: return GetDSR();
    case Line::DCD: return GetDCD();
    case Line::RI: return GetRI();
    }
    return false;
}

void winTerm::setLineState(Line line, bool on)
{
    if (line == Line::DTR)
        SetDTR(on);
    else if (line == Line::RTS)
        SetRTS(on);
}

// ---- Data ----

void winTerm::sendData(const QByteArray& data) { Send(data, true, true, false, false); }
QByteArray winTerm::enterKeyBytes(const QByteArray& text) { return EmulateEnterKey(text); }
qint64 winTerm::bytesLeftToSend() const { return transmitState().BytesLeftToSend; }
void winTerm::readReceived() { m_receive->intake(); }
void winTerm::injectReceived(const QByteArray& data) { m_receive->receive(data); }
CircularStringBuffer* winTerm::receiveBuffer() { return m_receive->buffer(); }
void winTerm::clearData() { DoClear(); }
void winTerm::appendViewText(const QByteArray& text) { AppendTextData(text); }

void winTerm::clearViews()
{
    // A view not made yet draws from the buffer when it is first shown.
    DisplayPlain(QByteArray());
    if (m_listData)
        DisplayHex(QByteArray());
    if (m_figData)
        DisplayChart(QByteArray(), false);
    if (m_cvData)
        DisplayRaster(QByteArray());
}

void winTerm::setDisplayOn(bool on) { DisplayON = on; }

// ---- Capture and files ----

bool winTerm::startCapture(const QString& file, bool append) { return m_capture->start(file, append); }
void winTerm::stopCapture() { m_capture->stop(); }
void winTerm::pauseCapture() { m_capture->pause(); }
void winTerm::resumeCapture() { m_capture->resume(); }
void winTerm::setSentFiles(const QStringList& paths) { fileTransfer()->state().files = paths; }
void winTerm::sendTextFile(const QString& file) { SendTextFile(file); }
bool winTerm::transferRunning() const { return FileXferRunning(); }
void winTerm::sendFiles(const QStringList& paths, int mode) { SendFiles(paths, mode); }
void winTerm::setReceiveTarget(const QString& target) { fileTransfer()->state().ReceiveFolderitem = target; }
void winTerm::receiveFiles(const QString& target, int mode) { ReceiveFiles(target, mode); }
qint64 winTerm::transferStatus() const { return m_fileTransfer ? m_fileTransfer->status() : 0; }

// ---- the narrow interfaces ----

// The window's side of the narrow interfaces the dialogs and parts below it use: each
// forwards to the window's own method or field.
void winTerm::setChanged(bool changed)
{
    Changed(changed);
}

void winTerm::showOverTerminal(QWidget* dialog, bool modal)
{
    ShowLocalModalWindow(dialog, modal);
}

void winTerm::hideInvisibleCanvas()
{
    HideInvisibleCanvas();
}

void winTerm::refreshView()
{
    DoRefresh();
}

void winTerm::zoomChart(int step, bool restoreAutoLimits)
{
    ZoomGraph(step, restoreAutoLimits);
}

void winTerm::findText(const QString& text)
{
    SearchString = text;
    FindPos = 0;
    DoFind();
}

void winTerm::findInFormat(const QString& text, int format)
{
    SearchString = text;
    FindPos = 0;
    SearchFormat = format;
    DoFind();
}

void winTerm::updateMacroButton()
{
    UpdateMacroButton();
}

QByteArray winTerm::withEnterKeys(const QByteArray& text)
{
    return EmulateEnterKey(text);
}

void winTerm::send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    Send(data, localEchoAllowed, startNow, suppressProgress, raw);
}

TransmitThread* winTerm::transmitThread()
{
    return txThread();
}

DataConnection* winTerm::dataConnection()
{
    return tPort();
}

void winTerm::runMacro(const QByteArray& macro, const QString& label)
{
    DoTxMacro(macro, label);
}

void winTerm::abortMacro()
{
    AbortMacro();
}

QList<QPointer<QWidget>>& winTerm::sendStringWindows()
{
    return transmitState().SendStringWindows;
}

QPointer<QWidget>& winTerm::sendProgressWindow()
{
    return transmitState().mWinSendProgress;
}
