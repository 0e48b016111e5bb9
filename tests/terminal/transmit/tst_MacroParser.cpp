// The macro language read into parts: repeat tags, delay/rts/dtr/break tags and their
// arguments, other tags as text, escaped brackets, line breaks inside tags; the escapes of
// a text part; delay lengths; a macro read from pieces, a text file among them, as it reads
// from one text.
#include "TestRegistry.h"
#include "terminal/transmit/MacroParser.h"

#include <QTemporaryDir>
#include <QTest>

// Two ways of reading a macro are held against each other: parseMacro() gives the whole program at
// once, MacroReader hands out parts with text cut to a maximum size. Cuts may fall differently, so
// the tests compare text only after expanding and joining it.
class tst_MacroParser : public QObject {
    Q_OBJECT
private slots:
    void parts_data();
    void parts();
    void escapes_data();
    void escapes();
    void seconds_data();
    void seconds();
    void longTextComesInPieces();
    void tinyPiecesKeepTheTags();
    void piecesNeverSplitAnEscape_data();
    void piecesNeverSplitAnEscape();
    void aFileAmongThePiecesReadsAsOneText();
};

// The parts as one line of text: T"text" D"arg" R"arg" S"arg" B"arg" (S for DTR).
static QString describeMacroParts(const MacroProgram& p)
{
    // Indexed by the value of MacroPart::Types, so the letters must follow the order of that enum:
    // text 0, delay 1, RTS 2, DTR 3, break 4.
    static const char kinds[] = {'T', 'D', 'R', 'S', 'B'};
    QStringList out;
    for (const MacroPart& part : p.parts)
        out << QString(QChar(kinds[part.Type()])) + '"' + QString::fromLatin1(part.Value()) + '"';
    return QString::number(p.repeatCount) + ": " + out.join(' ');
}

void tst_MacroParser::parts_data()
{
    QTest::addColumn<QByteArray>("macro");
    QTest::addColumn<QString>("parts");
    // Parsing leaves \r as two characters; expandMacroEscapes() turns it into a byte later.
    // Escaped brackets are different and lose their backslash during parsing.
    QTest::newRow("plain text, once") << QByteArray("ATZ\\r") << "1: T\"ATZ\\r\"";
    // The repeat tag is taken out before the text is split, so "AT" and "\r" join into one part.
    QTest::newRow("repeat anywhere") << QByteArray("AT<repeat 3>\\r") << "3: T\"AT\\r\"";
    QTest::newRow("repeat without digits") << QByteArray("<REPEAT>x") << "0: T\"x\"";
    QTest::newRow("repeat with a tab before the digits") << QByteArray("<repeat\t12>x") << "12: T\"x\"";
    // Nothing is left once the tag is gone, so there is no part at all, not even an empty text.
    QTest::newRow("repeat 0 alone") << QByteArray("<repeat0>") << "0: ";
    QTest::newRow("blank before > is no repeat") << QByteArray("<repeat 3 >") << "1: T\"\" T\"<repeat 3 >\"";
    QTest::newRow("second repeat is text") << QByteArray("<repeat 2>a<repeat 5>")
                                           << "2: T\"a\" T\"<repeat 5>\"";
    // The backslash before the tag doesn't protect it. With the tag removed, that backslash meets
    // the n and the two form an escape.
    QTest::newRow("escaped repeat still counts") << QByteArray("\\<repeat 2>n") << "2: T\"\\n\"";
    QTest::newRow("text, delay, text") << QByteArray("A<delay 1>B") << "1: T\"A\" D\"1\" T\"B\"";
    // A tag is preceded by a text part even if that is empty, but no empty text follows a tag that
    // ends the macro.
    QTest::newRow("leading tag makes an empty text") << QByteArray("<delay 0.5>x") << "1: T\"\" D\"0.5\" T\"x\"";
    QTest::newRow("capitals, no blank") << QByteArray("<DELAY0.5>") << "1: T\"\" D\"0.5\"";
    QTest::newRow("lines and break") << QByteArray("<rts on><dtr OFF><break 0.25>")
                                     << "1: T\"\" R\"on\" T\"\" S\"OFF\" T\"\" B\"0.25\"";
    QTest::newRow("blanks removed from argument") << QByteArray("<rts  o n >") << "1: T\"\" R\"on\"";
    QTest::newRow("other tag is text") << QByteArray("<hello>") << "1: T\"\" T\"<hello>\"";
    QTest::newRow("< without > is text") << QByteArray("a<b") << "1: T\"a<b\"";
    // The line break keeps the < from opening a tag, so everything stays in one text part, unlike
    // <hello>, which is cut off as a part of its own.
    QTest::newRow("tag never spans a line") << QByteArray("<delay\n1>x") << "1: T\"<delay\n1>x\"";
    QTest::newRow("escaped brackets are text") << QByteArray("\\<delay 1\\>") << "1: T\"<delay 1>\"";
    QTest::newRow("escaped > inside a tag") << QByteArray("<hi \\> there>") << "1: T\"\" T\"<hi > there>\"";
    // Backslashes are not paired from the left: the second one escapes the bracket and the first
    // stays as text.
    QTest::newRow("double backslash before a tag") << QByteArray("\\\\<delay 1>") << "1: T\"\\<delay 1>\"";
    QTest::newRow("first < of the line opens") << QByteArray("<<delay 1>") << "1: T\"\" T\"<<delay 1>\"";
    // Expected text and description both go through Latin-1, which maps one byte to one character;
    // read as UTF-8, these bytes would be lost.
    QTest::newRow("high bytes stay") << QByteArray("\xFF<delay 1>\x80") << QString::fromLatin1("1: T\"\xFF\" D\"1\" T\"\x80\"");
}

