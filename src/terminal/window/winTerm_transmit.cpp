// The terminal window's side of the send path and of forwarding. The parts own the work:
// TransmitQueue (queue, the transmit task's run, echo, text files, breaks), MacroRunner
// (the macro task, terminal/transmit/), TerminalKeyboard (keys, line mode and its history,
// paste and drops) and TerminalForwarding (terminal/receive/). The window gives them what
// they need through the host adapters here; its transmit methods that other modules and
// its controls call forward to them.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ProgressWheel.h"
#include "controls/Resources.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/receive/TerminalForwarding.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/transmit/AutoMacros.h"
#include "terminal/transmit/InputLine.h"
#include "terminal/transmit/KeyInput.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/MacrosMenu.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/Globals.h"
#include "ui/NotificationsGlobals.h"
#include "ui/WindowRegistry.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>

namespace {

class WinTermTransmitHost : public TransmitHost {
public:
    explicit WinTermTransmitHost(winTerm& w) : m_w(w) {}
    const TransmitSettings& transmitSettings() const override { return m_w.settings(); }
    const KeyboardSettings& keyboardSettings() const override { return m_w.settings(); }
    const CaptureSettings& captureSettings() const override { return m_w.settings(); }
    const ConnectionSettings& connectionSettings() const override { return m_w.settings(); }
    DataConnection* connection() const override { return m_w.tPort(); }
    TransmitThread* sender() const override { return m_w.txThread(); }
    bool portOpen() const override { return m_w.PortOpen; }
    bool flowHalted() const override { return m_w.TxFlowHaltedCTS || m_w.TxFlowHaltedXOFF; }
    bool& breakIsSet() override { return m_w.BreakIsSet; }
    int& txLedCode() override { return m_w.connectionPart()->mLEDTX; }
    quint64& sentCount() override { return m_w.ByteCountTX; }
    double symbolTimeUs() override { return m_w.SymbolTime(); }
    void showTxActivity() override
    {
        if (LED* led = m_w.LEDTX())
            led->Update(0, false);
    }
    void capture(const QByteArray& data, const QString& label, bool atOnce) override { m_w.capture().write(data, label, atOnce); }
    void resumeDisplayForSend() override
    {
        if (m_w.settings().UnpauseOnSend && m_w.PauseDisplay())
            m_w.DoPauseDisplay(false);
    }
    void forwardSent(const QByteArray& data) override { m_w.forwarding().forward(data, QStringLiteral("T")); }
    void reportSendFileError(const QString& explanation) override
    {
        AppServices* app = AppServices::current();
        if (!m_w.ScriptIsRunning && app)
            app->ErrorMessage(QStringLiteral("Send Text File (%1)").arg(m_w.WindowTitle()), QStringLiteral("An Error occured."),
                              explanation, nullptr, false, 3);
    }
    void rememberSendFolder(const QString& folder) override
    {
        if (AppPrefs* app = AppPrefs::current())
            app->LastSendTextFolder = folder;
    }
    bool deviceWentAway() override
    {
        DataConnection* port = m_w.tPort();
        if (port && port->ConnectionType() == DataConnection::Serial && m_w.LastSerialConnectionError == 22) {
            m_w.ProcessError();
            return true;
        }
        return false;
    }
    QWidget* openProgressWindow(std::shared_ptr<SendProgress> progress) override
    {
        if (!createSendProgressWindow)
            return nullptr;
        QWidget* window = createSendProgressWindow(&m_w, std::move(progress));
        if (window)
            m_w.ShowLocalModalWindow(window, false);
        return window;
    }
    void fileSent(const QString& file) override
    {
        AppPrefs* app = AppPrefs::current();
        if (app && app->Pref_AllowNotifications) {
            NotificationsGlobals::SendNotification(QStringLiteral("File transmission complete"), QStringLiteral("Quillmar"),
                                                   QFileInfo(file).fileName(), 0, 5000, 1);
        } else if (SoundPtr sound = Resources::_x_SendTextDone()) {
            sound->play();
        }
    }

private:
    winTerm& m_w;
};

class WinTermMacroHost : public MacroHost {
public:
    explicit WinTermMacroHost(winTerm& w) : m_w(w) {}
    TransmitThread* macroThread() const override { return m_w.txMacroThread(); }
    TransmitThread* sender() const override { return m_w.txThread(); }
    bool portOpen() const override { return m_w.PortOpen; }
    double symbolTimeUs() override { return m_w.SymbolTime(); }
    void setRTS(bool on) override { m_w.SetRTS(on); }
    void setDTR(bool on) override { m_w.SetDTR(on); }
    void macroStateChanged() override { m_w.UpdateMacroButton(); }

private:
    winTerm& m_w;
};

class WinTermKeyboardHost : public KeyboardHost {
public:
    explicit WinTermKeyboardHost(winTerm& w) : m_w(w) {}
    const KeyboardSettings& keyboardSettings() const override { return m_w.settings(); }
    const ViewSettings& viewSettings() const override { return m_w.settings(); }
    QStringList& history() override { return m_w.settings().TXHistory; }
    void historyChanged() override { m_w.Changed(true); }
    void historyCleared() override
    {
        if (NewBevelButton* button = m_w.btnHistory(); button && button->Menu())
            button->Menu()->clear();
    }
    bool scrollKeysOn() const override
    {
        const AppPrefs* app = AppPrefs::current();
        return app && app->Pref_UseScrollKeys;
    }
    bool scrollView(int code) override
    {
        if (code == KeyCode::PageUp || code == KeyCode::PageDown)
            return false;
        const bool home = code == KeyCode::Home;
        if (m_w.settings().ViewerMode == 0 && m_w.txtData) {
            if (home) {
                m_w.DoHomeDisplay();
            } else {
                m_w.ScrollTextArea();
                QTextCursor c = m_w.txtData->textCursor();
                c.movePosition(QTextCursor::End);
                m_w.txtData->setTextCursor(c);
            }
        } else if (m_w.settings().ViewerMode == 1) {
            QTableWidget* list = m_w.listData();
            if (home)
                list->scrollToTop();
            else
                list->scrollToBottom();
        }
        return true;
    }
    bool cannotSend() const override
    {
        DataConnection* port = m_w.tPort();
        return !m_w.PortOpen || (port && port->ConnectionType() == DataConnection::TCP && port->TCPisListening());
    }
    bool macroRunning() const override { return m_w.txMacroThread() && m_w.txMacroThread()->isRunning(); }
    bool flowHalted() const override { return m_w.TxFlowHaltedCTS || m_w.TxFlowHaltedXOFF; }
    void beep() override { seams().desktop().beep(); }
    QString lineText() const override { return m_w.txtLine()->text(); }
    void setLineText(const QString& text) override
    {
        QLineEdit* field = m_w.txtLine();
        field->setText(text);
        field->end(false);
    }
    void clearLine() override { m_w.txtLine()->clear(); }
    void focusLine() override { m_w.txtLine()->setFocus(); }
    void typeIntoLine(const QKeyEvent& e) override
    {
        QLineEdit* line = m_w.txtLine();
        line->end(false);
        QKeyEvent copy(e.type(), e.key(), e.modifiers(), e.text(), e.isAutoRepeat(), ushort(e.count()));
        QCoreApplication::sendEvent(line, &copy);
    }
    bool portOpen() const override { return m_w.PortOpen; }
    void message(const QString& text) override { Globals::MsgBoxNew(text); }
    void sendDroppedFile(const QString& file) override
    {
        m_w.setSentFiles({file});
        m_w.settings().FileXferMode = 0;
        m_w.SendTextFile(file);
    }

private:
    winTerm& m_w;
};

class WinTermForwardHost : public ForwardHost {
public:
    explicit WinTermForwardHost(winTerm& w) : m_w(w) {}
    const ForwardSettings& forwardSettings() const override { return m_w.settings(); }
    QString title() const override { return m_w.WindowTitle(); }
    bool portOpen() const override { return m_w.PortOpen; }
    bool connectPending() const override { return m_w.ConnectPending(); }
    void connectQuietly() override
    {
        QPointer<winTerm> w(&m_w);
        const bool wasScripted = m_w.ScriptIsRunning;
        m_w.ScriptIsRunning = true;
        m_w.DoConnect();  // may run the event loop while it connects
        if (w)
            w->ScriptIsRunning = wasScripted;
    }
    void receive(const QByteArray& data) override { m_w.receivePipeline().receive(data); }
    void send(const QByteArray& data) override { m_w.Send(data, true, false, false, false); }
    void logError(const QString& title, const QString& message, const QString& explanation) override
    {
        m_w.LogError(title, message, explanation);
    }
    QString lastConnectionError() const override { return m_w.LastConnectionErrorMessage; }
    QList<TerminalForwarding*> terminals() const override
    {
        QList<TerminalForwarding*> parts;
        for (winTerm* w : WindowRegistry::openTerminals<winTerm>())
            parts << &w->forwarding();
        return parts;
    }

private:
    winTerm& m_w;
};

}  // namespace

