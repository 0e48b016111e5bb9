// The terminal window's answers to its window events: opening (settings reset, receive
// buffer, timers), the close check and closing, activation, maximize and minimize while
// a dialog is bound to the window, the unsaved mark in the title, resizing, and the
// captions the menu commands rely on.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "connection/PortLookup.h"
#include "controls/BetterToolBarModule.h"
#include "prefs/AppContext.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "terminal/transmit/TransmitThread.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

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
    RXBuffer = std::make_unique<CircularStringBuffer>(RXBufferSize);
    for (int i = 0; i < 3; ++i)
        labStatus(i)->clear();
    ConnectionTimer()->start();
    PortCount = PortLookup::systemDeviceCount();
    DeviceMonitor()->start();
    ConnectionTimerAction();
}

bool winTerm::Event_CancelClose(bool appQuitting)
{
    if (PreventWindowClosure && !appQuitting) {
        seams().desktop().beep();
        return true;
    }
    mAppQuitting = appQuitting;
    // A dialog bound to the window must hand the binding back before the window may go.
    if (CurrentModalWindow) {
        Event_Activate();
        return true;
    }
    AppContext* app = AppContext::current();
    if (ScriptIsRunning || (app && app->SuppressDialogs)) {
        Disconnected(false);
        return false;
    }
    const QString title = WindowTitle();
    if (PortOpen) {
        if (!AutoDisconnect) {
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

void winTerm::Event_Close()
{
    isClosing = true;
    DeviceMonitor()->stop();
    if (txMacroThread()->isRunning())
        txMacroThread()->cancel();
    Disconnected(false);
    // A capture still open is closed with what it holds written.
    StopCapture();
    for (qsizetype i = SendStringWindows.size() - 1; i >= 0; --i) {
        if (QWidget* w = SendStringWindows.value(i))
            w->close();
        QCoreApplication::processEvents();
    }
    freeWindowId();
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
}

void winTerm::Event_Resized()
{
    if (const AppContext* app = AppContext::current(); app && app->Pref_SmartPause && PauseDisplay())
        DoPauseDisplay(false);
    if (ViewerMode == 1 && GetMaxNumHexChars() != numHexChars)
        DoRefresh();
}

void winTerm::Event_Resizing()
{
    if (ViewerMode == 3)
        DoRefresh();
}

void winTerm::Event_ScaleFactorChanged()
{
    Event_Resizing();
}
