/*
 * Turns key presses, pastes and drops into bytes for the transmit queue or into changes of the
 * input field. A data view's key event becomes a KeyPress for dataViewKey, which sends it raw or,
 * in line mode, offers it to lineKey; a key lineKey declines is typed into the field. The history
 * position lives in the queue's TransmitState, where -1 stands for the line being typed. The host
 * does what touches the window.
 */
#include "terminal/transmit/TerminalKeyboard.h"

#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "controls/NewBevelButton.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/transmit/KeyInput.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/PasteData.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TxHistoryList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

bool isScrollKeyCode(int code)
{
    return code == KeyCode::Home || code == KeyCode::End || code == KeyCode::PageUp || code == KeyCode::PageDown;
}

EnterEmulation enterOf(const KeyboardSettings& s)
{
    return {s.EnterKeyEmulation, s.EnterKeyEmulationCustomSequence};
}

EnterEmulation numPadEnterOf(const KeyboardSettings& s)
{
    return {s.NumPadEnterKeyEmulation, s.NumPadEnterKeyEmulationCustomSequence};
}

}  // namespace

// The event's own modifiers and the keyboard's present state are kept apart: shiftHeld and altHeld
// are asked of the platform, not taken from the event.
KeyPress keyPressOf(const QKeyEvent& e)
{
    KeyPress k;
    k.key = terminalKey(e.key(), e.text(), e.modifiers());
    k.ctrl = e.modifiers() & Qt::ControlModifier;
    k.alt = e.modifiers() & Qt::AltModifier;
    k.shiftHeld = seams().keyboard().shift();
    k.altHeld = seams().keyboard().alt();
    return k;
}

TerminalKeyboard::TerminalKeyboard(std::unique_ptr<KeyboardHost> host, TransmitQueue& queue, MacroRunner& macros,
                                   const AppPrefs* app)
    : m_host(std::move(host)), m_queue(queue), m_macros(macros), m_app(app)
{
}

bool TerminalKeyboard::portOpen() const
{
    return m_queue.line().PortOpen;
}

bool TerminalKeyboard::cannotSend() const
{
    // There may be no port object; then portOpen() alone decides.
    const DataConnection* port = m_queue.line().port();
    return !portOpen() || (port && port->transport().awaitingPeer());
}

bool TerminalKeyboard::macroRunning() const
{
    return m_macros.running();
}

TerminalKeyboard::~TerminalKeyboard() = default;

void TerminalKeyboard::send(const QByteArray& data)
{
    m_queue.submit(data, true, false, false, false);
}

// Gives two answers: the return value says whether the key counts as a scroll key, and handled
// whether the host scrolled for it. Without preferences, or with Ctrl held, the key goes on as an
// ordinary one.
bool TerminalKeyboard::scrollKey(const KeyPress& k, bool& handled)
{
    if (!(m_app && m_app->Pref_UseScrollKeys) || k.ctrl || !isScrollKeyCode(k.key.code))
        return false;
    handled = m_host->scrollView(k.key.code);
    return true;
}

TerminalKeyboard::Verdict TerminalKeyboard::dataViewKey(const KeyPress& k)
{
    if (k.key.isEmpty())
        return Verdict::NotHandled;
    bool scrolled = false;
    // Tested before the checks for sending, so the view can still be scrolled while the connection
    // is closed or a macro runs.
    if (scrollKey(k, scrolled))
        return scrolled ? Verdict::Handled : Verdict::NotHandled;

    const KeyboardSettings& s = m_host->keyboardSettings();
    // A flow halt alone does not refuse keys; the setting must ask for it too.
    const bool blocked = m_queue.line().flowHalted() && s.BlockKeystrokesWhileFlowHalted;
    if (cannotSend() || macroRunning() || blocked) {
        m_host->beep();
        return Verdict::Handled;
    }
    if (s.TerminalMode == 1) {
        // The field gets the focus even when lineKey uses up the key itself, as it does for Enter
        // or the history keys.
        m_host->focusLine();
        return lineKey(k) ? Verdict::Handled : Verdict::TypeIntoLine;
    }
    RawKeyOptions o;
    o.enter = enterOf(s);
    o.numPadEnter = numPadEnterOf(s);
    o.shift = k.shiftHeld;
    o.alt = k.altHeld;
    o.emulateSpecialKeys = s.EmulateSpecialKeys;
    o.replaceTab = s.ReplaceTAB;
    o.tabSpaces = s.TABSpaces;
    send(rawKeyBytes(k.key, k.ctrl, o));
    return Verdict::Handled;
}

