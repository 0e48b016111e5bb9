// Special-character handling as a table: each row names the options it turns on, the bytes
// in, whether it is for a capture, and the bytes out.
#include "TestRegistry.h"
#include "terminal/receive/SpecialCharacters.h"

#include <QTest>

using Options = QStringList;
// Needed so that a test column can hold an option list, as addColumn and QFETCH carry their values
// through the meta-type system.
Q_DECLARE_METATYPE(Options)

class tst_SpecialCharacters : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the two by the _data suffix: handle() runs once for each row that
    // handle_data() adds.
    void handle_data();
    void handle();
    void tabExpansionColumns();
    void hugeCursorBackIsBounded();
};

namespace {

// Starts from the struct's defaults and changes only what the names ask for. A name that is not in
// the chain ends the run through qFatal, so a misspelt option cannot turn into a row that tests
// nothing. The tab and the spaces names write the same fields, so with two of a kind the last one
// wins.
SpecialCharOptions scTestOptions(const QStringList& on)
{
    SpecialCharOptions o;
    o.ConvertNonPrint = false;  // rows that want it say so
    for (const QString& name : on) {
        if (name == "FF") o.EnableFormFeed = true;
        else if (name == "clear") o.HandleEscClear = true;
        else if (name == "filter") o.FilterASCIIescapeSequences = true;
        else if (name == "ansi") o.HandleANSIFormatting = true;
        else if (name == "escD") o.ConvertESCD = true;
        else if (name == "bell") o.EnableBell = true;
        else if (name == "EOT") o.EnableEOT = true;
        else if (name == "end") o.HandleEscEnd = true;
        else if (name == "ETX") o.EnableETX = true;
        else if (name == "home") o.HandleEscHome = true;
        else if (name == "noLF") o.IgnoreLineFeed = true;
        else if (name == "combineCR") o.CombineCR = true;
        else if (name == "BS") o.EnableBackspace = true;
        else if (name == "realCR") o.UseRealCR = true;
        else if (name == "tab8") { o.FormatTABtext = true; o.FormatTABtextColumnWidth = 8; }
        else if (name == "tab0") { o.FormatTABtext = true; o.FormatTABtextColumnWidth = 0; }
        else if (name == "spaces2") { o.ReplaceSpacesWithTAB = true; o.ReplaceSpacesWithTABthreshold = 2; }
        else if (name == "spaces1") { o.ReplaceSpacesWithTAB = true; o.ReplaceSpacesWithTABthreshold = 1; }
        else if (name == "spaces0") { o.ReplaceSpacesWithTAB = true; o.ReplaceSpacesWithTABthreshold = 0; }
        else if (name == "nonprint") o.ConvertNonPrint = true;
        else if (name == "msb") o.RemoveHighBit = true;
        else qFatal("unknown option %s", qPrintable(name));
    }
    return o;
}

} // namespace