void tst_MacroParser::parts()
{
    QFETCH(QByteArray, macro);
    QFETCH(QString, parts);
    QCOMPARE(describeMacroParts(parseMacro(macro)), parts);
}

void tst_MacroParser::escapes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("letters") << QByteArray("\\a\\b\\t\\n\\v\\f\\r") << QByteArray("\a\b\t\n\v\f\r");
    QTest::newRow("hex either x") << QByteArray("\\x41\\X42") << QByteArray("AB");
    QTest::newRow("octal") << QByteArray("\\101") << QByteArray("A");
    // Octal 400 is 256, and its low eight bits are 0.
    QTest::newRow("octal 400 is 0") << QByteArray("\\400") << QByteArray(1, '\0');
    QTest::newRow("escaped backslash then n") << QByteArray("\\\\n") << QByteArray("\\n");
    QTest::newRow("unknown escape unchanged") << QByteArray("\\q") << QByteArray("\\q");
    QTest::newRow("hex with one digit unchanged") << QByteArray("\\x4") << QByteArray("\\x4");
    QTest::newRow("capital letters are no escapes") << QByteArray("\\R\\N") << QByteArray("\\R\\N");
    // Hex escapes are expanded before octal ones: \x5c gives a backslash, and the \101 it then
    // forms gives A. An escape can thus be longer than four bytes, which matters wherever text is
    // cut.
    QTest::newRow("a made backslash starts octal") << QByteArray("\\x5c101") << QByteArray("A");
    QTest::newRow("bytes that were placeholders before") << QByteArray("\\\\\x01\x02\x03\x04\x05")
                                                         << QByteArray("\\\x01\x02\x03\x04\x05");
}

void tst_MacroParser::escapes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(expandMacroEscapes(text), bytes);
}

void tst_MacroParser::seconds_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << QByteArray("0.25") << 0.25;
    QTest::newRow("comma") << QByteArray("0,5") << 0.5;
    QTest::newRow("not a number") << QByteArray("abc") << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
    // Reading stops at the first character that can't belong to the number, so "2s" is 2; with no
    // number at the start the result is 0.
    QTest::newRow("number first") << QByteArray("2s") << 2.0;
}

void tst_MacroParser::seconds()
{
    QFETCH(QByteArray, argument);
    QFETCH(double, value);
    QCOMPARE(macroSeconds(argument), value);
    QVERIFY(macroArgumentIsOn("On") && !macroArgumentIsOn("1") && !macroArgumentIsOn(""));
}