bool TerminalKeyboard::dataViewKeyEvent(const QKeyEvent& e)
{
    switch (dataViewKey(keyPressOf(e))) {
    case Verdict::Handled:
        return true;
    case Verdict::NotHandled:
        return false;
    case Verdict::TypeIntoLine:
        break;
    }
    // The original event is needed here because the field takes a QKeyEvent, which a KeyPress
    // cannot stand in for.
    m_host->typeIntoLine(e);
    return true;
}

// True means the key is used up, be it by sending, moving in the history or a beep. The order
// matters: scrolling works with a closed connection, while Esc, Ctrl keys and Enter are reached
// only when sending is possible. What remains, such as plain letters, returns false and edits the
// field.
bool TerminalKeyboard::lineKey(const KeyPress& k)
{
    const int code = k.key.code;
    bool scrolled = false;
    if (scrollKey(k, scrolled))
        return scrolled;
    if (k.key.isEmpty())
        return false;
    if (cannotSend()) {
        m_host->beep();
        return true;
    }
    if (code == KeyCode::Esc) {
        send(k.key.text.toUtf8());
        return true;
    }
    const bool enter = code == KeyCode::Return && !k.ctrl;
    const bool numPadEnter = code == KeyCode::NumPadEnter && !k.ctrl;
    // Ctrl without Alt sends the key's text at once and leaves the typed line alone; this includes
    // Ctrl+Return, which does not count as enter above. With Alt also held, the key goes on to the
    // cases below.
    if (!enter && !numPadEnter && k.ctrl && !k.alt) {
        send(k.key.text.toUtf8());
        return true;
    }
    TransmitState& st = m_queue.state();
    if (code == KeyCode::Up) {
        // The field is rewritten only when the position moved, but the key is used up either way.
        if (TxHistoryList::up(m_host->history(), st.TXHistoryIndex))
            showHistoryLine();
        return true;
    }
    if (code == KeyCode::Down) {
        if (TxHistoryList::down(st.TXHistoryIndex))
            showHistoryLine();
        return true;
    }
    if (enter || numPadEnter) {
        const QString line = m_host->lineText();
        // The main key starts from a newline whatever its own text, the keypad key from its text;
        // the settings and held modifiers then decide the ending.
        const QByteArray end = enter ? enterKey(QByteArray("\n"), k.shiftHeld, k.altHeld)
                                     : numPadEnterKey(k.key.text.toUtf8(), k.shiftHeld, k.altHeld);
        // The line and its ending go in one send, so nothing can be queued between them.
        send(line.toUtf8() + end);
        addToHistory(line);
        m_host->clearLine();
        return true;
    }
    return false;
}

// While a history entry is shown the index is not -1, so its text does not overwrite the
// unfinished line, which showHistoryLine can then bring back.
void TerminalKeyboard::lineEdited(const QString& text)
{
    TransmitState& st = m_queue.state();
    if (st.TXHistoryIndex == -1)
        st.CurrentLine = text;
}

void TerminalKeyboard::addToHistory(const QString& line)
{
    TransmitState& st = m_queue.state();
    // The index is passed along to add; the host hears of the new line only if add reports one and
    // the settings keep the history.
    if (TxHistoryList::add(m_host->history(), st.TXHistoryIndex, line, st.MaxTXHistorySize) && m_host->keyboardSettings().SaveTXHistory)
        m_host->historyChanged();
}