TransmitQueue* winTerm::transmitQueue()
{
    if (!m_transmitQueue) {
        m_transmitQueue = new TransmitQueue(std::make_unique<WinTermTransmitHost>(*this), *m_receive, this);
        m_receive->setLoopback(m_transmitQueue);
        m_receive->addLineClaim(m_transmitQueue);  // while it awaits a remote echo
        m_macroRunner = new MacroRunner(std::make_unique<WinTermMacroHost>(*this), *m_transmitQueue, this);
        m_transmitQueue->setMacroRunner(m_macroRunner);
    }
    return m_transmitQueue;
}

MacroRunner* winTerm::macroRunner()
{
    transmitQueue();
    return m_macroRunner;
}

TransmitState& winTerm::transmitState()
{
    return transmitQueue()->state();
}

const TransmitState& winTerm::transmitState() const
{
    return m_transmitQueue->state();  // made by the constructor
}

void winTerm::Send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    transmitQueue()->submit(data, localEchoAllowed, startNow, suppressProgress, raw);
}

void winTerm::SendTextFile(const QString& file)
{
    transmitQueue()->sendTextFile(file);
}

void winTerm::StartTXthread()
{
    transmitQueue()->start();
}

void winTerm::KillTXthread()
{
    transmitQueue()->kill();
    if (ProgressWheel* wheel = wheelStatus()) {
        wheel->setVisible(false);
        wheel->repaint();
    }
}

