// ANSI colour styling: the runs made from SGR sequences (colours of the palette, 256-colour
// and RGB forms, attributes, concealment, the local-echo colour) and how appended text goes
// on in the style in force; the same styling over a stream cut anywhere.
#include "TestRegistry.h"
#include "formats/AnsiPalette.h"
#include "terminal/receive/AnsiStyler.h"

#include <QRandomGenerator>
#include <QTest>

// The table in runs_data fixes what each sequence does to a whole text. The other tests build on
// that: styles carried into later text, blanks for hidden text, and a stream cut at random that
// must agree with the whole.
class tst_AnsiStyler : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void lastRunAndContinuation();
    void hiddenTextIsBlanks();
    void streamMatchesTheWholeText();
};

namespace {

// Neither of these two colours equals a palette or RGB colour expected in the table, so a result
// shows clearly where its colour came from.
const QColor kAnsiDefault(0x11, 0x22, 0x33);
const QColor kAnsiEcho(0xAA, 0x33, 0x33);

AnsiStyleContext ansiTestContext()
{
    // Static because the context stores only a pointer to the list, which has to stay valid after
    // this function returns.
    static const QList<QColor> palette = ansiPalette();
    AnsiStyleContext ctx;
    ctx.defaultColor = kAnsiDefault;
    ctx.localEchoColor = kAnsiEcho;
    ctx.palette = &palette;
    return ctx;
}

// "text|#rrggbb|flags" per run; flags: b bold, i italic, u underline, h hidden.
QString ansiDescribe(const QList<MyStyleRun>& runs)
{
    // Runs are not merged, so two neighbours of the same style still show as two parts. No runs
    // give an empty string.
    QStringList parts;
    for (const MyStyleRun& r : runs) {
        QString flags;
        if (r.Bold) flags += 'b';
        if (r.Italic) flags += 'i';
        if (r.Underline) flags += 'u';
        if (r.Hidden) flags += 'h';
        parts << QString::fromLatin1(r.Text) + '|' + r.TextColor.name() + '|' + flags;
    }
    return parts.join(QStringLiteral(" ; "));
}

// Each byte's style, as "#rrggbb/flags" one per line, so runs cut anywhere compare.
QStringList ansiStylePerByte(const QByteArray& text, const QList<QPair<qsizetype, MyStyleRun>>& marks)
{
    // The marks must be in order of position, each giving the style from its offset on. Bytes
    // before the first mark would get a default-made run's style, so callers supply a mark at 0.
    QStringList out;
    qsizetype k = 0;
    MyStyleRun style;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Several marks may share an offset when sequences follow each other without text between;
        // the loop takes them all and the last one wins.
        while (k < marks.size() && marks[k].first <= i)
            style = marks[k++].second;
        // The byte itself is added at the end, as in "#800000/b/A", so a difference in the text
        // fails as well as one in the style.
        out << style.TextColor.name() + '/' + (style.Bold ? "b" : "") + (style.Italic ? "i" : "")
                   + (style.Underline ? "u" : "") + (style.Hidden ? "h" : "") + '/' + QChar(text[i]);
    }
    return out;
}

} // namespace