void tst_SpecialCharacters::handle_data()
{
    // Names and types here must match the QFETCH calls in handle(), and each row streams its
    // values in this order.
    QTest::addColumn<Options>("on");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // Kept apart from the text after it, because a hex escape takes in every hex digit that
    // follows: a letter such as b or c would become part of the number.
    const QByteArray esc("\x1b");

    QTest::newRow("empty") << Options{"nonprint", "realCR"} << false << QByteArray() << QByteArray();
    QTest::newRow("nothing on") << Options{} << false << QByteArray("a\x07\x04\tb") << QByteArray("a\x07\x04\tb");
    // Clear codes go only in a capture; the display path has cut the data already.
    QTest::newRow("FF kept for display") << Options{"FF", "clear"} << false << QByteArray("a\x0c" + esc + "[2Jb")
                                         << QByteArray("a\x0c" + esc + "[2Jb");
    QTest::newRow("FF removed for capture") << Options{"FF", "clear"} << true << QByteArray("a\x0c" + esc + "[2Jb")
                                            << QByteArray("ab");
    // With its option off the form feed is not cut out, so it reaches the non-print step and turns
    // into a dot.
    QTest::newRow("FF off in capture becomes dot") << Options{"nonprint"} << true << QByteArray("a\x0c") << QByteArray("a.");
    // The literal is split after \x07 because the a would be read as a third hex digit.
    QTest::newRow("control codes by option") << Options{"bell", "EOT", "ETX"} << false << QByteArray("\x07" "a\x04\x03")
                                             << QByteArray("a");
    // The length is given because the text begins with NUL. The first seven bytes, TAB among them,
    // become dots; CR and LF stay.
    QTest::newRow("nonprint") << Options{"nonprint"} << false << QByteArray("\x00\x03\x04\x07\x08\t\x0c\r\nx", 10)
                              << QByteArray(".......\r\nx");
    // Long enough to be taken eight bytes at a time, the marked bytes anywhere in a word.
    QTest::newRow("nonprint in a long text") << Options{"nonprint"} << false
                                             << QByteArray("abcdefgh\x01ijklmnop\x1fqrstu\x7f\xc3\xa9\x80 xyz\x02\x03")
                                             << QByteArray("abcdefgh.ijklmnop.qrstu\x7f\xc3\xa9\x80 xyz..");
    // 0xe1 becomes 0x61 (a) and 0xc8 becomes 0x48 (H). The NUL made from 0x80 stays, although a
    // NUL in the input is dropped when nonprint is off, so the dropping must not come after the
    // bit is cleared.
    QTest::newRow("msb in a long text") << Options{"msb"} << false << QByteArray("\xe1\xe2\xe3 abcd\xc8\xff\x80xyz\xb1")
                                        << QByteArray("abc abcdH\x7f\x00xyz1", 15);
    QTest::newRow("nonprint ESC for display") << Options{"nonprint"} << false << QByteArray(esc + "x") << QByteArray(".x");
    // The display still needs the ESC to format the text; a capture does not, so the next row
    // expects a dot.
    QTest::newRow("nonprint ESC kept with ANSI") << Options{"nonprint", "ansi"} << false << QByteArray(esc + "x")
                                                 << QByteArray(esc + "x");
    QTest::newRow("nonprint ESC in capture even with ANSI") << Options{"nonprint", "ansi"} << true << QByteArray(esc)
                                                            << QByteArray(".");
    QTest::newRow("no nonprint drops NUL") << Options{} << false << QByteArray("a\0b\x01", 4) << QByteArray("ab\x01");
    // LF goes first, which leaves two CRs side by side to be combined. In the other order both
    // would stay.
    QTest::newRow("ignore LF and combine CR") << Options{"noLF", "combineCR"} << false << QByteArray("\r\n\r\n")
                                              << QByteArray("\r");
    QTest::newRow("combine CR only adjacent") << Options{"combineCR"} << false << QByteArray("\r\n\r\r\r")
                                              << QByteArray("\r\n\r");
    // The first backspace has nothing to erase and just vanishes; 0x08 then takes the b, and 0x7f
    // takes the c in the same way.
    QTest::newRow("BS erases") << Options{"BS"} << false << QByteArray("\x08" "ab\x08" "c\x7f" "d") << QByteArray("ad");
    // Erasing works on bytes, not characters, so the first half of the two-byte character is left
    // behind.
    QTest::newRow("BS after two-byte char") << Options{"BS"} << false << QByteArray("\xc3\xa9\x08") << QByteArray("\xc3");
    // Each CR goes back to the start and the new text covers only its own length: abc, then dec,
    // then fec.
    QTest::newRow("real CR overwrites") << Options{"realCR"} << false << QByteArray("abc\rde\rf") << QByteArray("fec");
    QTest::newRow("real CR at end") << Options{"realCR"} << false << QByteArray("abc\r") << QByteArray("abc");
    QTest::newRow("real CR before LF") << Options{"realCR"} << false << QByteArray("a\r\nb") << QByteArray("a\nb");
    // The CR goes back past the LF to the start of the text, so X replaces the a and not the c. In
    // the next row, where the text begins with LF, the return stops just after it.
    QTest::newRow("real CR segment") << Options{"realCR"} << false << QByteArray("ab\ncd\rX") << QByteArray("Xb\ncd");
    QTest::newRow("real CR after LF line") << Options{"realCR"} << false << QByteArray("\nabc\rX") << QByteArray("\nXbc");
    QTest::newRow("escapes removed") << Options{"filter"} << false << QByteArray("a" + esc + "[1;31mb" + esc + "Mc")
                                     << QByteArray("abc");
    // With no letter to end the sequence only ESC and the bracket are removed, and the digits stay
    // as text.
    QTest::newRow("ESC [ without letter") << Options{"filter"} << false << QByteArray("a" + esc + "[12;") << QByteArray("a12;");
    // The search for the ending letter does not stop at a line end: it takes 12, CR, LF and the a.
    QTest::newRow("sequence runs across lines") << Options{"filter"} << false << QByteArray(esc + "[12\r\nabc")
                                                << QByteArray("bc");
    // A control byte after ESC does not make a sequence, so the filter leaves both bytes and
    // nonprint turns each into a dot.
    QTest::newRow("ESC with low byte stays") << Options{"filter", "nonprint"} << false << QByteArray(esc + "\x01x")
                                             << QByteArray("..x");
    QTest::newRow("SGR kept with ANSI") << Options{"filter", "ansi"} << false
                                        << QByteArray(esc + "[1;31mA" + esc + "[2J" + esc + "[;H")
                                        << QByteArray(esc + "[1;31mA");
    QTest::newRow("SGR removed for capture") << Options{"filter", "ansi"} << true << QByteArray(esc + "[31mA")
                                             << QByteArray("A");
    // The clear option shields its own code from the filter; the home code, whose option is off
    // here, and ESC [K are removed.
    QTest::newRow("protected codes") << Options{"filter", "clear"} << false
                                     << QByteArray(esc + "[2J" + esc + "[;H" + esc + "[Ka") << QByteArray(esc + "[2Ja");
    QTest::newRow("home and end removed") << Options{"filter", "home", "end"} << false
                                          << QByteArray("a" + esc + "[;Hb" + esc + "[;F") << QByteArray("ab");
    // The sequence becomes three 0x08 bytes, which the backspace step then applies: abcd shrinks
    // to a before X is added. This needs the conversion to run before the erasing.
    QTest::newRow("cursor back erases") << Options{"filter", "escD", "BS"} << false << QByteArray("abcd" + esc + "[3DX")
                                        << QByteArray("aX");
    // A missing number counts as no step back; counted as one, it would erase the b.
    QTest::newRow("cursor back without number") << Options{"filter", "escD", "BS"} << false
                                                << QByteArray("ab" + esc + "[D") << QByteArray("ab");
    QTest::newRow("cursor back dots without BS") << Options{"filter", "escD", "nonprint"} << false
                                                 << QByteArray("ab" + esc + "[2D") << QByteArray("ab..");
    QTest::newRow("cursor back needs the filter") << Options{"escD"} << false << QByteArray("a" + esc + "[2D")
                                                  << QByteArray("a" + esc + "[2D");
    QTest::newRow("TAB at start") << Options{"tab8"} << false << QByteArray("\tx") << QByteArray("        x");
    // TAB formatting also rewrites line ends, even in a text without a TAB: a lone CR, a lone LF
    // and a CR LF each come out as CR LF.
    QTest::newRow("line ends uniform") << Options{"tab8"} << false << QByteArray("a\rb\nc\r\n") << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("TAB width 0 dropped") << Options{"tab0"} << false << QByteArray("a\tb") << QByteArray("ab");
    // A single blank is under the threshold and stays; a run that reaches it becomes one TAB
    // whatever its length.
    QTest::newRow("runs of two blanks") << Options{"spaces2"} << false << QByteArray("a b  c    d") << QByteArray("a b\tc\td");
    QTest::newRow("threshold 1") << Options{"spaces1"} << false << QByteArray("a b") << QByteArray("a\tb");
    // Zero switches the replacement off, even though its flag is set.
    QTest::newRow("threshold 0") << Options{"spaces0"} << false << QByteArray("a  b") << QByteArray("a  b");
    // Expansion runs first: the TAB at column 2 becomes six blanks, and that run is then turned
    // back into one TAB.
    QTest::newRow("expanded TAB back to TAB") << Options{"tab8", "spaces2"} << false << QByteArray("ab\tc")
                                              << QByteArray("ab\tc");
    // Blanks are replaced before the non-print step, which therefore sees the new TAB and makes it
    // a dot.
    QTest::newRow("made TAB becomes dot") << Options{"spaces2", "nonprint"} << false << QByteArray("a  b") << QByteArray("a.b");
    QTest::newRow("bit 7") << Options{"msb"} << false << QByteArray("\xc3\xa9") << QByteArray("\x43\x29");
}

