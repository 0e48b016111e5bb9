// TerminalKeyboard: what the keys typed into a terminal window do. In raw mode every key
// typed into a data view is sent at once (with the enter-key emulation and the special-key
// sequences, KeyInput.h); in line mode keys go to the input field, a line is sent when it is
// ended, and the sent lines are kept as a history (Up and Down, and the history button's
// menu). Keys are refused with a beep while nothing can be sent. Home and End may scroll the
// data view instead (a preference). A whole block sent without typing it, the clipboard's
// text or what is dropped on a view, goes the same way (refused with a beep while the
// connection is closed or a macro runs).
//
// It sends through the window's TransmitQueue (whose connection says whether anything can
// be sent) and keeps the history position in its TransmitState; a running macro blocks it;
// the window (its views, the input field, the history list in the settings) is reached
// only through KeyboardHost.
#pragma once

#include "terminal/transmit/KeyInput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class MacroRunner;
class NewBevelButton;
class QKeyEvent;
class QMimeData;
class TransmitQueue;
struct AppPrefs;
struct KeyboardSettings;
struct ViewSettings;

// One key press: its terminal key (terminalKey), the Ctrl and Alt of the event, and
// whether Shift and Alt are held now (they override the enter-key emulation).
struct KeyPress {
    TerminalKey key;
    bool ctrl = false;
    bool alt = false;
    bool shiftHeld = false;
    bool altHeld = false;
};

class KeyboardHost {
public:
    virtual ~KeyboardHost() = default;
    virtual const KeyboardSettings& keyboardSettings() const = 0;
    virtual const ViewSettings& viewSettings() const = 0;  // the hex view takes pasted hex pairs
    virtual QStringList& history() = 0;        // newest first, stored with the settings
    virtual void historyChanged() = 0;         // a line was added to the stored history
    virtual void historyCleared() = 0;         // the history button's menu empties too
    // Home or End scrolls the data view; false: the key is left to the view (Page Up, Down).
    virtual bool scrollView(int code) = 0;
    virtual void beep() = 0;
    virtual QString lineText() const = 0;
    virtual void setLineText(const QString& text) = 0;  // shown with the caret at its end
    virtual void clearLine() = 0;
    virtual void focusLine() = 0;
    // The input field takes a key as if it had been typed there, at the end of its text.
    virtual void typeIntoLine(const QKeyEvent& key) = 0;
    virtual void message(const QString& text) = 0;
    // A file dropped on a view: it becomes the window's sent file and goes as a text file.
    virtual void sendDroppedFile(const QString& file) = 0;
};

// A key event as the keyboard reads it, with Shift and Alt as held now.
KeyPress keyPressOf(const QKeyEvent& e);

class TerminalKeyboard {
public:
    enum class Verdict { Handled, NotHandled, TypeIntoLine };

    // app: the preferences (scroll keys); none: their defaults.
    TerminalKeyboard(std::unique_ptr<KeyboardHost> host, TransmitQueue& queue, MacroRunner& macros, const AppPrefs* app);
    ~TerminalKeyboard();

    // A key typed into a data view. TypeIntoLine: line mode, the input field (focused now)
    // takes the key as if typed there.
    Verdict dataViewKey(const KeyPress& k);
    // A key event of a data view; false leaves it to the view.
    bool dataViewKeyEvent(const QKeyEvent& e);
    // A key typed into the input field (or handed to it); false leaves it to the field.
    bool lineKey(const KeyPress& k);
    void lineEdited(const QString& text);

    void addToHistory(const QString& line);
    // Shows the history entry chosen (or the line being typed) in the input field.
    void showHistoryLine();
    void chooseHistoryLine(int index);
    void resetHistory();
    // The history button's menu: the stored lines, newest first, each carrying its index.
    void fillHistoryMenu(NewBevelButton* button);

    // The clipboard's text (hex pairs in the hex view go as their bytes) and drops on a view.
    void paste(const QMimeData* clipboard);
    void pasteClipboard();  // the application's clipboard
    void drop(const QMimeData* item);

    QByteArray enterKey(const QByteArray& text, bool shiftHeld, bool altHeld) const;
    QByteArray numPadEnterKey(const QByteArray& text, bool shiftHeld, bool altHeld) const;

private:
    bool scrollKey(const KeyPress& k, bool& handled);
    void send(const QByteArray& data);
    // Nothing can be sent: the connection is closed, or a TCP server still waits for its client.
    bool cannotSend() const;
    bool portOpen() const;
    bool macroRunning() const;

    std::unique_ptr<KeyboardHost> m_host;
    TransmitQueue& m_queue;
    MacroRunner& m_macros;
    const AppPrefs* m_app;
};