void tst_AnsiStyler::runs_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QString>("out");
    const QString d = kAnsiDefault.name();
    QTest::newRow("plain") << QByteArray("abc") << "abc|" + d + "|";
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("bold then reset") << QByteArray("\x1b[1mBold \x1b[0mplain") << "Bold |" + d + "|b ; plain|" + d + "|";
    QTest::newRow("basic and bright") << QByteArray("\x1b[31mA\x1b[91mB") << "A|#800000| ; B|#ff0000|";
    // Index 196 is 16 + 36 * 5, full red in the colour cube. Index 244 is the grey 8 + 10 * (244 -
    // 232) = 128, or 0x80.
    QTest::newRow("256 colours") << QByteArray("\x1b[38;5;196mX\x1b[38;5;244mY") << "X|#ff0000| ; Y|#808080|";
    QTest::newRow("RGB") << QByteArray("\x1b[38;2;10;20;30mX") << "X|#0a141e|";
    // 300 is cut to 255 (ff) and -5 is raised to 0.
    QTest::newRow("RGB clamped") << QByteArray("\x1b[38;2;300;-5;30mX") << "X|#ff001e|";
    // The bad index leaves the colour in force, the red of the sequence before.
    QTest::newRow("index out of range ignored") << QByteArray("\x1b[31m\x1b[38;5;300mX") << "X|#800000|";
    QTest::newRow("local echo colour") << QByteArray("\x1b[99mX\x1b[0mY") << "X|#aa3333| ; Y|" + d + "|";
    // As the only parameter, 2 clears the bold set before; in a list, as in the next row, it
    // leaves bold alone.
    QTest::newRow("2 alone resets") << QByteArray("\x1b[1m\x1b[2mX") << "X|" + d + "|";
    QTest::newRow("2 in a list does nothing") << QByteArray("\x1b[1;2mX") << "X|" + d + "|b";
    // 7 alone drops bold, underline and red but not concealment, so the two letters come out as
    // two blanks in the default colour.
    QTest::newRow("7 keeps concealment") << QByteArray("\x1b[1;4;8;31m\x1b[7mab") << "  |" + d + "|h";
    QTest::newRow("5 alone resets hidden") << QByteArray("\x1b[8m\x1b[5mab") << "ab|" + d + "|";
    // No background is kept. 48 does not take the numbers after it, so the 1 is read as an
    // attribute of its own and sets bold.
    QTest::newRow("48 passes its numbers on") << QByteArray("\x1b[48;5;1mX") << "X|" + d + "|b";
    // After 38 the 1 still sets bold, and the 5 then takes 100 as its index: 100 - 16 = 84 = 36 *
    // 2 + 6 * 2, which is red 87, green 87, blue 00.
    QTest::newRow("marker waits for 5") << QByteArray("\x1b[38;1;5;100mX") << "X|#878700|b";
    // If the pending 38;5 lived on into the next sequence, 100 would be taken as an index and give
    // #878700.
    QTest::newRow("index not carried to next sequence") << QByteArray("\x1b[38;5m\x1b[100mX") << "X|" + d + "|";
    QTest::newRow("empty parameters read 0") << QByteArray("\x1b[31m\x1b[mX") << "X|" + d + "|";
    QTest::newRow("italic underline on and off") << QByteArray("\x1b[3;4mA\x1b[23;24mB") << "A|" + d + "|iu ; B|" + d + "|";
    // Runs are cut at each colour sequence, not where the style really changes.
    QTest::newRow("sequence that changes nothing still splits") << QByteArray("a\x1b[39mb") << "a|" + d + "| ; b|" + d + "|";
    QTest::newRow("other final letter untouched") << QByteArray("a\x1b[2Jb") << "a\x1b[2Jb|" + d + "|";
    QTest::newRow("incomplete sequence stays text") << QByteArray("a\x1b[3") << "a\x1b[3|" + d + "|";
}

void tst_AnsiStyler::runs()
{
    QFETCH(QByteArray, in);
    QFETCH(QString, out);
    MyStyleRun last;
    QCOMPARE(ansiDescribe(AnsiStyler::style(in, ansiTestContext(), nullptr, last)), out);
    // The style after the text without its runs is the last run's, from the default style
    // and from one carried over.
    MyStyleRun carried;
    carried.TextColor = QColor(1, 2, 3);
    carried.Bold = carried.Underline = carried.Hidden = true;
    // Null starts from the default style. The carried style shows that text without any sequence
    // keeps what it was given, while a reset clears it.
    for (const MyStyleRun* from : std::initializer_list<const MyStyleRun*>{nullptr, &carried}) {
        AnsiStyler::style(in, ansiTestContext(), from, last);
        // styleAfter must agree with the style that the full styling leaves in last, but returns
        // no text with it.
        const MyStyleRun after = AnsiStyler::styleAfter(in, ansiTestContext(), from);
        QVERIFY(after.sameStyle(last));
        QVERIFY(after.Text.isEmpty());
    }
}

