// What a key sends: key events read as the terminal's key codes (Ctrl letters as control
// characters, keypad Enter apart from Ctrl+C), the enter-key emulation with its Shift and
// Alt overrides, and the raw-mode choice of bytes (special keys, Tab replacement).
#include "TestRegistry.h"
#include "terminal/transmit/KeyInput.h"

#include <QTest>

// Qt Test runs a test slot once for each row its _data() partner adds, and the columns reach it by
// name through QFETCH. The functions under test are free functions, so the rows share no state and
// can be added or moved freely.
class tst_KeyInput : public QObject {
    Q_OBJECT
private slots:
    void keyEvents_data();
    void keyEvents();
    void ctrlCharacter_data();
    void ctrlCharacter();
    void enterEmulation_data();
    void enterEmulation();
    void numPadEnterTouchesOnlyByte3();
    void rawKeys_data();
    void rawKeys();
};

void tst_KeyInput::keyEvents_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code");
    // Modifiers travel as int because a streamed value must have exactly its column's type;
    // keyEvents() turns them back into Qt::KeyboardModifiers.
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << none << "a" << int('a');
    // Ctrl+C can arrive with the text "c" or with the control character already made. Both this
    // row and the next must end as byte 3.
    QTest::newRow("Ctrl+C as plain key") << int(Qt::Key_C) << "c" << ctrl << "\x03" << 3;
    QTest::newRow("Ctrl+C as control char") << int(Qt::Key_C) << "\x03" << ctrl << "\x03" << 3;
    // The event brings "\r", yet the key's text becomes "\x03", as for Ctrl+C. Text alone can't
    // tell the two apart, which is why the code is compared as well.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << int(Qt::KeypadModifier) << "\x03" << int(KeyCode::NumPadEnter);
    QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << none << "\r" << int(KeyCode::Return);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << "\r" << ctrl << "\r" << int(KeyCode::Return);
    // Navigation keys bring no text of their own, so a control character stands in for them.
    // Home's "\x01" is also what Ctrl+A gives, so later steps need to know whether Ctrl was held.
    QTest::newRow("Home") << int(Qt::Key_Home) << "" << none << "\x01" << int(KeyCode::Home);
    QTest::newRow("End") << int(Qt::Key_End) << "" << none << "\x04" << int(KeyCode::End);
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << "" << none << "\x0B" << int(KeyCode::PageUp);
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << "" << none << "\x0C" << int(KeyCode::PageDown);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << "\x1B" << none << "\x1B" << int(KeyCode::Esc);
    QTest::newRow("Left") << int(Qt::Key_Left) << "" << none << "\x1C" << int(KeyCode::Left);
    QTest::newRow("Right") << int(Qt::Key_Right) << "" << none << "\x1D" << int(KeyCode::Right);
    QTest::newRow("Up") << int(Qt::Key_Up) << "" << none << "\x1E" << int(KeyCode::Up);
    QTest::newRow("Down") << int(Qt::Key_Down) << "" << none << "\x1F" << int(KeyCode::Down);
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << none << "\t" << int(KeyCode::Tab);
    // An e followed by a combining accent is two QChars. The text keeps both, while the code holds
    // just the first, 'e' (101).
    QTest::newRow("composed text keeps its first character as code") << int(Qt::Key_unknown) << "e\u0301" << none
                                                                       << "e\u0301" << int('e');
    QTest::newRow("Shift alone sends nothing") << int(Qt::Key_Shift) << "" << int(Qt::ShiftModifier) << "" << 0;
    QTest::newRow("F5 sends nothing") << int(Qt::Key_F5) << "" << none << "" << 0;
}

void tst_KeyInput::keyEvents()
{
    QFETCH(int, qtKey);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, key);
    QFETCH(int, code);
    const TerminalKey k = terminalKey(qtKey, text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(k.text, key);
    QCOMPARE(k.code, code);
}

void tst_KeyInput::ctrlCharacter_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    // The expected string is built from QChar(0), since a "\0" literal would end at its first byte
    // and give an empty string. The code of @ is 64, and 64 - 64 = 0.
    QTest::newRow("@") << "@" << QString(QChar(0));
    QTest::newRow("A") << "A" << "\x01";
    // The upper range ends here: _ is 95, and 95 - 64 = 31.
    QTest::newRow("_") << "_" << "\x1F";
    QTest::newRow("a") << "a" << "\x01";
    // Small letters count from 96, so a (97) gives 1 and { (123) gives 27. The neighbours of this
    // range, the grave accent (96) and | (124), stay as they are.
    QTest::newRow("{") << "{" << "\x1B";
    QTest::newRow("only the first character counts") << "cx" << "\x03";
    QTest::newRow("grave accent unchanged") << "`" << "`";
    QTest::newRow("| unchanged") << "|" << "|";
    QTest::newRow("empty unchanged") << "" << "";
}

void tst_KeyInput::ctrlCharacter()
{
    QFETCH(QString, key);
    QFETCH(QString, result);
    // The leading :: is needed because inside the class the plain name means this test slot, which
    // takes no argument.
    QCOMPARE(::ctrlCharacter(key), result);
}

