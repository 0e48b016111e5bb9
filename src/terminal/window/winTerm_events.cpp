// The terminal window's answers to its window events: opening (settings reset, receive
// buffer, timers), the close check and closing (an unattended close that a bound dialog
// holds up is carried out once the dialog has gone), activation, maximize and minimize
// while a dialog is bound to the window, the unsaved mark in the title, resizing, and the
// captions the menu commands rely on; and the controls' events, handed to the parts through
// one event filter.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitQueue.h"

#include "terminal/transmit/TransmitState.h"

#include "chart/Figure.h"
#include "connection/DataConnection.h"
#include "connection/PortLookup.h"
#include "controls/BetterToolBarModule.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "filetransfer/FileTransfer.h"
#include "menus/MenuShortcuts.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/WhenGone.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <utility>

void winTerm::Event_Open()
{
    m_commands->initializeToolButtons();
    BetterToolBarModule::UpdateToolButtons(m_commands->toolBarButtons, true);
    takeWindowId();
    setWindowTitle(QStringLiteral("Untitled_%1").arg(ID));
    m_document->GetBaudRates();
    m_document->ApplySettings(QString());
    setChanged(false);
    applyPreferences();
    keyboard().resetHistory();
    m_receive->setBuffer(std::make_unique<CircularStringBuffer>(settings().RXBufferSize));
    for (int i = 0; i < 3; ++i)
        m_labStatus[i]->clear();
    m_connection->StatusLabelsShown.forget();
    m_ConnectionTimer->start();
    m_connection->PortCount = PortLookup::systemDeviceCount();
    m_DeviceMonitor->start();
    connectionTimerTick();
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
    // A dialog bound to the window must hand the binding back before the window may go. The
    // send's progress window holds nothing of the user's: the user's close goes on to its
    // questions and the send ends with the connection (a script's close waits for the send,
    // within a bound: closeWhenFree). While it shows only files being read, nothing is sent
    // yet, and no close waits for it.
    const bool sendProgress = CurrentModalWindow == m_transmitQueue->state().mWinSendProgress;
    if (CurrentModalWindow && !(sendProgress && m_transmitQueue->readingOnly()) && (unattended || !sendProgress)) {
        if (unattended)
            closeWhenFree(appQuitting);
        Event_Activate();
        return true;
    }
    if (unattended) {
        m_connection->disconnect(false);
        return false;
    }
    const QString title = m_document->windowName();
    if (m_connection->PortOpen) {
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
        m_connection->disconnect(false);
        m_capture->stop();
    }
    if (app && app->Pref_SkipSave) {
        if (app->Pref_AutoSave && !m_document->Document.isEmpty())
            m_document->saveSettings(windowTitle(), false, false);
        return false;
    }
    if (settingsChanged()) {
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
            m_document->saveSettings(windowTitle(), false, false);
            if (!self || settingsChanged())
                return true;
        } else if (answer != 1) {
            return true;
        }
    }
    return false;
}

void winTerm::closeWhenFree(bool appQuitting)
{
    const bool waiting = m_pendingClose != PendingClose::None;
    if (appQuitting || m_pendingClose == PendingClose::None)
        m_pendingClose = appQuitting ? PendingClose::Quit : PendingClose::Close;
    if (waiting)
        return;
    // A send waits its bound from now (closeWaitsUntilUs); once let go its progress window closes.
    m_closeAskedUs = seams().clock().microseconds();
    if (CurrentModalWindow)
        whenGone(CurrentModalWindow, this, [this] { retryPendingClose(); });
}

QWidget* winTerm::closeHeldByUser()
{
    // A question goes as its Cancel at a quit; a send's progress window holds a close within
    // a bound, a transfer's until the transfer ends: neither waits for the user.
    QWidget* dialog = CurrentModalWindow;
    if (!dialog || Prompter::isQuestion(dialog) || dialog == m_transmitQueue->state().mWinSendProgress
        || (m_fileTransfer && dialog == m_fileTransfer->progressWindow()))
        return nullptr;
    return dialog;
}

qint64 winTerm::closeWaitsUntilUs() const
{
    return m_pendingClose == PendingClose::None ? -1 : m_closeAskedUs + TransmitQueue::kCloseWaitMs * 1000;
}