void tst_AnsiStyler::lastRunAndContinuation()
{
    MyStyleRun last;
    // With no text there is no run, yet last is still filled in, so later text has a style to
    // start from.
    const QList<MyStyleRun> none = AnsiStyler::style("", ansiTestContext(), nullptr, last);
    QVERIFY(none.isEmpty());
    QVERIFY(last.Text.isEmpty());
    QCOMPARE(last.TextColor, kAnsiDefault);

    // Appended text goes on red; a redraw from the start shows only what follows the
    // sequence in red.
    AnsiStyler::style("\x1b[31mred", ansiTestContext(), nullptr, last);
    MyStyleRun after;
    // The earlier end style goes in as the start, which makes the new text red without a sequence
    // of its own.
    const QList<MyStyleRun> more = AnsiStyler::style("more", ansiTestContext(), &last, after);
    QCOMPARE(ansiDescribe(more), QString("more|#800000|"));
    const QList<MyStyleRun> whole = AnsiStyler::style("\x1b[31mredmore", ansiTestContext(), nullptr, after);
    QCOMPARE(ansiDescribe(whole), QString("redmore|#800000|"));
}

void tst_AnsiStyler::hiddenTextIsBlanks()
{
    MyStyleRun last;
    const QList<MyStyleRun> runs = AnsiStyler::style("\x1b[8mabc\x1b[0md", ansiTestContext(), nullptr, last);
    QCOMPARE(runs.size(), 2);
    // One blank for each hidden byte, so the length and the positions after it stay the same.
    QCOMPARE(runs[0].Text, QByteArray("   "));
    QVERIFY(runs[0].Hidden);
    QCOMPARE(runs[1].Text, QByteArray("d"));
    // Concealment carries into appended text.
    MyStyleRun hiddenEnd;
    // A sequence with no text behind it must still leave its style in the end run.
    AnsiStyler::style("\x1b[8m", ansiTestContext(), nullptr, hiddenEnd);
    MyStyleRun unused;
    // value(0) gives an empty run if the list is empty, so the comparison fails instead of reading
    // out of range.
    QCOMPARE(AnsiStyler::style("xy", ansiTestContext(), &hiddenEnd, unused).value(0).Text, QByteArray("  "));
}

void tst_AnsiStyler::streamMatchesTheWholeText()
{
    // Whole sequences, fragments that may join into one ("\x1b", "[", "1;31m" make bold red),
    // sequences of another kind, and one broken by a line end.
    const QByteArrayList parts = {"a", "bc ", "\r\n", "\x1b", "[", "\x1b[", "1;31m", "\x1b[0m", "\x1b[38;5;21m",
                                  "\x1b[8m", "\x1b[28m", "\x1b[4m", "\x1b[K", "m", ";", "3", "\x1b[1;\r\n32m"};
    for (int seed = 0; seed < 300; ++seed) {
        // The seed decides both the text and the cuts, so a failing round can be repeated.
        QRandomGenerator gen(seed);
        QByteArray text;
        while (text.size() < 200)
            text += parts[gen.bounded(parts.size())];
        MyStyleRun last;
        QList<QPair<qsizetype, MyStyleRun>> wholeMarks;
        QByteArray whole;
        for (const MyStyleRun& r : AnsiStyler::style(text, ansiTestContext(), nullptr, last)) {
            // The size before the text is added is where the run begins: runs "ab" and "c" give
            // marks at 0 and 2.
            wholeMarks.append({whole.size(), r});
            whole += r.Text;
        }
        AnsiStyler::Stream stream(ansiTestContext());
        // The stream's starting style is entered by hand, so the bytes before the first reported
        // mark have one.
        QList<QPair<qsizetype, MyStyleRun>> marks{{0, stream.current().run()}};
        QByteArray streamed;
        for (qsizetype at = 0; at < text.size();) {
            // The upper bound is excluded, so pieces are 1 to 8 bytes long, short enough to cut
            // through many sequences. At least one byte is taken each time, so the loop ends.
            const qsizetype n = qMin<qsizetype>(gen.bounded(1, 9), text.size() - at);
            QList<AnsiStyler::StyleMark> got;
            // The output is appended to the same array over all calls, and the marks count from
            // its start, so they are used below without an offset.
            stream.feed(QByteArrayView(text).sliced(at, n), streamed, got);
            for (const AnsiStyler::StyleMark& m : got)
                marks.append({m.at, m.style.run()});
            at += n;
        }
        // A sequence begun but not completed at the end of the input counts as text; this call
        // writes out what was held back for it.
        stream.finish(streamed);
        // Compared byte by byte, since the stream may cut its runs at other places than the whole
        // text does.
        QCOMPARE(ansiStylePerByte(streamed, marks), ansiStylePerByte(whole, wholeMarks));
        QVERIFY(stream.current().run().sameStyle(last));
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_AnsiStyler)
#include "tst_AnsiStyler.moc"
