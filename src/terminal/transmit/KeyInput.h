// KeyInput: what a typed key sends. A key reaches the terminal as a TerminalKey: its code
// (table below; a key pressed with Ctrl is its control character, a typed text its first
// character) and the text it sends as it stands; terminalKey() makes it from a Qt key event's
// key, text and modifiers. The enter-key emulation turns Return and keypad Enter into the
// window's chosen sequence, overridden by Shift (CR), Alt (LF) or both (CR LF); rawKeyBytes()
// is the raw-mode choice of the bytes for one key.
//
//   terminalKey(Qt::Key_Up, {}, Qt::NoModifier)          -> {KeyCode::Up, "\x1E"}
//   rawKeyBytes(TerminalKey::coded(KeyCode::Up), false, options)  -> ESC "[A" with EmulateSpecialKeys
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <Qt>

namespace KeyCode {
enum : int {
    Home = 1,
    NumPadEnter = 3,
    End = 4,
    Tab = 9,
    PageUp = 11,
    PageDown = 12,
    Return = 13,
    Esc = 27,
    Left = 28,
    Right = 29,
    Up = 30,
    Down = 31,
};
}  // namespace KeyCode

// One typed key. A coded key's text is its code as one character.
struct TerminalKey {
    int code = 0;  // 0: a key that sends nothing
    QString text;

    static TerminalKey coded(int code) { return {code, QString(QChar(code))}; }
    static TerminalKey typed(const QString& text) { return {text.isEmpty() ? 0 : int(text.at(0).unicode()), text}; }
    bool isEmpty() const { return text.isEmpty(); }
    friend bool operator==(const TerminalKey&, const TerminalKey&) = default;
};

// The key of a key event; empty for keys that send nothing (modifiers, function keys).
TerminalKey terminalKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers);

// The control character of Ctrl with the key's first character: @ A..Z [ \ ] ^ _ give 0..31,
// a..z and { give 1..27; any other key comes back unchanged.
QString ctrlCharacter(const QString& key);

// Enter-key emulation modes: 0 CR LF, 1 CR, 2 LF, 3 custom sequence, 4 nothing.
struct EnterEmulation {
    int mode = 0;
    QByteArray custom;
};

// Every line ending (CR LF, lone CR, lone LF) of `text` replaced by the Return sequence; a
// mode outside 0..4 (with neither Shift nor Alt held) leaves the text unchanged.
QByteArray emulateEnterKey(QByteArrayView text, const EnterEmulation& e, bool shift, bool alt);
// Every byte 3 of `text` replaced by the keypad Enter sequence.
QByteArray emulateNumPadEnterKey(QByteArrayView text, const EnterEmulation& e, bool shift, bool alt);

struct RawKeyOptions {
    EnterEmulation enter;
    EnterEmulation numPadEnter;
    bool shift = false;
    bool alt = false;
    bool emulateSpecialKeys = false;
    bool replaceTab = false;
    int tabSpaces = 4;
};

// The bytes one key sends in raw mode (may be empty: nothing is sent).
QByteArray rawKeyBytes(const TerminalKey& key, bool ctrl, const RawKeyOptions& options);