void tst_MacroParser::longTextComesInPieces()
{
    QByteArray macro;
    for (int i = 0; i < 400; ++i)
        macro += "ab\\\\\\x41\\101\\<c\\>\\r";  // escapes all over
    macro += "<delay 0>tail";
    MacroReader reader(macro);
    QByteArray joined;
    QList<MacroPart::Types> kinds;
    MacroPart part(MacroPart::MacroText, QByteArray());
    while (reader.next(part, 100)) {
        kinds << part.Type();
        if (part.Type() == MacroPart::MacroText) {
            // Three bytes over the limit of 100 are allowed so that an escape stays whole: \x41
            // beginning at the 100th byte ends at the 103rd.
            QVERIFY(part.Value().size() <= 103);
            joined += expandMacroEscapes(part.Value());
        }
    }
    const MacroProgram whole = parseMacro(macro);
    // Parts 0 and 2 are the texts on either side of the delay, which is part 1.
    QCOMPARE(joined, expandMacroEscapes(whole.parts[0].Value()) + expandMacroEscapes(whole.parts[2].Value()));
    QVERIFY(kinds.size() > 10);
    QCOMPARE(kinds.count(MacroPart::MacroDelay), 1);
}

void tst_MacroParser::tinyPiecesKeepTheTags()
{
    // Pieces smaller than an escape still stop at the tag that follows them.
    const QByteArray macro = "ab<delay 1>c\\x41de<rts on>\\101";
    const MacroProgram whole = parseMacro(macro);
    // A maximum of 0 is included because next() must still move forward then, or the loop below
    // would never end.
    for (qsizetype piece = 0; piece <= 5; ++piece) {
        MacroReader reader(macro);
        QList<MacroPart::Types> kinds;
        QByteArray text;
        MacroPart part(MacroPart::MacroText, QByteArray());
        while (reader.next(part, piece)) {
            if (part.Type() == MacroPart::MacroText) {
                text += expandMacroEscapes(part.Value());
                // How many pieces a text comes in depends on the maximum, so a run of text pieces
                // is noted as one kind.
                if (!kinds.isEmpty() && kinds.last() == MacroPart::MacroText)
                    continue;
            } else {
                QCOMPARE(part.Value(), part.Type() == MacroPart::MacroDelay ? QByteArray("1") : QByteArray("on"));
            }
            kinds << part.Type();
        }
        QCOMPARE(kinds, QList<MacroPart::Types>({MacroPart::MacroText, MacroPart::MacroDelay, MacroPart::MacroText,
                                                  MacroPart::MacroRTS, MacroPart::MacroText}));
        QCOMPARE(text, QByteArray("abcAdeA"));
        QCOMPARE(whole.parts.size(), 5);
    }
}

void tst_MacroParser::piecesNeverSplitAnEscape_data()
{
    // Octal escapes whose digits or backslash other escapes make span more than four bytes.
    QTest::addColumn<QByteArray>("text");
    // \x33 is the digit 3, which makes \034, byte 28. A cut anywhere in these seven bytes would
    // leave the octal escape unfinished.
    QTest::newRow("octal digit from hex") << QByteArray("\\0\\x334");
    QTest::newRow("octal digits from hex") << QByteArray("\\0\\x33\\x34");
    QTest::newRow("backslash and digits from hex") << QByteArray("\\x5c\\x30\\x33\\x34");
    QTest::newRow("escaped bracket between") << QByteArray("\\x5c1\\<01");
    QTest::newRow("run of made backslashes") << QByteArray("\\x5c\\x5c\\x5c\\x5c101\\\\101");
}

void tst_MacroParser::piecesNeverSplitAnEscape()
{
    QFETCH(QByteArray, text);
    // The lead pushes the escape along one byte at a time, so the cuts meet it at different
    // places: 24 leads with 25 sizes make 600 reads a row.
    for (qsizetype lead = 0; lead < 24; ++lead) {
        const QByteArray macro = QByteArray(lead, 'A') + text + "z";
        const QByteArray whole = expandMacroEscapes(parseMacro(macro).parts.value(0, MacroPart(MacroPart::MacroText, {})).Value());
        for (qsizetype piece = 0; piece <= 24; ++piece) {
            MacroReader reader(macro);
            QByteArray joined;
            MacroPart part(MacroPart::MacroText, QByteArray());
            while (reader.next(part, piece))
                joined += expandMacroEscapes(part.Value());
            QVERIFY2(joined == whole, qPrintable(QString("lead %1, piece %2: %3").arg(lead).arg(piece).arg(QString::fromLatin1(joined.toHex()))));
        }
    }
}