void tst_KeyInput::enterEmulation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("custom");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("CRLF") << 0 << QByteArray() << false << false << QByteArray("\r") << QByteArray("\r\n");
    QTest::newRow("CR") << 1 << QByteArray() << false << false << QByteArray("\r") << QByteArray("\r");
    QTest::newRow("LF") << 2 << QByteArray() << false << false << QByteArray("\r") << QByteArray("\n");
    QTest::newRow("custom") << 3 << QByteArray("\x04!") << false << false << QByteArray("\r") << QByteArray("\x04!");
    QTest::newRow("custom but empty is nothing") << 3 << QByteArray() << false << false << QByteArray("\r") << QByteArray();
    QTest::newRow("None") << 4 << QByteArray() << false << false << QByteArray("\r") << QByteArray();
    QTest::newRow("unknown mode leaves text") << 9 << QByteArray() << false << false << QByteArray("a\r") << QByteArray("a\r");
    // Shift and Alt override the mode: Shift alone gives CR even where the mode sends nothing, Alt
    // alone gives LF and ignores the custom bytes, and both together give CR LF.
    QTest::newRow("Shift: CR in mode None") << 4 << QByteArray() << true << false << QByteArray("\r") << QByteArray("\r");
    QTest::newRow("Alt: LF in mode Custom") << 3 << QByteArray("x") << false << true << QByteArray("\r") << QByteArray("\n");
    QTest::newRow("Shift+Alt: CR LF") << 1 << QByteArray() << true << true << QByteArray("\r") << QByteArray("\r\n");
    // CR LF counts as one line ending. With mode CR, "a\r\nb" becomes "a\rb", not "a\r\rb".
    QTest::newRow("every line ending") << 1 << QByteArray() << false << false << QByteArray("a\r\nb\nc")
                                       << QByteArray("a\rb\rc");
    QTest::newRow("no line ending") << 0 << QByteArray() << false << false << QByteArray("abc") << QByteArray("abc");
}

void tst_KeyInput::enterEmulation()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, custom);
    QFETCH(bool, shift);
    QFETCH(bool, alt);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, result);
    QCOMPARE(emulateEnterKey(text, {mode, custom}, shift, alt), result);
    // The keypad Enter key follows the same choice for its own code.
    QByteArray keypad = text;
    // CR LF has to be replaced first, or it would turn into two bytes 3 and be emulated twice.
    // "a\r\nb\nc" becomes "a\x03b\x03c", which mode 1 turns into the same "a\rb\rc" as above.
    keypad.replace("\r\n", "\x03").replace('\r', '\x03').replace('\n', '\x03');
    // An unknown mode leaves its input alone, so for mode 9 the keypad text itself is expected,
    // still with byte 3 and not with CR.
    QCOMPARE(emulateNumPadEnterKey(keypad, {mode, custom}, shift, alt), mode == 9 ? keypad : result);
}

// Line endings already in the text must survive: in mode 2 just the last byte changes, from 3 to
// LF.
void tst_KeyInput::numPadEnterTouchesOnlyByte3()
{
    QCOMPARE(emulateNumPadEnterKey("a\r\n\x03", {2, {}}, false, false), QByteArray("a\r\n\n"));
}

void tst_KeyInput::rawKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("special");
    // A negative count switches Tab replacement off in rawKeys(). Zero leaves it on, and the Tab
    // then vanishes.
    QTest::addColumn<int>("tabSpaces");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("letter") << "a" << false << false << -1 << QByteArray("a");
    QTest::newRow("Return by emulation (CR LF)") << "\r" << false << false << -1 << QByteArray("\r\n");
    // "\r" with Ctrl is a typed Ctrl+M, so it skips the enter emulation that turns the same text
    // into CR LF in the row above. The Ctrl flag parts keypad Enter from Ctrl+C in the same way.
    QTest::newRow("Ctrl+M is byte 13") << "\r" << true << false << -1 << QByteArray("\r");
    QTest::newRow("keypad Enter by emulation (CR)") << "\x03" << false << false << -1 << QByteArray("\r");
    QTest::newRow("Ctrl+C is byte 3") << "\x03" << true << false << -1 << QByteArray("\x03");
    QTest::newRow("Up as escape sequence") << "\x1E" << false << true << -1 << QByteArray("\x1B[A");
    QTest::newRow("Home as escape sequence") << "\x01" << false << true << -1 << QByteArray("\x1B[H");
    QTest::newRow("End as escape sequence") << "\x04" << false << true << -1 << QByteArray("\x1B[F");
    QTest::newRow("Home plain") << "\x01" << false << false << -1 << QByteArray("\x01");
    // Ctrl wins over the escape sequences: with both flags set, the byte goes out unchanged.
    QTest::newRow("Ctrl+Home stays byte 1") << "\x01" << true << true << -1 << QByteArray("\x01");
    QTest::newRow("Page Up is byte 11") << "\x0B" << false << true << -1 << QByteArray("\x0B");
    // The number of blanks is capped at 32, so 40 gives 32.
    QTest::newRow("Tab as 40 blanks is 32") << "\t" << false << false << 40 << QByteArray(32, ' ');
    QTest::newRow("Tab as 0 blanks is nothing") << "\t" << false << false << 0 << QByteArray();
    QTest::newRow("Tab as 3 blanks") << "\t" << false << false << 3 << QByteArray("   ");
    QTest::newRow("UTF-8 text") << QString::fromUtf8("é") << false << false << -1 << QByteArray("\xC3\xA9");
}

void tst_KeyInput::rawKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, ctrl);
    QFETCH(bool, special);
    QFETCH(int, tabSpaces);
    QFETCH(QByteArray, bytes);
    RawKeyOptions o;
    // Return and keypad Enter get different modes, 0 and 1, so that a mix-up of the two settings
    // shows as CR LF against CR.
    o.enter = {0, {}};
    o.numPadEnter = {1, {}};
    o.emulateSpecialKeys = special;
    o.replaceTab = tabSpaces >= 0;
    o.tabSpaces = tabSpaces;
    QCOMPARE(rawKeyBytes(TerminalKey::typed(key), ctrl, o), bytes);
}

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has its
// meta-object code there; without it the test doesn't link.
QUILLMAR_TEST_GUILESS_MAIN(tst_KeyInput)
#include "tst_KeyInput.moc"
