// HexEntry: the plain-or-hex entry of the send-string window and the hex find dialog.
// HexEntryModel is the logic without a widget: the key filter, the regrouping of hex text
// into upper-case pairs ("41 42 4"), the short history of the field's texts with its undo,
// and the caret mapping of a switch between the two formats. HexEntryField binds one
// model to a text area, the "Plain"/"Hex" radio pair and the window's action button. In
// the text area Tab and Shift+Tab move the focus on and Ctrl+Tab types a TAB (plain text).
//
//   HexEntryModel::Regrouped r = HexEntryModel::regroup("41G42", 5);   // "41 42", caret 5
//   auto* entry = new HexEntryField(field, plain, hex, {.action = [this] { send(); }});
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QEvent;
class QKeyEvent;
class QPlainTextEdit;
class QRadioButton;

class HexEntryModel {
public:
    static constexpr int kHistoryDepth = 10;

    // Special keys as the key filter sees them.
    enum Key : char16_t { KeyEnter = 3, KeyBackspace = 8, KeyReturn = 13, KeyLeft = 28, KeyRight = 29, KeyUp = 30, KeyDown = 31 };
    enum class KeyDecision { PressAction, SwitchFormat, LeaveToField, Consume };
    static KeyDecision filterKey(QChar key, bool hexMode, bool shift, bool alt);

    struct Regrouped {
        QString text;
        int caret = 0;
    };
    // Upper-case digit pairs with single blanks; everything else dropped; the caret follows.
    static Regrouped regroup(const QString& text, int caret);

    // Caret after a format switch: at the end stays at the end, else x3 to hex, /3 to plain.
    static int caretToHex(int caret, int oldLength, int newLength);
    static int caretToPlain(int caret, int oldLength, int newLength);

    // The field's texts after its latest changes, oldest first.
    void record(const QString& text);
    void clearHistory() { m_history.clear(); }
    const QStringList& history() const { return m_history; }
    // The text before the latest change, taken out of the history with that change; none
    // when fewer than two texts are recorded.
    std::optional<QString> undo();

private:
    QStringList m_history;
};

class HexEntryField : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> action;          // Shift+Return
        std::function<QByteArray()> source;    // the text a format switch converts; empty: the field's own
        bool ownUndo = false;                  // Ctrl+Z in hex mode is the history's undo
        std::function<void()> beep;
    };
    HexEntryField(QPlainTextEdit* field, QRadioButton* plain, QRadioButton* hex, Hooks hooks);

    bool hexMode() const;
    // Selects a format; the text is converted as for a click on its button.
    void setHexMode(bool hex);
    // Selects a format without converting the text (a dialog opening on a stored search).
    void selectFormatKeepingText(bool hex);
    // The window's own undo in hex mode; false in plain mode (the field's own undo acts).
    bool undo();
    const HexEntryModel& model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged();
    void formatSwitched(bool hex);
    bool keyPressed(QKeyEvent* event);
    void applyWrapMode(bool hex);

    QPointer<QPlainTextEdit> m_field;
    QPointer<QRadioButton> m_plain;
    QPointer<QRadioButton> m_hex;
    Hooks m_hooks;
    HexEntryModel m_model;
    bool FormattingHex = false;
    bool m_keepText = false;
};
