// The window's TerminalControl, and its side of the narrow interfaces the dialogs and parts
// below it use: each override a call into a part or the window's own act.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitQueue.h"

#include "terminal/transmit/TransmitState.h"

#include "connection/DataConnection.h"
#include "controls/BetterToolBarModule.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/multiModem.h"
#include "platform/CoopTask.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/DisplayTextQueue.h"
#include "terminal/receive/DisplayTurns.h"
#include "terminal/receive/ReceivePipeline.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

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
bool winTerm::closing() const { return isClosing; }
QString winTerm::windowName() { return m_document->windowName(); }
bool winTerm::scripted() const { return ScriptIsRunning; }
void winTerm::setScripted(bool scripted) { ScriptIsRunning = scripted; }

void winTerm::logError(const QString& title, const QString& message, const QString& detail)
{
    m_document->logError(title, message, detail);
}

bool winTerm::printData() { return m_output->print(false); }
void winTerm::pauseDisplay(bool pause)
{
    finishResize();
    m_views->doPauseDisplay(pause);
}
void winTerm::refreshViews() { m_views->refresh(); }

void winTerm::appearanceChanged()
{
    // The toolbar takes the icons of the new appearance (coloured once for the program), and
    // the buttons that copy another's icon copy it again; a chart takes the new colours
    // without being rebuilt.
    BetterToolBarModule::UpdateToolButtons(m_commands->toolBarButtons, settings().ShowToolbarButtonLabels);
    m_commands->updateConnButtons();
    m_commands->updateViewButtons();
    m_commands->updateTimeStampButtons();
    m_commands->updatePauseButtons();
    if (settings().ViewerMode == 2 && !chart().drawFromBuffer(true))
        m_receive->displayLater();
}

void winTerm::rebuildMacrosMenu(bool withShortcuts)
{
    if (QAction* macros = menuItem("MacrosMenu"); macros && macros->menu())
        buildMacrosMenu(macros->menu(), withShortcuts);
}

// ---- Settings and document ----

QString winTerm::document() const { return m_document->Document; }
void winTerm::setDocument(const QString& path) { m_document->Document = path; }
bool winTerm::tempDocument() const { return SettingsDocument::IsATempDocument(m_document->Document); }
bool winTerm::settingsChanged() const { return m_changed; }

bool winTerm::loadSettingsFile(const QString& path)
{
    // No file: the default settings of a new window.
    return path.isEmpty() ? m_document->LoadSettings(QString(), true) : m_document->LoadSettings(path, false);
}

bool winTerm::saveSettingsFile(const QString& name, bool saveAs, bool asDefault)
{
    return m_document->saveSettings(name, saveAs, asDefault);
}

bool winTerm::saveSettingsTo(const QString& path)
{
    return m_document->saveSettingsTo(path);
}

QString winTerm::settingsText(bool excludeWindowPos, bool excludePort)
{
    return m_document->RetrieveSettings(excludeWindowPos, excludePort);
}

void winTerm::applySettingsText(const QString& text) { m_document->ApplySettings(text); }
bool winTerm::hasParameter(const QString& key) { return m_document->ParameterExists(key); }
void winTerm::applyPortOptions() { m_connection->setPortOptions(); }

// ---- Connection ----

DataConnection* winTerm::connection() { return m_tPort; }
bool winTerm::portOpen() const { return m_connection->PortOpen; }
bool winTerm::connectPending() const { return m_connection->connectPending(); }
void winTerm::connectPort() { m_connection->connect(); }
// Every disconnect asked for (the menus, the toolbar, the quick menu, a script): a reconnect
// still to come is cancelled first.
void winTerm::disconnectPort()
{
    m_connection->cancelReconnect();
    m_connection->disconnect(false);
}

void winTerm::stopPolling()
{
    if (QTimer* timer = m_ConnectionTimer)
        timer->stop();
}

void winTerm::stopConnection()
{
    if (DataConnection* c = m_tPort)
        c->Close();
    m_connection->PortOpen = false;
}

int winTerm::lastSerialError() const { return m_connection->LastSerialConnectionError; }
void winTerm::flushPort()
{
    if (m_tPort)
        m_tPort->Flush();
}
void winTerm::resetPort()
{
    if (m_tPort)
        m_tPort->Reset();
}
void winTerm::sendTimedBreak(double seconds) { m_transmitQueue->sendBreak(seconds); }

void winTerm::setBreak(bool on)
{
    if (on)
        m_transmitQueue->setBreak();
    else
        m_transmitQueue->clearBreak();
}

bool winTerm::breakSet() const { return m_connection->BreakIsSet; }

bool winTerm::lineState(Line line)
{
    switch (line) {
    case Line::DTR: return m_indicators->dtr();
    case Line::RTS: return m_indicators->rts();
    case Line::CTS: return m_indicators->cts();
    case Line::DSR: return m_indicators->dsr();
    case Line::DCD: return m_indicators->dcd();
    case Line::RI: return m_indicators->ri();
    }
    return false;
}

void winTerm::setLineState(Line line, bool on)
{
    if (line == Line::DTR)
        m_indicators->setDTR(on);
    else if (line == Line::RTS)
        m_indicators->setRTS(on);
}

// ---- Data ----

