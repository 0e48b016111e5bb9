// The terminal window's answers to its window events: opening (settings reset, receive
// buffer, timers), the close check and closing (an unattended close that a bound dialog
// holds up is carried out once the dialog has gone), activation, maximize and minimize
// while a dialog is bound to the window, the unsaved mark in the title, resizing, and the
// captions the menu commands rely on.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"

#include "connection/DataConnection.h"
#include "connection/PortLookup.h"
#include "controls/BetterToolBarModule.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/transmit/TransmitThread.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <utility>

void winTerm::Event_Open()
{
    InitializeToolButtons();
    BetterToolBarModule::UpdateToolButtons(ToolBarButtons, true);
    takeWindowId();
    setWindowTitle(QStringLiteral("Untitled_%1").arg(ID));
    GetBaudRates();
    ApplySettings(QString());
    Changed(false);
    ApplyPreferences();
    ResetTXHistory();
    RXBuffer = std::make_unique<CircularStringBuffer>(settings().RXBufferSize);
    for (int i = 0; i < 3; ++i)
        labStatus(i)->clear();
    m_connection->StatusLabelsShown.forget();
    ConnectionTimer()->start();
    PortCount = PortLookup::systemDeviceCount();
    DeviceMonitor()->start();
    ConnectionTimerAction();
}

bool winTerm::Event_CancelClose(bool appQuitting)
{
    if (settings().PreventWindowClosure && !appQuitting) {
        seams().desktop().beep();
        return true;
    }
    mAppQuitting = appQuitting;
    AppPrefs* app = AppPrefs::current();
    const bool unattended = ScriptIsRunning || (app && app->SuppressDialogs);
    // A dialog bound to the window must hand the binding back before the window may go.
    if (CurrentModalWindow) {
        if (unattended)
            closeWhenFree(appQuitting);
        Event_Activate();
        return true;
    }
    if (unattended) {
        Disconnected(false);
        return false;
    }
    const QString title = WindowTitle();
    if (PortOpen) {
        if (!settings().AutoDisconnect) {
            Prompter::Message m;
            m.title = QStringLiteral("Connection open (%1)").arg(title);
            m.text = QStringLiteral("The connection is still open. Do you really want to close the terminal?");
            m.explanation = QStringLiteral("The connection will be closed if you close the terminal now.");
            m.buttons = {QStringLiteral("Close"), QStringLiteral("Cancel")};
            m.defaultButton = 0;
            m.cancelButton = 1;
            m.icon = Prompter::Icon::Caution;
            m.parent = this;
            if (seams().prompter().message(m) != 0)
                return true;
        }
        Disconnected(false);
        StopCapture();
    }
    if (app && app->Pref_SkipSave) {
        if (app->Pref_AutoSave && !Document.isEmpty())
            DoSave();
        return false;
    }
    if (Changed()) {
        Prompter::Message m;
        m.title = QStringLiteral("Unsaved Settings (%1)").arg(title);
        m.text = QStringLiteral("Do you want to save the changes to the settings before closing?");
        m.explanation = QStringLiteral("If you don't save, your changes will be lost.");
        m.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
        m.defaultButton = 0;
        m.cancelButton = 2;
        m.icon = Prompter::Icon::Caution;
        m.parent = this;
        const int answer = seams().prompter().message(m);
        if (answer == 0) {
            // A save that did not happen (cancelled or failed) keeps the window and its
            // settings rather than losing them. The file chooser may outlive the window.
            const QPointer<winTerm> self(this);
            DoSave();
            if (!self || Changed())
                return true;
        } else if (answer != 1) {
            return true;
        }
    }
    return false;
}

namespace {

// Runs `then` once from the event loop after `dialog` has been hidden or deleted.
class DialogGoneWatcher : public QObject {
public:
    DialogGoneWatcher(QWidget* dialog, QObject* context, std::function<void()> then)
        : QObject(context), m_then(std::move(then))
    {
        dialog->installEventFilter(this);
        connect(dialog, &QObject::destroyed, this, &DialogGoneWatcher::gone);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            gone();
        return false;
    }

private:
    void gone()
    {
        if (m_done)
            return;
        m_done = true;
        QTimer::singleShot(0, parent(), m_then);
        deleteLater();
    }
    std::function<void()> m_then;
    bool m_done = false;
};

}  // namespace

void winTerm::closeWhenFree(bool appQuitting)
{
    const bool waiting = m_pendingClose != PendingClose::None;
    if (appQuitting || m_pendingClose == PendingClose::None)
        m_pendingClose = appQuitting ? PendingClose::Quit : PendingClose::Close;
    if (!waiting && CurrentModalWindow)
        new DialogGoneWatcher(CurrentModalWindow, this, [this] { retryPendingClose(); });
}

void winTerm::retryPendingClose()
{
    if (m_pendingClose == PendingClose::None || isClosing)
        return;
    if (QWidget* dialog = CurrentModalWindow) {
        // A modal dialog hands the binding back only after its loop has returned; another
        // one may have taken it over meanwhile.
        if (dialog->isVisible())
            new DialogGoneWatcher(dialog, this, [this] { retryPendingClose(); });
        else
            QTimer::singleShot(100, this, [this] { retryPendingClose(); });
        return;
    }
    const PendingClose pending = std::exchange(m_pendingClose, PendingClose::None);
    AppServices* app = AppServices::current();
    if (pending == PendingClose::Quit && app) {
        app->DoQuit();
        return;
    }
    // As the automation command that asked for it: nothing is asked.
    const QPointer<winTerm> self(this);
    const bool scripted = std::exchange(ScriptIsRunning, true);
    closeTerminal(false);
    if (self)
        ScriptIsRunning = scripted;
}

void winTerm::Event_Close()
{
    isClosing = true;
    DeviceMonitor()->stop();
    if (txMacroThread()->isRunning())
        txMacroThread()->cancel();
    Disconnected(false);
    // A capture still open is closed with what it holds written.
    StopCapture();
    // Each removes itself from the list as it closes: close a copy, the last one first.
    const QList<QPointer<QWidget>> sendStrings = transmitState().SendStringWindows;
    for (qsizetype i = sendStrings.size() - 1; i >= 0; --i) {
        if (QWidget* w = sendStrings[i])
            w->close();
    }
    freeWindowId();
    removeStyledPrintPage();
    if (mAppQuitting)
        StoreSession();
}

void winTerm::Event_Activate()
{
    if (QWidget* dialog = CurrentModalWindow) {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        dialog->setFocus();
    }
}

void winTerm::Event_Maximize()
{
    if (!CurrentModalWindow)
        return;
    showNormal();
    Event_Activate();
}

void winTerm::Event_Minimize()
{
    Event_Maximize();
}

void winTerm::Event_ContentsChanged()
{
    if (!Document.isEmpty())
        setWindowTitle(QFileInfo(Document).fileName());
    setWindowTitle(WindowTitle() + (Changed() ? QStringLiteral(" *") : QString()));
    if (AppServices* app = AppServices::current())
        app->ClearFirstInstance(this);
}

void winTerm::Event_Resized()
{
    if (const AppPrefs* app = AppPrefs::current(); app && app->Pref_SmartPause && PauseDisplay())
        DoPauseDisplay(false);
    if (settings().ViewerMode == 1 && GetMaxNumHexChars() != numHexChars)
        DoRefresh();
}

void winTerm::Event_Resizing()
{
    if (settings().ViewerMode == 3)
        DoRefresh();
}

void winTerm::Event_ScaleFactorChanged()
{
    Event_Resizing();
}