void winTerm::retryPendingClose()
{
    if (m_pendingClose == PendingClose::None || isClosing)
        return;
    if (QWidget* dialog = CurrentModalWindow) {
        // A modal dialog hands the binding back only after its loop has returned; another
        // one may have taken it over meanwhile.
        if (dialog->isVisible())
            whenGone(dialog, this, [this] { retryPendingClose(); });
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
    closeWindow(false);
    if (self)
        ScriptIsRunning = scripted;
}

void winTerm::Event_Close()
{
    isClosing = true;
    m_DeviceMonitor->stop();
    if (m_txMacroThread->isRunning())
        m_txMacroThread->cancel();
    m_connection->disconnect(false);
    // A capture still open is closed with what it holds written.
    m_capture->stop();
    // Each removes itself from the list as it closes: close a copy, the last one first.
    const QList<QPointer<QWidget>> sendStrings = m_transmitQueue->state().SendStringWindows;
    for (qsizetype i = sendStrings.size() - 1; i >= 0; --i) {
        if (QWidget* w = sendStrings[i])
            w->close();
    }
    freeWindowId();
    m_output->removeStyledPrintPage();
    if (mAppQuitting)
        m_document->StoreSession();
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

// A window left while its menu bar had the keyboard (after Alt, or a menu closed with
// Escape) would keep the bar as its focus widget, and being chosen again (the Window menu,
// Ctrl+`) hands the keyboard back to the bar, no longer in its keyboard mode: typed keys
// would reach no peer. The view takes it instead, as in a new window. Run on each change of
// activation, before the toolkit gives the window's focus widget the keyboard.
void winTerm::keepKeyboardOffMenuBar()
{
    if (focusWidget() != menuBar())
        return;
    if (QWidget* view = m_views->shownView(); view && view->isVisible() && view->isEnabled())
        view->setFocus(Qt::ActiveWindowFocusReason);
}

void winTerm::keepBoundDialogInFront()
{
    if (!CurrentModalWindow)
        return;
    showNormal();
    Event_Activate();
}


void winTerm::Event_ContentsChanged()
{
    if (!m_document->Document.isEmpty())
        setWindowTitle(QFileInfo(m_document->Document).fileName());
    setWindowTitle(m_document->windowName() + (settingsChanged() ? QStringLiteral(" *") : QString()));
    if (AppServices* app = AppServices::current())
        app->ClearFirstInstance(this);
}

void winTerm::Event_Resized()
{
    if (const AppPrefs* app = AppPrefs::current(); app && app->Pref_SmartPause && m_views->pauseDisplay())
        m_views->doPauseDisplay(false);
    if (settings().ViewerMode == 1 && m_views->maxNumHexChars() != m_views->hex().bytesPerRowValue())
        m_views->refresh();
}

void winTerm::finishResize()
{
    if (m_resizedTimer && m_resizedTimer->isActive()) {
        m_resizedTimer->stop();
        Event_Resized();
    }
}

void winTerm::Event_Resizing()
{
    if (settings().ViewerMode == 3)
        m_views->refresh();
}

// ---- the controls' events ----

// Binds the events of the window's controls to the parts that handle them: keys, drops,
// mouse, wheel and context menus of the views and status indicators pass through one event
// filter, which hands each to the part of the control that got it. The chart
// figure raises its mouse and wheel events itself (bound by TerminalChart::open).
void winTerm::bindControlEvents(QWidget* control)
{
    control->installEventFilter(this);
    if (auto* list = qobject_cast<QAbstractScrollArea*>(control))
        list->viewport()->installEventFilter(this);
}

namespace {

// What a view gets dropped: files or text.
bool acceptsDrop(const QMimeData* mime)
{
    return mime && (mime->hasUrls() || mime->hasText());
}

QPoint wheelSteps(const QWheelEvent* e)
{
    return e->angleDelta() / 120;
}

// Whether the key is the shortcut of an item of the bar that may be chosen now.
bool offeredMenuShortcut(const QMenuBar* bar, const QKeyEvent* key)
{
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* item : bar->findChildren<QAction*>()) {
        if (item->isEnabled() && item->isVisible() && !item->menu()
            && item->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

}  // namespace

bool winTerm::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse, wheel, drop and context-menu events of the list and the text views arrive at
    // their viewports.
    QObject* control = watched;
    for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(m_listData),
                                      static_cast<QAbstractScrollArea*>(m_txtDataWrap),
                                      static_cast<QAbstractScrollArea*>(m_txtDataNoWrap)})
        if (area && watched == area->viewport())
            control = area;
    auto* plainView = control == m_txtDataWrap ? m_txtDataWrap : control == m_txtDataNoWrap ? m_txtDataNoWrap : nullptr;
    // The views that send typed keys and take drops.
    const bool dataView = plainView || control == m_listData || control == m_cvData || control == m_figData;

    const QEvent::Type type = event->type();

    // A text view claims the standard editing keys (Ctrl+V, Ctrl+A, ...) before the menu bar
    // sees them. While the menu offers an item with the key it goes to that item; otherwise
    // (menu shortcuts off, item disabled) the view gets it and sends it as a key.
    if (type == QEvent::ShortcutOverride && dataView) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (offeredMenuShortcut(menuBar(), key)) {
            event->ignore();
            return true;
        }
        // With menu shortcuts off Alt+letter is a key for the peer, not a menu's letter.
        if (menuShortcutsOff() && key->modifiers().testFlag(Qt::AltModifier)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }

    if ((type == QEvent::DragEnter || type == QEvent::DragMove) && dataView) {
        auto* e = static_cast<QDropEvent*>(event);
        if (acceptsDrop(e->mimeData())) {
            e->acceptProposedAction();
            return true;
        }
    }
    if (type == QEvent::Drop && dataView) {
        auto* e = static_cast<QDropEvent*>(event);
        keyboard().drop(e->mimeData());
        e->acceptProposedAction();
        return true;
    }

    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (control == m_txtLine)
            return m_settings.TerminalMode == 1 ? keyboard().lineKey(keyPressOf(*key)) : true;
        if (dataView)
            return keyboard().dataViewKeyEvent(*key);
    }

    if (type == QEvent::Wheel) {
        const QPoint steps = wheelSteps(static_cast<QWheelEvent*>(event));
        if (control == m_listData)
            return m_views->hexMouseWheel(m_listData, steps.y());
        if (plainView)
            return m_views->plainMouseWheel(plainView, steps.x(), steps.y(), plainView == m_txtDataNoWrap);
    }

    if (type == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QMenu menu;
        if (control == m_listData) {
            if (m_views->hexContextMenu(&menu))
                if (QAction* chosen = menu.exec(e->globalPos()))
                    m_views->hexContextMenuAction(chosen);
            return true;
        }
        if (plainView) {
            if (m_views->plainContextMenu(plainView, &menu))
                if (QAction* chosen = menu.exec(e->globalPos()))
                    m_views->plainContextMenuAction(plainView, chosen);
            return true;
        }
        if (control == m_figData) {
            if (chart().buildContextMenu(&menu))
                if (QAction* chosen = menu.exec(e->globalPos()))
                    chart().contextMenuAction(chosen);
            return true;
        }
    }

    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
        || type == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        const bool press = type == QEvent::MouseButtonPress;
        const bool release = type == QEvent::MouseButtonRelease;

        // The canvas over the window while a dialog is bound to it: the dialog comes forward.
        if (control == m_InvisibleCanvas && press) {
            Event_Activate();
            return true;
        }

        if (control == m_listData) {
            if (type == QEvent::MouseButtonDblClick) {
                // The second press of a double click: the view tells double clicks apart itself.
                if (e->button() == Qt::LeftButton)
                    m_views->hexMouseDown(m_listData, p.x(), p.y());
                return true;
            }
            if (press && e->button() == Qt::LeftButton)
                return m_views->hexMouseDown(m_listData, p.x(), p.y()) || m_listData->indexAt(p).isValid();
            if (type == QEvent::MouseMove && (e->buttons() & Qt::LeftButton)) {
                m_views->hexMouseDrag(m_listData, p.x(), p.y());
                return true;
            }
            if (release && e->button() == Qt::LeftButton) {
                m_views->hexMouseUp(m_listData);
                return false;
            }
        }

        // Status-bar lights and labels: a press is taken while the connection is open; the
        // release acts (a break, or the RTS or DTR line).
        if (e->button() == Qt::LeftButton && (press || release)) {
            auto* widget = qobject_cast<QWidget*>(control);
            const int index = controlIndex(control);
            const bool transmit = widget && (widget == m_labTX || widget == m_LEDTX);
            const bool line = widget && index >= 0 && index < 6 && (widget == m_labLineStat[index] || widget == m_LEDStat[index]);
            if (transmit || line) {
                if (press)
                    return m_indicators->pressTaken();
                if (transmit)
                    m_indicators->transmitReleased(widget, p.x(), p.y());
                else
                    m_indicators->lineReleased(widget, index, p.x(), p.y());
                return true;
            }
        }
    }

    if (type == QEvent::Paint && control == m_cvData) {
        QPainter painter(m_cvData);
        m_views->rasterPaint(&painter);
        return true;
    }

    return QMainWindow::eventFilter(watched, event);
}