bool winTerm::sendData(const QByteArray& data)
{
    const bool canSend = m_transmitQueue->lineCanSend();
    m_transmitQueue->submit(data, true, true, false, false);
    return canSend;
}
QByteArray winTerm::enterKeyBytes(const QByteArray& text) { return m_keyboard->enterKey(text, seams().keyboard().shift(), seams().keyboard().alt()); }
qint64 winTerm::bytesLeftToSend() const { return m_transmitQueue->state().BytesLeftToSend; }
void winTerm::readReceived() { m_receive->intake(); }
void winTerm::injectReceived(const QByteArray& data) { m_receive->receive(data); }

QCoro::Task<> winTerm::receiveInTurn(QByteArray data)
{
    // Nothing of the window is used after the first wait: it may be gone by then.
    const QPointer<ReceivePipeline> pipeline = m_receive.get();
    const qint64 end = pipeline->handIn(data);
    while (pipeline && pipeline->takenThrough() < end)
        co_await coopWaitForSignal(pipeline.data(), &ReceivePipeline::piecesTaken, -1);
}
CircularStringBuffer* winTerm::receiveBuffer() { return m_receive->buffer(); }
void winTerm::clearData() { m_views->clear(); }
void winTerm::appendViewText(const QByteArray& text) { m_views->appendTextData(text); }

QCoro::Task<> winTerm::showTextInTurn(QByteArray text)
{
    if (!m_scriptTexts) {
        m_scriptTexts = new DisplayTextQueue(
            [this](const QByteArray& slice) {
                if (m_settings.ViewerMode != 0)
                    return;  // only the plain view takes text
                appendViewText(slice);
                if (m_settings.UseKeywordFormatting)
                    appendViewText(QByteArray());
            },
            DisplayTurns::shared(), this);
    }
    // Nothing of the window is used after the first wait: it may be gone by then.
    const QPointer<DisplayTextQueue> queue = m_scriptTexts;
    const qint64 end = queue->handIn(std::move(text));
    while (queue && queue->drawnThrough() < end)
        co_await coopWaitForSignal(queue.data(), &DisplayTextQueue::drawn, -1);
}

void winTerm::clearViews()
{
    // The views made are emptied, the buffer kept: the next draw from it fills them again. A
    // view not made yet draws from the buffer when it is first shown.
    m_views->emptyPlain();
    if (m_listData)
        m_views->emptyHex();
    if (m_figData)
        chart().drawEmpty();
    m_views->emptyRaster();
}

void winTerm::setDisplayOn(bool on) { m_views->DisplayON = on; }

// ---- Capture and files ----

bool winTerm::startCapture(const QString& file, bool append) { return m_capture->start(file, append); }
void winTerm::stopCapture() { m_capture->stop(); }
void winTerm::pauseCapture() { m_capture->pause(); }
void winTerm::resumeCapture() { m_capture->resume(); }
void winTerm::setSentFiles(const QStringList& paths) { fileTransfer()->state().files = paths; }
QCoro::Task<bool> winTerm::sendTextFile(const QString& file) { return m_transmitQueue->sendTextFile(file); }
bool winTerm::transferRunning() const { return m_fileTransfer && m_fileTransfer->running(); }
void winTerm::sendFiles(const QStringList& paths, int mode) { fileTransfer()->sendFiles(paths, mode); }
void winTerm::setReceiveTarget(const QString& target) { fileTransfer()->state().ReceiveFolderitem = target; }
void winTerm::receiveFiles(const QString& target, int mode) { fileTransfer()->receiveFiles(target, mode); }
qint64 winTerm::transferStatus() const { return m_fileTransfer ? m_fileTransfer->status() : 0; }

// ---- the narrow interfaces ----

// The window's side of the narrow interfaces the dialogs and parts below it use.

void winTerm::zoomChart(int step, bool restoreAutoLimits)
{
    chart().zoom(step, restoreAutoLimits);
}

QString& winTerm::customPortName() { return m_connection->CustomPortName; }
QString& winTerm::customCaptureName() { return m_capture->file().CustomCaptureName; }
QString winTerm::searchText() { return m_views->SearchString; }
int winTerm::searchFormat() { return m_views->SearchFormat; }

void winTerm::findText(const QString& text)
{
    m_views->SearchString = text;
    m_views->FindPos = 0;
    m_views->find();
}

void winTerm::findInFormat(const QString& text, int format)
{
    m_views->SearchString = text;
    m_views->FindPos = 0;
    m_views->SearchFormat = format;
    m_views->find();
}

void winTerm::updateMacroButton()
{
    m_commands->updateMacroButton();
}

void winTerm::send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    m_transmitQueue->submit(data, localEchoAllowed, startNow, suppressProgress, raw);
}

TransmitThread* winTerm::transmitThread()
{
    return m_txThread;
}

void winTerm::runMacro(const QByteArray& macro, const QString& label)
{
    m_macroRunner->start(macro, label);
}

void winTerm::abortMacro()
{
    m_macroRunner->abort();
}

QList<QPointer<QWidget>>& winTerm::sendStringWindows()
{
    return m_transmitQueue->state().SendStringWindows;
}

QPointer<QWidget>& winTerm::sendProgressWindow()
{
    return m_transmitQueue->state().mWinSendProgress;
}