void tst_MacroParser::aFileAmongThePiecesReadsAsOneText()
{
    // Tags, escapes and the repeat tag across the joins of prefix, file and postfix; a tag of
    // no known word longer than the reader holds at once, which comes as the same text.
    const QByteArray prefix = "<rts on>AT<rep";
    // The prefix ends in "<rep", so the repeat tag is complete only once the file's first bytes
    // are joined to it.
    QByteArray file = "eat 2>\\x41<del";
    file += "ay 0,5>line\r\n<unknown> \\<x\\> <" + QByteArray(MacroReader::kMaxTagBytes + 10, 'u') + "> after";
    // At 300 kB the filler exceeds even the largest maximum used below, so it is always cut. The
    // final \10 takes its last digit from the postfix, making \101, an A.
    file += QByteArray(300 * 1024, 'f') + "<dtr off>\\10";
    const QByteArray postfix = "1<break 0.1>]";
    QTemporaryDir dir;
    QFile f(dir.filePath("macro.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
    // Closed before it is opened for sending, so that buffered bytes are on disk.
    f.close();
    const std::shared_ptr<const SendFile> opened = QCoro::waitFor(openSendFile(f.fileName(), kMaxSendFileBytes)).file;
    QVERIFY(opened);
    SendData pieces(prefix);
    pieces.append(opened);
    pieces.append(postfix);
    const QByteArray whole = prefix + file + postfix;

    // The parts, text parts joined and expanded, as one line.
    const auto read = [](MacroReader& reader, qsizetype maxText) {
        QStringList out;
        QByteArray text;
        MacroPart part(MacroPart::MacroText, QByteArray());
        for (int pass = 0; pass < reader.repeatCount(); ++pass) {
            if (pass > 0)
                reader.rewind();
            while (reader.next(part, maxText)) {
                if (part.Type() == MacroPart::MacroText) {
                    text += expandMacroEscapes(part.Value());
                    continue;
                }
                // Text is noted by length and hash only when a tag or the end comes, which makes
                // the result independent of the cuts and keeps failure messages short.
                out << QString::number(text.size()) + ":" + QString::number(qHash(text)) << QString::number(part.Type()) + "=" + part.Value();
                text.clear();
            }
            out << QString::number(text.size()) + ":" + QString::number(qHash(text)) << "end";
            text.clear();
        }
        return out;
    };
    MacroReader one(whole);
    QCOMPARE(one.repeatCount(), 2);
    const QStringList expected = read(one, 256 * 1024);
    QCOMPARE(expected.count("end"), 2);
    // Arguments stay as written, comma included; macroSeconds() is what reads "0,5" as a number.
    QVERIFY(expected.contains("1=0,5") && expected.contains("3=off") && expected.contains("4=0.1"));
    for (qsizetype maxText : {qsizetype(3), qsizetype(1000), qsizetype(256 * 1024)}) {
        MacroReader fromPieces(pieces);
        QCOMPARE(fromPieces.repeatCount(), 2);
        QCOMPARE(read(fromPieces, maxText), expected);
        QVERIFY(!fromPieces.failed());
    }

    // The file removed: the reader ends early and says so.
    MacroReader gone(pieces);
    MacroPart part(MacroPart::MacroText, QByteArray());
    QVERIFY(gone.next(part, 4));  // from the prefix
    // This has to come last, since the reads above need the file.
    QVERIFY(f.remove());
    while (gone.next(part, 1000)) {
    }
    // next() returns false both at the normal end and on a failed read, so a caller must ask
    // failed() afterwards to know which it was.
    QVERIFY(gone.failed());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_MacroParser)
#include "tst_MacroParser.moc"
