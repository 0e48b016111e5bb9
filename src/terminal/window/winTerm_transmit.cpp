// The terminal window's side of the send path and of forwarding. The parts own the work:
// TransmitQueue (queue, the transmit task's run, echo, text files, breaks), MacroRunner
// (the macro task), TerminalKeyboard (keys, line mode and its history, paste and drops)
// and TerminalForwarding (terminal/receive/); they are wired here to the connection, the
// receive pipeline, the capture and each other. What only the window has (its settings, its
// controls, messages and dialogs over it) they reach through the hosts below.
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "connection/DataConnection.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/receive/TerminalForwarding.h"
#include "terminal/transmit/KeyInput.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/MacrosMenu.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/Globals.h"
#include "ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>

namespace {

// Gives the transmit queue its view of the window. The four settings getters return the same
// settings object by reference, so the queue sees a changed setting at its next read. The host
// keeps only a reference to the window and must not outlive it.
class WinTermTransmitHost : public TransmitHost {
public:
    explicit WinTermTransmitHost(winTerm& w) : m_w(w) {}
    const TransmitSettings& transmitSettings() const override { return m_w.settings(); }
    const KeyboardSettings& keyboardSettings() const override { return m_w.settings(); }
    const CaptureSettings& captureSettings() const override { return m_w.settings(); }
    const ConnectionSettings& connectionSettings() const override { return m_w.settings(); }
    void resumeDisplayForSend() override
    {
        if (m_w.settings().UnpauseOnSend && m_w.views().pauseDisplay())
            m_w.views().doPauseDisplay(false);
    }
    // While a script runs, or without application services, the error is dropped here and no
    // message appears.
    void reportSendFileError(const QString& explanation) override
    {
        AppServices* app = AppServices::current();
        if (!m_w.ScriptIsRunning && app)
            app->ErrorMessage(QStringLiteral("Send Text File (%1)").arg(m_w.settingsDocument().windowName()),
                              QStringLiteral("An Error occured."), explanation, nullptr, false, 3);
    }
    // The window comes from createSendProgressWindow, which may be unset or may itself give null.
    // Both cases return null, so the caller has to manage without a progress window.
    QWidget* openProgressWindow(std::shared_ptr<SendProgress> progress) override
    {
        if (!createSendProgressWindow)
            return nullptr;
        QWidget* window = createSendProgressWindow(&m_w, std::move(progress));
        if (window)
            m_w.showOverTerminal(window, false);
        return window;
    }
    qint64 closeWaitsUntilUs() const override { return m_w.closeWaitsUntilUs(); }

private:
    winTerm& m_w;
};

class WinTermKeyboardHost : public KeyboardHost {
public:
    explicit WinTermKeyboardHost(winTerm& w) : m_w(w) {}
    const KeyboardSettings& keyboardSettings() const override { return m_w.settings(); }
    const ViewSettings& viewSettings() const override { return m_w.settings(); }
    // Hands out the list inside the settings, so the keyboard edits it in place. Nothing else
    // would notice such an edit, which is why historyChanged marks the document as changed.
    QStringList& history() override { return m_w.settings().TXHistory; }
    void historyChanged() override { m_w.setChanged(true); }
    // The history button's menu holds entries of its own, which would otherwise remain after the
    // list has been emptied.
    void historyCleared() override
    {
        if (NewBevelButton* button = m_w.btnHistory(); button && button->Menu())
            button->Menu()->clear();
    }
    // The result tells whether the key was dealt with. PageUp and PageDown are refused; Home goes
    // to the start, and any other code is treated as End. In viewer modes other than 0 and 1
    // nothing scrolls, yet the key still counts as handled.
    bool scrollView(int code) override
    {
        if (code == KeyCode::PageUp || code == KeyCode::PageDown)
            return false;
        const bool home = code == KeyCode::Home;
        if (m_w.settings().ViewerMode == 0 && m_w.views().txtData) {
            if (home) {
                m_w.views().homeDisplay();
            } else {
                m_w.views().scrollTextArea();
                QTextCursor c = m_w.views().txtData->textCursor();
                c.movePosition(QTextCursor::End);
                m_w.views().txtData->setTextCursor(c);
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
    // Passes a key on to the input line. The cursor first moves to the end without selecting, so
    // the character is appended and replaces no selection. A copy is sent because sendEvent needs
    // a modifiable event; it delivers before returning and does not take ownership, so a local
    // object will do.
    void typeIntoLine(const QKeyEvent& e) override
    {
        QLineEdit* line = m_w.txtLine();
        line->end(false);
        QKeyEvent copy(e.type(), e.key(), e.modifiers(), e.text(), e.isAutoRepeat(), ushort(e.count()));
        QCoreApplication::sendEvent(line, &copy);
    }
    void message(const QString& text) override { Globals::MsgBoxNew(text); }
    // The dropped file replaces the window's list of sent files. The list and the transfer mode
    // are set before the queue gets the file, so both already hold when sending begins.
    void sendDroppedFile(const QString& file) override
    {
        m_w.setSentFiles({file});
        m_w.settings().FileXferMode = 0;
        m_w.transmitQueue()->sendTextFile(file);
    }

private:
    winTerm& m_w;
};

// Lets forwarding act on this window. The parts are looked up through the window at each call and
// not stored, which matters because forwarding is built before the transmit queue that send uses.
class WinTermForwardHost : public ForwardHost {
public:
    explicit WinTermForwardHost(winTerm& w) : m_w(w) {}
    const ForwardSettings& forwardSettings() const override { return m_w.settings(); }
    QString windowName() const override { return m_w.settingsDocument().windowName(); }
    bool portOpen() const override { return m_w.connectionPart()->PortOpen; }
    bool connectPending() const override { return m_w.connectionPart()->connectPending(); }
    // Connects with ScriptIsRunning raised, the flag that also silences reportSendFileError. The
    // earlier value is put back instead of false, so a script that was already running is not
    // marked as ended. The window may be destroyed while events run, and this host with it, so
    // after connect only the local QPointer is used.
    void connectQuietly() override
    {
        QPointer<winTerm> w(&m_w);
        const bool wasScripted = m_w.ScriptIsRunning;
        m_w.ScriptIsRunning = true;
        m_w.connectionPart()->connect();  // may run the event loop while it connects
        if (w)
            w->ScriptIsRunning = wasScripted;
    }
    // Forwarded data enters the window's receive pipeline here, and in send its transmit queue;
    // neither touches the port directly.
    void receive(const QByteArray& data) override { m_w.receivePipeline().receive(data); }
    void send(const QByteArray& data) override { m_w.transmitQueue()->submit(data, true, false, false, false); }
    void logError(const QString& title, const QString& message, const QString& explanation) override
    {
        m_w.settingsDocument().logError(title, message, explanation);
    }
    QString lastConnectionError() const override { return m_w.connectionPart()->LastConnectionErrorMessage; }
    // The list is made anew for each call and points at parts that the windows own. It should not
    // be kept, since a window may close later.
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

// Needs the connection, receive pipeline, capture and forwarding to exist already, as it takes
// references to them. The queue is a child of the window, so the caller must not delete it. It is
// registered with the pipeline twice, for its two separate roles as loopback and as claimant of
// lines.
TransmitQueue* WinTermParts::transmitQueue(winTerm& w, TransmitThread& sender)
{
    auto* queue = new TransmitQueue(std::make_unique<WinTermTransmitHost>(w),
                                    {*w.connectionPart(), sender, w.receivePipeline(), w.capture(), w.forwarding(),
                                     AppPrefs::current()},
                                    &w);
    w.receivePipeline().setLoopback(queue);
    w.receivePipeline().addLineClaim(queue);  // while it awaits a remote echo
    return queue;
}

// The queue must exist first. Runner and queue need each other, so the runner gets the queue in
// its constructor and the queue learns of the runner afterwards. The window is the context of the
// connection, so the lambda is no longer called once the window is gone.
MacroRunner* WinTermParts::macroRunner(winTerm& w, TransmitThread& task)
{
    auto* macros = new MacroRunner(*w.transmitQueue(), task, w.indicators(), &w);
    w.transmitQueue()->setMacroRunner(macros);
    QObject::connect(macros, &MacroRunner::stateChanged, &w, [&w] { w.commands().updateMacroButton(); });
    return macros;
}

// Comes after both functions above, because the keyboard takes references to the queue and the
// macro runner. The caller owns the result, unlike those two, which belong to the window as child
// objects.
std::unique_ptr<TerminalKeyboard> WinTermParts::keyboard(winTerm& w)
{
    return std::make_unique<TerminalKeyboard>(std::make_unique<WinTermKeyboardHost>(w), *w.transmitQueue(),
                                              *w.macroRunner(), AppPrefs::current());
}

std::unique_ptr<TerminalForwarding> WinTermParts::forwarding(winTerm& w)
{
    return std::make_unique<TerminalForwarding>(std::make_unique<WinTermForwardHost>(w), nullptr);
}

// Fills the menu from a snapshot: macros, running state, open port and preferences are read now.
// After a change to one of them the menu must be built again, as UpdateConnButtons does through
// UpdateMacroButton. Missing preferences count as both options being off.
void winTerm::buildMacrosMenu(QMenu* menu, bool withShortcuts)
{
    const AppPrefs* app = AppPrefs::current();
    fillMacrosMenu(menu,
                   {settings().TxMacros, this, m_macroRunner->running(), m_connection->PortOpen,
                    app && app->Pref_TxMacroUseFkeys, app && app->Pref_DisableShortCuts},
                   withShortcuts);
}