void TerminalKeyboard::showHistoryLine()
{
    const TransmitState& st = m_queue.state();
    const QStringList& history = m_host->history();
    // Any index outside the list, -1 included, shows the line being typed.
    if (st.TXHistoryIndex >= 0 && st.TXHistoryIndex < history.size())
        m_host->setLineText(history.at(st.TXHistoryIndex));
    else
        m_host->setLineText(st.CurrentLine);
}

void TerminalKeyboard::chooseHistoryLine(int index)
{
    m_queue.state().TXHistoryIndex = index;
    showHistoryLine();
}

void TerminalKeyboard::resetHistory()
{
    m_host->history().clear();
    // Without this, an old index would keep lineEdited from recording what is typed next.
    m_queue.state().TXHistoryIndex = -1;
    m_host->historyCleared();
}

QByteArray TerminalKeyboard::enterKey(const QByteArray& text, bool shiftHeld, bool altHeld) const
{
    // The settings are read on each call, so a change applies from the next key on.
    return emulateEnterKey(text, enterOf(m_host->keyboardSettings()), shiftHeld, altHeld);
}

QByteArray TerminalKeyboard::numPadEnterKey(const QByteArray& text, bool shiftHeld, bool altHeld) const
{
    return emulateNumPadEnterKey(text, numPadEnterOf(m_host->keyboardSettings()), shiftHeld, altHeld);
}

void TerminalKeyboard::fillHistoryMenu(NewBevelButton* button)
{
    QMenu* menu = button->Menu();
    // The menu is made once, as a child of the button, and refilled on later calls.
    if (!menu) {
        menu = new QMenu(button);
        button->setMenu(menu);
    }
    menu->clear();
    const QStringList& history = m_host->history();
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        QString text = history.at(i);
        // Qt reads a single ampersand in an item's text as a mnemonic mark, so "R&D" becomes
        // "R&&D" and shows as typed. The change is made in a copy; the history keeps its text.
        QAction* item = menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The index identifies the line, since the item's text may differ from the stored one.
        item->setData(int(i));
    }
}

void TerminalKeyboard::pasteClipboard()
{
    paste(QGuiApplication::clipboard()->mimeData());
}

void TerminalKeyboard::paste(const QMimeData* clipboard)
{
    // Checked before the clipboard's content, so a refused paste beeps even when there is no text
    // to paste.
    if (macroRunning() || !portOpen()) {
        m_host->beep();
        return;
    }
    if (!clipboard || !clipboard->hasText())
        return;
    const QString text = clipboard->text();
    if (m_host->viewSettings().ViewerMode == 1) {
        // In the hex view "41 42" goes as two bytes, while "41 4g" is rejected there and sent
        // below as UTF-8 text.
        if (std::optional<QByteArray> bytes = hexPasteBytes(text)) {
            send(*bytes);
            return;
        }
    }
    send(text.toUtf8());
}

void TerminalKeyboard::drop(const QMimeData* item)
{
    if (!portOpen() || macroRunning()) {
        m_host->beep();
        return;
    }
    if (!item)
        return;
    QStringList dropped;
    // URLs that are not local files are skipped; a drop holding only those goes on to the text
    // case.
    for (const QUrl& url : item->urls())
        if (url.isLocalFile())
            dropped << url.toLocalFile();
    // Local files take precedence: once there is one, any text in the drop is ignored, even when
    // several files are refused.
    if (!dropped.isEmpty()) {
        if (dropped.size() > 1)
            m_host->message(QStringLiteral("Only single file drops are allowed."));
        else
            m_host->sendDroppedFile(dropped.first());
        return;
    }
    if (item->hasText())
        send(item->text().toUtf8());
}
