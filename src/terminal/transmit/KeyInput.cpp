/*
 * Turns a key press into bytes in two stages. terminalKey reduces the Qt event to a code and a
 * text, looking in the coded-key table first; rawKeyBytes then chooses the bytes, using the Enter
 * emulation or the escape sequence table where they apply. Key codes share their numbers with
 * control characters, so the second stage needs the ctrl flag to tell them apart. No state is kept
 * between keys.
 */
#include "terminal/transmit/KeyInput.h"

#include "formats/SettingBounds.h"

#include <algorithm>
#include <optional>

namespace {

// Return and keypad Enter have separate codes so that each can follow its own emulation, while
// Backtab shares the code of Tab.
struct NamedKey {
    int qtKey;
    char code;
};

// Keys that arrive as a code of their own rather than as their text.
constexpr NamedKey kCodedKeys[] = {
    {Qt::Key_Home, KeyCode::Home},     {Qt::Key_End, KeyCode::End},
    {Qt::Key_PageUp, KeyCode::PageUp}, {Qt::Key_PageDown, KeyCode::PageDown},
    {Qt::Key_Return, KeyCode::Return}, {Qt::Key_Enter, KeyCode::NumPadEnter},
    {Qt::Key_Tab, KeyCode::Tab},       {Qt::Key_Backtab, KeyCode::Tab},
    {Qt::Key_Escape, KeyCode::Esc},    {Qt::Key_Left, KeyCode::Left},
    {Qt::Key_Right, KeyCode::Right},   {Qt::Key_Up, KeyCode::Up},
    {Qt::Key_Down, KeyCode::Down},     {Qt::Key_Backspace, 8},
    {Qt::Key_Delete, 127},
};

struct SpecialKey {
    int code;
    const char* sequence;  // sent after ESC
};

// Coded keys without a row here, such as PageUp, send their code as a single byte even when
// special keys are emulated.
constexpr SpecialKey kSpecialKeySequences[] = {
    {KeyCode::Left, "[D"}, {KeyCode::Right, "[C"}, {KeyCode::Up, "[A"},
    {KeyCode::Down, "[B"}, {KeyCode::Home, "[H"},  {KeyCode::End, "[F"},
};

// The sequence of the key, or none when the text is to stay unchanged.
std::optional<QByteArray> enterSequence(const EnterEmulation& e, bool shift, bool alt)
{
    if (shift && !alt)
        return QByteArray("\r");
    if (alt && !shift)
        return QByteArray("\n");
    if (shift && alt)
        return QByteArray("\r\n");
    // Mode 4 returns an empty sequence, which deletes the line ends, whereas nullopt makes the
    // callers return the text untouched. A single modifier or both together never get this far, so
    // they override even mode 4.
    switch (e.mode) {
    case 0: return QByteArray("\r\n");
    case 1: return QByteArray("\r");
    case 2: return QByteArray("\n");
    case 3: return e.custom;
    case 4: return QByteArray();
    default: return std::nullopt;
    }
}

}  // namespace

QString ctrlCharacter(const QString& key)
{
    // An empty key counts as 0, which lies outside both ranges, so it comes back empty.
    const int b = key.isEmpty() ? 0 : key.at(0).unicode();
    if (b >= 64 && b <= 95)
        return QString(QChar(b - 64));
    if (b >= 97 && b <= 123)
        return QString(QChar(b - 96));
    return key;
}

TerminalKey terminalKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers)
{
    // The table is searched before Ctrl is looked at, so Ctrl+Home is still the coded Home key.
    for (const NamedKey& k : kCodedKeys)
        if (k.qtKey == qtKey)
            return TerminalKey::coded(k.code);
    if (modifiers & Qt::ControlModifier) {
        // Some platforms deliver the control character, others the plain key with Ctrl.
        if (!text.isEmpty() && text.at(0).unicode() < 32)
            return TerminalKey::typed(text);
        // In this range Qt's key values equal the ASCII codes. Letters arrive as capitals, hence
        // the lowering without Shift; either case gives the same control character: C is 67 - 64 =
        // 3 and c is 99 - 96 = 3.
        if (qtKey >= 0x20 && qtKey <= 0x7E) {
            QChar c(qtKey);
            if (!(modifiers & Qt::ShiftModifier) && c.isLetter())
                c = c.toLower();
            return TerminalKey::typed(ctrlCharacter(QString(c)));
        }
    }
    return TerminalKey::typed(text);
}

QByteArray emulateEnterKey(QByteArrayView text, const EnterEmulation& e, bool shift, bool alt)
{
    const std::optional<QByteArray> seq = enterSequence(e, shift, alt);
    if (!seq)
        return text.toByteArray();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += *seq;
            // The LF of a CR LF pair is skipped so that the pair counts as one line end: in mode
            // 1, "a", CR, LF, "b" becomes "a", CR, "b".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += *seq;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray emulateNumPadEnterKey(QByteArrayView text, const EnterEmulation& e, bool shift, bool alt)
{
    const std::optional<QByteArray> seq = enterSequence(e, shift, alt);
    if (!seq)
        return text.toByteArray();
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\x03')
            out += *seq;
        else
            out += c;
    }
    return out;
}

QByteArray rawKeyBytes(const TerminalKey& key, bool ctrl, const RawKeyOptions& o)
{
    const int code = key.code;
    const QByteArray text = key.text.toUtf8();
    QByteArray data;
    // Ctrl+M has code 13 and a one-character text, exactly like Return; taking ctrl first sends it
    // as a plain CR without emulation.
    if (ctrl) {
        data = text;
    } else if (key.text.size() == 1 && code == KeyCode::Return) {
        // The length test in this branch keeps a longer text that merely begins with CR from being
        // rewritten.
        data = emulateEnterKey(text, o.enter, o.shift, o.alt);
    } else if (key.text.size() == 1 && code == KeyCode::NumPadEnter) {
        data = emulateNumPadEnterKey(text, o.numPadEnter, o.shift, o.alt);
    } else {
        data = text;
        if (o.emulateSpecialKeys)
            for (const SpecialKey& s : kSpecialKeySequences)
                if (s.code == code) {
                    data = QByteArray("\x1B") + s.sequence;
                    break;
                }
    }
    // This runs after every branch above and replaces whatever they chose, with the number of
    // spaces first held to the bounds of "TABSpaces".
    if (o.replaceTab && code == KeyCode::Tab)
        data = QByteArray(SettingBounds::clampInt("TABSpaces", o.tabSpaces), ' ');
    return data;
}
