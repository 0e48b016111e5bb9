// The keyboard of the terminal window. In raw mode every key typed into a data view is sent
// at once (with the enter-key emulation and the special-key sequences); in line mode keys
// go to the input field, a line is sent when it is ended, and the window keeps a history of
// sent lines (Up and Down, and the history button's menu). Keys are refused with a beep
// while nothing can be sent.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/KeyInput.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TxHistoryList.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>

namespace {

bool keyCtrl(const QKeyEvent* e)
{
    return e->modifiers() & Qt::ControlModifier;
}

bool isScrollKeyCode(int code)
{
    return code == KeyCode::Home || code == KeyCode::End || code == KeyCode::PageUp || code == KeyCode::PageDown;
}

// Home and End scroll the data view; Page Up and Page Down are left to the view (false).
bool scrollDataView(winTerm* w, int code)
{
    if (code == KeyCode::PageUp || code == KeyCode::PageDown)
        return false;
    const bool home = code == KeyCode::Home;
    if (w->settings().ViewerMode == 0 && w->txtData) {
        if (home) {
            w->DoHomeDisplay();
        } else {
            w->ScrollTextArea();
            QTextCursor c = w->txtData->textCursor();
            c.movePosition(QTextCursor::End);
            w->txtData->setTextCursor(c);
        }
    } else if (w->settings().ViewerMode == 1) {
        QTableWidget* list = w->listData();
        if (home)
            list->scrollToTop();
        else
            list->scrollToBottom();
    }
    return true;
}

bool scrollKeysOn()
{
    const AppPrefs* app = AppPrefs::current();
    return app && app->Pref_UseScrollKeys;
}

// Nothing can be sent: the connection is closed, or a TCP server still waits for its client.
bool cannotSend(winTerm* w)
{
    DataConnection* port = w->tPort();
    return !w->PortOpen || (port && port->ConnectionType() == DataConnection::TCP && port->TCPisListening());
}

EnterEmulation enterOf(const winTerm& w)
{
    return {w.settings().EnterKeyEmulation, w.settings().EnterKeyEmulationCustomSequence};
}

EnterEmulation numPadEnterOf(const winTerm& w)
{
    return {w.settings().NumPadEnterKeyEmulation, w.settings().NumPadEnterKeyEmulationCustomSequence};
}

}  // namespace

bool winTerm::KeyPressed(QKeyEvent* e)
{
    const QString key = terminalKey(e->key(), e->text(), e->modifiers());
    if (key.isEmpty())
        return false;
    const int code = keyCode(key);
    const bool ctrl = keyCtrl(e);
    if (scrollKeysOn() && !ctrl && isScrollKeyCode(code))
        return scrollDataView(this, code);

    const bool macroRuns = txMacroThread() && txMacroThread()->isRunning();
    const bool blocked = (TxFlowHaltedCTS || TxFlowHaltedXOFF) && settings().BlockKeystrokesWhileFlowHalted;
    if (cannotSend(this) || macroRuns || blocked) {
        seams().desktop().beep();
        return true;
    }
    if (settings().TerminalMode == 1) {
        QLineEdit* line = txtLine();
        line->setFocus();
        if (!LineModeKeyPressed(e)) {
            // The field takes the key as if it had been typed there, at the end of its text.
            line->end(false);
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
            QCoreApplication::sendEvent(line, &copy);
        }
        return true;
    }
    RawKeyOptions o;
    o.enter = enterOf(*this);
    o.numPadEnter = numPadEnterOf(*this);
    o.shift = seams().keyboard().shift();
    o.alt = seams().keyboard().alt();
    o.emulateSpecialKeys = settings().EmulateSpecialKeys;
    o.replaceTab = settings().ReplaceTAB;
    o.tabSpaces = settings().TABSpaces;
    Send(rawKeyBytes(key, ctrl, o), true, false, false, false);
    return true;
}

QString winTerm::GetCTRLchar(const QString& key)
{
    return ctrlCharacter(key);
}

QByteArray winTerm::EmulateEnterKey(const QByteArray& text)
{
    return emulateEnterKey(text, enterOf(*this), seams().keyboard().shift(), seams().keyboard().alt());
}

QByteArray winTerm::EmulateNumPadEnterKey(const QByteArray& text)
{
    return emulateNumPadEnterKey(text, numPadEnterOf(*this), seams().keyboard().shift(), seams().keyboard().alt());
}

bool winTerm::LineModeKeyPressed(QKeyEvent* e)
{
    const QString key = terminalKey(e->key(), e->text(), e->modifiers());
    const int code = keyCode(key);
    const bool ctrl = keyCtrl(e);
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (scrollKeysOn() && !ctrl && isScrollKeyCode(code))
        return scrollDataView(this, code);
    if (key.isEmpty())
        return false;
    if (cannotSend(this)) {
        seams().desktop().beep();
        return true;
    }
    if (code == KeyCode::Esc) {
        Send(key.toUtf8(), true, false, false, false);
        return true;
    }
    const bool enter = code == KeyCode::Return && !ctrl;
    const bool numPadEnter = code == KeyCode::NumPadEnter && !ctrl;
    if (!enter && !numPadEnter && ctrl && !alt) {
        Send(key.toUtf8(), true, false, false, false);
        return true;
    }
    if (code == KeyCode::Up) {
        if (TxHistoryList::up(settings().TXHistory, TXHistoryIndex))
            UpdateLine();
        return true;
    }
    if (code == KeyCode::Down) {
        if (TxHistoryList::down(TXHistoryIndex))
            UpdateLine();
        return true;
    }
    if (enter || numPadEnter) {
        const QString line = txtLine()->text();
        const QByteArray end = enter ? EmulateEnterKey(QByteArray("\n")) : EmulateNumPadEnterKey(key.toUtf8());
        Send(line.toUtf8() + end, true, false, false, false);
        AddToHistory(line);
        txtLine()->clear();
        return true;
    }
    return false;
}

bool winTerm::txtLine_KeyDown(QLineEdit*, QKeyEvent* key)
{
    return settings().TerminalMode == 1 ? LineModeKeyPressed(key) : true;
}

void winTerm::txtLine_TextChange(QLineEdit* field)
{
    if (TXHistoryIndex == -1)
        CurrentLine = field->text();
}

void winTerm::AddToHistory(const QString& line)
{
    if (TxHistoryList::add(settings().TXHistory, TXHistoryIndex, line, MaxTXHistorySize) && settings().SaveTXHistory)
        Changed(true);
}

void winTerm::UpdateLine()
{
    QLineEdit* field = txtLine();
    if (TXHistoryIndex >= 0 && TXHistoryIndex < settings().TXHistory.size())
        field->setText(settings().TXHistory.at(TXHistoryIndex));
    else
        field->setText(CurrentLine);
    field->end(false);
}

void winTerm::ResetTXHistory()
{
    settings().TXHistory.clear();
    TXHistoryIndex = -1;
    if (NewBevelButton* button = btnHistory(); button && button->Menu())
        button->Menu()->clear();
}

bool winTerm::btnHistory_MouseDown(NewBevelButton* button, int, int)
{
    QMenu* menu = button->Menu();
    if (!menu) {
        menu = new QMenu(button);
        button->setMenu(menu);
    }
    menu->clear();
    for (int i = int(settings().TXHistory.size()) - 1; i >= 0; --i) {
        QString text = settings().TXHistory.at(i);
        QAction* item = menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(i);
    }
    return false;
}

void winTerm::btnHistory_MenuSelected(NewBevelButton*, QAction* item)
{
    if (!item)
        return;
    TXHistoryIndex = item->data().toInt();
    UpdateLine();
}