void tst_SpecialCharacters::handle()
{
    QFETCH(Options, on);
    QFETCH(bool, capture);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(SpecialCharacters::handle(in, scTestOptions(on), capture), out);
}

void tst_SpecialCharacters::tabExpansionColumns()
{
    const SpecialCharOptions tabs = scTestOptions({"tab8"});
    // After eight characters the column is already a tab stop, so the TAB fills a whole eight;
    // after nine, in the next check, only seven are left to column 16.
    QCOMPARE(SpecialCharacters::handle("12345678\tx", tabs, false), QByteArray("12345678        x"));
    QCOMPARE(SpecialCharacters::handle("123456789\tx", tabs, false), QByteArray("123456789       x"));
    // A CR LF split between two texts filtered each on its own gives two line breaks.
    QCOMPARE(SpecialCharacters::handle("a\r", tabs, false) + SpecialCharacters::handle("\nb", tabs, false),
             QByteArray("a\r\n\r\nb"));
}

// The count comes from the data, so without a limit a few bytes of input could ask for almost a
// gigabyte of output.
void tst_SpecialCharacters::hugeCursorBackIsBounded()
{
    // Backspace and nonprint stay off so that the 0x08 bytes reach the output and can be counted.
    SpecialCharOptions o = scTestOptions({"filter", "escD"});
    const QByteArray out = SpecialCharacters::handle("\x1b[999999999D", o, false);
    QCOMPARE(out, QByteArray(SpecialCharacters::kMaxCursorBack, '\x08'));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SpecialCharacters)
#include "tst_SpecialCharacters.moc"