void winTerm::DoTxMacro(const QByteArray& macro, const QString& label)
{
    macroRunner()->start(macro, label);
}

void winTerm::AbortMacro()
{
    macroRunner()->abort();
}

TerminalKeyboard& winTerm::keyboard()
{
    if (!m_keyboard)
        m_keyboard = std::make_unique<TerminalKeyboard>(std::make_unique<WinTermKeyboardHost>(*this), *transmitQueue());
    return *m_keyboard;
}

std::unique_ptr<TerminalForwarding> winTerm::makeForwarding(winTerm& w)
{
    return std::make_unique<TerminalForwarding>(std::make_unique<WinTermForwardHost>(w), nullptr);
}

// ---- Keys, line mode and its history ----

bool winTerm::KeyPressed(QKeyEvent* e)
{
    return keyboard().dataViewKeyEvent(*e);
}

QByteArray winTerm::EmulateEnterKey(const QByteArray& text)
{
    return keyboard().enterKey(text, seams().keyboard().shift(), seams().keyboard().alt());
}

bool winTerm::LineModeKeyPressed(QKeyEvent* e)
{
    return keyboard().lineKey(keyPressOf(*e));
}




void winTerm::ResetTXHistory()
{
    keyboard().resetHistory();
}



// ---- Paste and drops ----

void winTerm::PasteText()
{
    keyboard().paste(QGuiApplication::clipboard()->mimeData());
}

void winTerm::ProcessFileDrop(const QMimeData* item)
{
    keyboard().drop(item);
}

// ---- Macros ----

void winTerm::DoTxMacroFromStr(const QString& record)
{
    macroRunner()->startRecord(record);
}

void winTerm::BuildMacrosMenu(QMenu* menu, bool withShortcuts)
{
    fillMacrosMenu(menu, {settings().TxMacros, this, txMacroThread() && txMacroThread()->isRunning(), PortOpen},
                   withShortcuts);
}

// ---- Breaks, flush, reset and the line ----

void winTerm::DoSetBreak()
{
    transmitQueue()->setBreak();
}

void winTerm::DoClearBreak()
{
    transmitQueue()->clearBreak();
}

void winTerm::SendBreak(double seconds)
{
    transmitQueue()->sendBreak(seconds);
}

void winTerm::DoToggleBreak()
{
    transmitQueue()->toggleBreak();
}

void winTerm::DoFlush()
{
    if (DataConnection* port = tPort())
        port->Flush();
}

void winTerm::DoReset()
{
    if (DataConnection* port = tPort())
        port->Reset();
}

void winTerm::DoXonXoff(const QByteArray& received)
{
    if (settings().FlowControlXON)
        applyXonXoff(scanXonXoff(received));
}

double winTerm::SymbolTime()
{
    const int dataBits = SettingConverters::DataBits.toText(settings().DataBits).toInt();
    const int stopBits = int(SettingConverters::StopBits.toText(settings().StopBits).toDouble());
    const bool parity = SettingConverters::Parity.toText(settings().Parity) != QLatin1String("N");
    const int baud = int(m_document->baudRateText(settings().BaudRate).toDouble());
    const int type = tPort() ? tPort()->ConnectionType() : DataConnection::NULLdevice;
    return symbolTimeUs(dataBits, parity, stopBits, baud, type);
}
