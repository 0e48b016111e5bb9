// The keyboard of the terminal window: its key events become KeyPresses for the window's
// TerminalKeyboard (terminal/transmit/), which decides what they send; WinTermKeyboardHost
// gives it the views, the input field and the history list. The history button's menu is
// built here.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/KeyInput.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitThread.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// Holds the window by reference, so it must not outlive it; keyboard() hands it to the
// TerminalKeyboard that the window keeps in m_keyboard.
class WinTermKeyboardHost : public KeyboardHost {
public:
    explicit WinTermKeyboardHost(winTerm& w) : m_w(w) {}
    const TerminalSettings& settings() const override { return m_w.settings(); }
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
    // Page keys are refused with false; Home goes to the start and any other code is taken as End.
    // In a ViewerMode other than 0 and 1 nothing moves, yet the result is still true.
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
    // A TCP connection that is still listening has no peer to send to. With PortOpen set and no
    // port object the answer is false, that is, sending is allowed.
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

private:
    winTerm& m_w;
};

// ctrl and alt are the modifiers the event carries, while shiftHeld and altHeld are the state of
// the keys at the time of this call; the two can differ when an event is handled late.
KeyPress keyPressOf(const QKeyEvent* e)
{
    KeyPress k;
    k.key = terminalKey(e->key(), e->text(), e->modifiers());
    k.ctrl = e->modifiers() & Qt::ControlModifier;
    k.alt = e->modifiers() & Qt::AltModifier;
    k.shiftHeld = seams().keyboard().shift();
    k.altHeld = seams().keyboard().alt();
    return k;
}

}  // namespace

// Made on first use, and transmitQueue() must return an object by then, since it is dereferenced
// here. Later calls return the same instance.
TerminalKeyboard& winTerm::keyboard()
{
    if (!m_keyboard)
        m_keyboard = std::make_unique<TerminalKeyboard>(std::make_unique<WinTermKeyboardHost>(*this), *transmitQueue());
    return *m_keyboard;
}

// Handled and TypeIntoLine both end in true. TypeIntoLine leaves the switch and passes the key on
// to the input field, so a character typed in a data view ends up in the line.
bool winTerm::KeyPressed(QKeyEvent* e)
{
    switch (keyboard().dataViewKey(keyPressOf(e))) {
    case TerminalKeyboard::Verdict::Handled:
        return true;
    case TerminalKeyboard::Verdict::NotHandled:
        return false;
    case TerminalKeyboard::Verdict::TypeIntoLine:
        break;
    }
    // The field takes the key as if it had been typed there, at the end of its text.
    QLineEdit* line = txtLine();
    line->end(false);
    // sendEvent delivers before it returns and does not take ownership, so the copy can live on
    // the stack.
    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
    QCoreApplication::sendEvent(line, &copy);
    return true;
}

QString winTerm::GetCTRLchar(const QString& key)
{
    return ctrlCharacter(key);
}

QByteArray winTerm::EmulateEnterKey(const QByteArray& text)
{
    return keyboard().enterKey(text, seams().keyboard().shift(), seams().keyboard().alt());
}

bool winTerm::LineModeKeyPressed(QKeyEvent* e)
{
    return keyboard().lineKey(keyPressOf(e));
}

bool winTerm::txtLine_KeyDown(QLineEdit*, QKeyEvent* key)
{
    return settings().TerminalMode == 1 ? LineModeKeyPressed(key) : true;
}

void winTerm::txtLine_TextChange(QLineEdit* field)
{
    keyboard().lineEdited(field->text());
}

void winTerm::ResetTXHistory()
{
    keyboard().resetHistory();
}

// Rebuilt at each press from the last entry to the first: with three lines the items carry 2, 1
// and 0. btnHistory_MenuSelected hands that number on, so it fits as long as TXHistory is
// unchanged since the menu was built.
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
        // QMenu reads a single & as the mark of a shortcut letter, so "a&b" has to be given as
        // "a&&b". text is a copy; the history keeps its own spelling.
        QAction* item = menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(i);
    }
    return false;
}

void winTerm::btnHistory_MenuSelected(NewBevelButton*, QAction* item)
{
    if (!item)
        return;
    keyboard().chooseHistoryLine(item->data().toInt());
}
