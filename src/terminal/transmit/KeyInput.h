// KeyInput: what a typed key sends. A key reaches the terminal as a short string whose first
// character is its code (table below; a key pressed with Ctrl arrives as its control
// character); terminalKey() makes that string from a Qt key event's key, text and modifiers.
// The enter-key emulation turns Return and keypad Enter into the window's chosen sequence,
// overridden by Shift (CR), Alt (LF) or both (CR LF); rawKeyBytes() is the raw-mode choice
// of the bytes for one key.
//
//   terminalKey(Qt::Key_Up, {}, Qt::NoModifier)          -> "\x1E"
//   rawKeyBytes("\x1E", false, options)                   -> ESC "[A" with EmulateSpecialKeys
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

// The code of a key: its first character, 0 for an empty key.
int keyCode(const QString& key);

// The key string of a key event; empty for keys that send nothing (modifiers, function keys).
QString terminalKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers);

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
QByteArray rawKeyBytes(const QString& key, bool ctrl, const RawKeyOptions& options);
