// The plain view's line index: line ends (LF, CR LF, a lone CR, a CR LF cut between two
// chunks), long lines cut where no character is split, the held-back end of the special
// characters shown and made final by later bytes, the front dropped as a real ring buffer
// wraps, where each line's received bytes begin, and text and styles from the restart points
// equal to converting the whole stream from its start, however the stream was cut into chunks;
// an index started later from a fresh state meets the whole one where both pass a restart
// point in the same state, and reads the same from there.
#include "TestAnsi.h"
#include "TestRegistry.h"
#include "terminal/receive/AnsiStyler.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/PlainLineIndex.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>
#include <memory>

class tst_PlainLineIndex : public QObject {
    Q_OBJECT
private slots:
    void lineStarts_data();
    void lineStarts();
    void longLinesAreCut_data();
    void longLinesAreCut();
    void styleChangesCutLines();
    void madeTextIsTakenBackAndDropped();
    void heldBackEndIsShown();
    void frontDropsAsTheRingWraps();
    void linesAfterTheFirstStayAsTheFrontDrops_data();
    void linesAfterTheFirstStayAsTheFrontDrops();
    void textFromRestartPoints();
    void streamPositionsOfLines();
    void laterStartMeetsTheWholeIndex_data();
    void laterStartMeetsTheWholeIndex();
};

namespace {

QList<qint64> pliStarts(const PlainLineIndex& index)
{
    QList<qint64> out;
    for (qsizetype i = 0; i < index.lineCount(); ++i)
        out << index.lineStart(i);
    return out;
}

PlainLineIndex::Maker pliMaker(const SpecialCharOptions& o = {}, bool styled = false)
{
    return [o, styled] {
        return PlainTextStream(o, styled ? std::optional<AnsiStyleContext>(testAnsiContext()) : std::nullopt, Qt::black);
    };
}

// Fed whole, byte by byte and in random pieces of a few bytes (the first restart point's
// stretch; then in larger pieces), reading from the stream itself.
std::vector<std::unique_ptr<PlainLineIndex>> pliIndexes(const QByteArray& stream, const PlainLineIndex::Maker& maker,
                                                        PlainLineIndex::Cuts cuts = PlainLineIndex::Cuts::Utf8)
{
    std::vector<std::unique_ptr<PlainLineIndex>> out;
    for (int way = 0; way < 3; ++way) {
        auto index = std::make_unique<PlainLineIndex>();
        index->setReader([&stream](qint64 from, qint64 n) { return stream.mid(from, n); });
        index->setRecentBytes(way == 0 ? 256 * 1024 : 0);  // text made from the restart points
        index->setConversion(maker, cuts);
        QRandomGenerator gen(way);
        for (qsizetype at = 0; at < stream.size();) {
            const bool start = at < PlainLineIndex::CheckpointBytes;
            const qsizetype n = way == 0 ? stream.size()
                                : way == 1 ? (start ? 1 : 4096)
                                           : 1 + gen.bounded(start ? 9 : 4000);
            index->append(at, QByteArrayView(stream).sliced(at, qMin(n, stream.size() - at)));
            at += n;
        }
        out.push_back(std::move(index));
    }
    return out;
}

QByteArray pliWholeText(const PlainLineIndex& index)
{
    return index.text(index.textStart(), index.textEnd()).bytes;
}

QByteArray pliShown(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n").replace('\r', '\n');
}

// Each byte's style and the byte, one per line, so texts cut anywhere compare.
QStringList pliPerByte(const StyledText& t)
{
    QStringList out;
    qsizetype k = 0;
    TextStyle style;
    for (qsizetype i = 0; i < t.bytes.size(); ++i) {
        while (k < t.marks.size() && t.marks[k].at <= i)
            style = t.marks[k++].style;
        out << QColor(style.color).name() + (style.bold ? "b" : "") + (style.underline ? "u" : "") + QChar(t.bytes[i]);
    }
    return out;
}

} // namespace

void tst_PlainLineIndex::lineStarts_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<qint64>>("starts");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray() << QList<qint64>{} << QByteArray();
    QTest::newRow("one open line") << QByteArray("abc") << QList<qint64>{0} << QByteArray("abc");
    QTest::newRow("LF") << QByteArray("ab\ncd\n") << QList<qint64>{0, 3} << QByteArray("ab\ncd\n");
    QTest::newRow("CR LF and a lone CR") << QByteArray("ab\r\ncd\ref") << QList<qint64>{0, 3, 6}
                                         << QByteArray("ab\ncd\nef");
    QTest::newRow("empty lines") << QByteArray("\n\n\r\r\nx") << QList<qint64>{0, 1, 2, 3, 4}
                                 << QByteArray("\n\n\n\nx");
    QTest::newRow("trailing CR ends its line") << QByteArray("ab\r") << QList<qint64>{0} << QByteArray("ab\n");
}

void tst_PlainLineIndex::lineStarts()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<qint64>, starts);
    QFETCH(QByteArray, text);
    for (const auto& index : pliIndexes(stream, pliMaker())) {
        QCOMPARE(pliStarts(*index), starts);
        QCOMPARE(index->end(), qint64(stream.size()));
        QCOMPARE(pliWholeText(*index), text);
        for (qsizetype i = 0; i < index->lineCount(); ++i)
            QCOMPARE(index->text(index->lineStart(i), index->lineEnd(i)).bytes,
                     text.mid(starts[i], (i + 1 < starts.size() ? starts[i + 1] : text.size()) - starts[i]));
    }
}

void tst_PlainLineIndex::longLinesAreCut_data()
{
    // Lines of many UTF-8 characters, no line end at all: with colour sequences (gone from
    // the text), and as plain text whose characters straddle every possible cut.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("lead");
    QTest::addColumn<bool>("styled");
    QTest::newRow("escape sequences") << QByteArray("\xc3\xa9t\xc3\xa9 \x1b[31mred\x1b[0m ") << 0 << true;
    QTest::newRow("plain text") << QByteArray("\xe2\x82\xac\xc3\xa9xy\xf0\x9f\x98\x80 ") << 0 << false;
    QTest::newRow("plain text after a line") << QByteArray("\xe2\x82\xac\xc3\xa9xy\xf0\x9f\x98\x80 ") << 7 << false;
}

void tst_PlainLineIndex::longLinesAreCut()
{
    QFETCH(QByteArray, piece);
    QFETCH(int, lead);
    QFETCH(bool, styled);
    QByteArray stream(lead, 'a');
    if (lead > 0)
        stream += '\n';
    while (stream.size() < 5 * PlainLineIndex::MaxLineBytes)
        stream += piece;
    const auto indexes = pliIndexes(stream, pliMaker({}, styled));
    const QList<qint64> starts = pliStarts(*indexes.front());
    const QByteArray text = pliWholeText(*indexes.front());
    QVERIFY(starts.size() >= 5);
    QVERIFY(!text.contains('\x1b'));
    for (const auto& index : indexes)
        QCOMPARE(pliStarts(*index), starts);
    for (qsizetype i = 1; i < starts.size(); ++i) {
        QVERIFY(starts[i] - starts[i - 1] <= PlainLineIndex::MaxLineBytes + 3);
        QVERIFY((quint8(text[starts[i]]) & 0xC0) != 0x80);  // never inside a character
    }
    // Other encodings are cut after a byte below 0x40, which no character of theirs holds,
    // or at the latest where the forced cut falls.
    const QByteArray noLowByte = QByteArray(lead, 'a') + QByteArray(3 * PlainLineIndex::ForcedCutBytes, 'x');
    for (const QByteArray& other : {stream, noLowByte}) {
        const auto cut = pliIndexes(other, pliMaker({}, styled), PlainLineIndex::Cuts::AfterLowByte);
        const QList<qint64> at = pliStarts(*cut.front());
        const QByteArray shown = pliWholeText(*cut.front());
        QVERIFY(at.size() >= 3);
        for (const auto& index : cut)
            QCOMPARE(pliStarts(*index), at);
        for (qsizetype i = 1; i < at.size(); ++i) {
            QVERIFY(at[i] - at[i - 1] >= PlainLineIndex::MaxLineBytes || shown[at[i] - 1] == '\n');
            QVERIFY(quint8(shown[at[i] - 1]) < 0x40 || at[i] - at[i - 1] == PlainLineIndex::ForcedCutBytes);
        }
    }
}

void tst_PlainLineIndex::styleChangesCutLines()
{
    // A colour change at every character: lines are cut where their bytes and changes of
    // style cost too much to lay out, the text and each byte's style as converted whole. A
    // line coloured as usual output is, is not cut.
    const QByteArray usual = "\x1b[32mOK\x1b[0m: \x1b[1mlink\x1b[0m up, \x1b[33m3 warnings\x1b[0m, "
                             "\x1b[31m1 error\x1b[0m in \x1b[4mmain.c\x1b[0m line 42\r\n";
    QByteArray stream = usual;
    while (stream.size() < 12 * PlainLineIndex::MaxLineBytes)
        stream += "\x1b[31mx\x1b[1;42my\x1b[0mz";
    stream += "\r\n" + usual;
    SpecialCharOptions o;
    o.HandleANSIFormatting = true;
    const auto indexes = pliIndexes(stream, pliMaker(o, true));
    const PlainLineIndex& index = *indexes.front();
    const QList<qint64> starts = pliStarts(index);
    for (const auto& other : indexes) {
        QCOMPARE(pliStarts(*other), starts);
        QCOMPARE(pliPerByte(other->text(other->textStart(), other->textEnd())),
                 pliPerByte(index.text(index.textStart(), index.textEnd())));
    }
    const std::vector<qint64> costs = index.lineCosts(0, index.lineCount());
    QVERIFY(index.lineCount() > 12);  // more than its bytes alone would cut it into
    for (qsizetype i = 0; i < index.lineCount(); ++i) {
        QVERIFY(costs[size_t(i)] <= PlainLineIndex::MaxLineBytes);
        QVERIFY(costs[size_t(i)] >= index.lineEnd(i) - index.lineStart(i));
    }
    QVERIFY(costs.front() > index.lineEnd(0) - index.lineStart(0));
    // The usual lines are whole, first and last.
    const QByteArray first = index.text(index.lineStart(0), index.lineEnd(0)).bytes;
    const qsizetype last = index.lineCount() - 1;
    QCOMPARE(first, QByteArray("OK: link up, 3 warnings, 1 error in main.c line 42\n"));
    QCOMPARE(index.text(index.lineStart(last), index.lineEnd(last)).bytes, first);
}

void tst_PlainLineIndex::madeTextIsTakenBackAndDropped()
{
    // Text handed in made (direct append): held whole, cut as any, its last character taken
    // back (four bytes, a line end, a cut's), counted in UTF-16 code units, its front dropped.
    PlainLineIndex index;
    const auto made = [](const QByteArray& bytes, QRgb color) {
        StyledText t;
        t.bytes = bytes;
        t.marks.append({0, TextStyle{color, false, false, false, false}});
        return t;
    };
    index.appendText(made("ab\n\xc3\xa9\xf0\x9f\x98\x80", qRgb(1, 2, 3)));
    index.appendText(made("\n", qRgb(4, 5, 6)));
    QCOMPARE(pliWholeText(index), QByteArray("ab\n\xc3\xa9\xf0\x9f\x98\x80\n"));
    QCOMPARE(pliStarts(index), QList<qint64>({0, 3}));
    QVERIFY(index.eraseLastCharacter());  // the line end
    QCOMPARE(pliStarts(index), QList<qint64>({0, 3}));
    QVERIFY(index.eraseLastCharacter());  // the four bytes of one character
    QCOMPARE(pliWholeText(index), QByteArray("ab\n\xc3\xa9"));
    QCOMPARE(index.text(3, index.textEnd()).marks.front().style.color, qRgb(1, 2, 3));
    QCOMPARE(index.offsetAfter(0, 3), qint64(3));
    QCOMPARE(index.offsetAfter(3, 1), qint64(5));
    // A line longer than a cut, its last character taken back: no line starts at the end.
    index.appendText(made(QByteArray(PlainLineIndex::MaxLineBytes, 'z') + "!", qRgb(7, 8, 9)));
    QCOMPARE(index.lineCount(), qsizetype(3));
    const qint64 cut = index.lineStart(2);
    while (index.textEnd() > cut)
        QVERIFY(index.eraseLastCharacter());
    QCOMPARE(index.lineCount(), qsizetype(2));
    QCOMPARE(index.lineEnd(1), index.textEnd());
    // The front goes: the lines after it stay, the first starts where the text does.
    index.dropTextBefore(index.offsetAfter(0, 4));  // "ab", LF and a character of two bytes
    QCOMPARE(index.textStart(), qint64(5));
    QCOMPARE(index.lineCount(), qsizetype(1));
    QCOMPARE(index.text(index.lineStart(0), index.lineEnd(0)).bytes, QByteArray(cut - 5, 'z'));
    while (index.eraseLastCharacter()) {
    }
    QCOMPARE(index.textEnd(), index.textStart());
    QCOMPARE(index.lineCount(), qsizetype(0));
}

void tst_PlainLineIndex::heldBackEndIsShown()
{
    // With backspaces and real CRs the end may still change: it shows as the stream would end
    // now, and later bytes make it final, across line ends.
    SpecialCharOptions o;
    o.EnableBackspace = true;
    o.UseRealCR = true;
    const QByteArray stream = "abc\n\x08X\r\n12345\rXY";
    PlainLineIndex index;
    index.setReader([&](qint64 from, qint64 n) { return stream.mid(from, n); });
    index.setConversion(pliMaker(o), PlainLineIndex::Cuts::Utf8);
    index.append(0, stream);
    QCOMPARE(pliWholeText(index), QByteArray("abcX\nXY345"));
    QVERIFY(index.committedEnd() < index.textEnd());
    QCOMPARE(index.lineCount(), qsizetype(2));
    QCOMPARE(index.text(index.lineStart(1), index.lineEnd(1)).bytes, QByteArray("XY345"));
    index.append(stream.size(), "\r\n");
    QCOMPARE(pliWholeText(index), QByteArray("abcX\nXY345\n"));
}

void tst_PlainLineIndex::frontDropsAsTheRingWraps()
{
    CircularStringBuffer ring(1000);
    PlainLineIndex index;
    index.setReader([&](qint64 from, qint64 n) { return ring.copy(from, n); });
    QRandomGenerator gen(3);
    QByteArray stream;
    for (int i = 0; stream.size() < 60'000; ++i)
        stream += "line " + QByteArray::number(i) + (gen.bounded(3) == 0 ? "\r" : "\r\n");
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = qMin<qsizetype>(1 + gen.bounded(300), stream.size() - at);
        ring.append(QByteArrayView(stream).sliced(at, n));
        index.dropBefore(ring.startPosition());
        index.append(at, QByteArrayView(stream).sliced(at, n));
        at += n;
        // The text is the held bytes' text from the cut first line on (an LF whose CR went
        // with the dropped bytes may have ended its line already); a line starts after every
        // line end of it.
        const QByteArray held = ring.data();
        const QByteArray got = pliWholeText(index);
        QCOMPARE(index.start(), ring.startPosition());
        QVERIFY2(got == pliShown(held) || (held.startsWith('\n') && got == pliShown(held.mid(1))),
                 qPrintable(QString::number(at)));
        QList<qint64> expected{index.textStart()};
        for (qsizetype k = 0; k + 1 < got.size(); ++k)
            if (got[k] == '\n')
                expected << index.textStart() + k + 1;
        QCOMPARE(pliStarts(index), expected);
    }
    QVERIFY(index.checkpointCount() <= 2);  // only those of the bytes held
    // Dropping everything leaves an empty index at the new start.
    index.dropBefore(ring.endPosition());
    QCOMPARE(index.lineCount(), qsizetype(0));
    QCOMPARE(index.start(), ring.endPosition());
}

void tst_PlainLineIndex::linesAfterTheFirstStayAsTheFrontDrops_data()
{
    QTest::addColumn<bool>("styled");
    QTest::addColumn<int>("checkpointBytes");  // 0: more than the ring holds
    QTest::newRow("plain") << false << 0;
    QTest::newRow("colours") << true << 0;
    QTest::newRow("plain, restart points held") << false << 300;
    QTest::newRow("colours, restart points held") << true << 300;
}

void tst_PlainLineIndex::linesAfterTheFirstStayAsTheFrontDrops()
{
    // Lines of other lengths, each begun in a colour of its own: a drop cuts the first line
    // held anywhere, inside a colour's sequence too. Only that line is made afresh; the lines
    // after it keep their offsets and read as they did.
    QFETCH(bool, styled);
    QFETCH(int, checkpointBytes);
    CircularStringBuffer ring(1000);
    PlainLineIndex index;
    index.setReader([&](qint64 from, qint64 n) { return ring.copy(from, n); });
    SpecialCharOptions o;
    o.HandleANSIFormatting = styled;
    index.setConversion(pliMaker(o, styled), PlainLineIndex::Cuts::Utf8);
    if (checkpointBytes > 0)
        index.setCheckpointBytes(checkpointBytes);
    QByteArray stream;
    for (int i = 0; stream.size() < 30'000; ++i)
        stream += "\x1b[3" + QByteArray::number(i % 7 + 1) + "mline " + QByteArray::number(i * 37) + "\x1b[0m\r\n";
    QRandomGenerator gen(9);
    int drops = 0;
    for (qsizetype at = 0; at < stream.size();) {
        // The text of each whole line before the drop, by its offset.
        QHash<qint64, QStringList> before;
        for (qsizetype i = 0; i + 1 < index.lineCount(); ++i)
            before.insert(index.lineStart(i), pliPerByte(index.text(index.lineStart(i), index.lineEnd(i))));
        const qint64 lastStart = index.lineCount() > 0 ? index.lineStart(index.lineCount() - 1) : 0;
        const quint64 remakes = index.remakes();
        const qsizetype n = qMin<qsizetype>(1 + gen.bounded(120), stream.size() - at);
        ring.append(QByteArrayView(stream).sliced(at, n));
        index.dropBefore(ring.startPosition());
        index.append(at, QByteArrayView(stream).sliced(at, n));
        at += n;
        if (index.remakes() == remakes || index.lineCount() < 3)
            continue;
        ++drops;
        const QString where = QStringLiteral("at %1").arg(at);
        QVERIFY2(index.remadeBefore() <= index.lineStart(1), qPrintable(where));
        for (qsizetype i = 1; i < index.lineCount() && index.lineStart(i) < lastStart; ++i) {
            QVERIFY2(before.contains(index.lineStart(i)), qPrintable(where));
            QCOMPARE(pliPerByte(index.text(index.lineStart(i), index.lineEnd(i))), before.value(index.lineStart(i)));
        }
    }
    QVERIFY(drops > 100);
}

void tst_PlainLineIndex::textFromRestartPoints()
{
    // Long enough for several restart points; the colours and special characters carried
    // across them.
    const QByteArrayList parts = {"plain ", "\x1b[31mred ", "\x1b[1;32mgreen bold\x1b[0m ", "\r\n", "\n",
                                  "\x1b[38;5;21mblue", "\x1b[0m", "\x1b[4munder\r\n", "ab\rX", "x\x08y",
                                  "\x1b[1;", "33m"};
    QRandomGenerator gen(17);
    QByteArray stream;
    while (stream.size() < 5 * PlainLineIndex::CheckpointBytes)
        stream += parts[gen.bounded(parts.size())];
    SpecialCharOptions o;
    o.EnableBackspace = true;
    o.UseRealCR = true;
    // The reference: the whole stream converted at once.
    PlainTextStream once(o, testAnsiContext(), Qt::black);
    StyledText expected;
    once.feed(stream, expected);
    once.finish(expected);
    const QStringList expectedBytes = pliPerByte(expected);
    for (const auto& index : pliIndexes(stream, pliMaker(o, true))) {
        QVERIFY(index->checkpointCount() >= 4);
        QCOMPARE(pliPerByte(index->text(index->textStart(), index->textEnd())), expectedBytes);
        for (qsizetype i = 0; i < index->lineCount(); i += 13) {
            const qint64 a = index->lineStart(i);
            const qint64 b = index->lineEnd(qMin(i + 3, index->lineCount() - 1));
            QCOMPARE(pliPerByte(index->text(a, b)), expectedBytes.mid(a - index->textStart(), b - a));
        }
    }
}

void tst_PlainLineIndex::streamPositionsOfLines()
{
    // Where a line's received bytes begin: after the line end of the line before, also when
    // the text has fewer bytes than were received and far from a restart point.
    QByteArray stream;
    for (int i = 0; stream.size() < 3 * PlainLineIndex::CheckpointBytes; ++i)
        stream += "line \x1b[1m" + QByteArray::number(i) + "\x1b[0m\r\n";
    SpecialCharOptions o;
    o.HandleANSIFormatting = true;
    const auto indexes = pliIndexes(stream, pliMaker(o, true));
    const PlainLineIndex& index = *indexes.front();
    qsizetype line = 0;
    for (qsizetype at = 0; at < stream.size(); at = stream.indexOf('\n', at) + 1, ++line) {
        if (line % 97 == 0)
            QCOMPARE(index.streamPositionOf(index.lineStart(line)), qint64(at));
    }
    QCOMPARE(line, index.lineCount());
}

void tst_PlainLineIndex::laterStartMeetsTheWholeIndex_data()
{
    QTest::addColumn<QByteArray>("head");   // before the later start
    QTest::addColumn<QByteArray>("tail");   // after it
    QTest::addColumn<bool>("meetsAtOnce");  // the later start is in the same state
    const QByteArray lines = "one \x1b[1;32mtwo\x1b[0m\r\nthree\r\n";
    QTest::newRow("same state") << lines << lines.repeated(40) << true;
    QTest::newRow("a colour carried over") << QByteArray("\x1b[31mred ") + lines.left(4)
                                           << QByteArray("still red\r\n").repeated(30) + "\x1b[0m" + lines.repeated(40)
                                           << false;
    QTest::newRow("a CR LF cut") << QByteArray("ab\r") << "\ncd\r\n" + lines.repeated(40) << false;
}

void tst_PlainLineIndex::laterStartMeetsTheWholeIndex()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(bool, meetsAtOnce);
    constexpr qint64 kPoints = 16;
    // The later start on a restart point of the whole index.
    while (head.size() % kPoints)
        head.prepend(' ');
    const QByteArray stream = head + tail;
    const auto indexFrom = [&](qint64 from) {
        auto index = std::make_unique<PlainLineIndex>();
        index->setReader([&stream](qint64 at, qint64 n) { return stream.mid(at, n); });
        SpecialCharOptions o;
        o.HandleANSIFormatting = true;
        index->setConversion(pliMaker(o, true), PlainLineIndex::Cuts::Utf8);
        index->setCheckpointBytes(kPoints);
        index->reset(from);
        index->append(from, QByteArrayView(stream).sliced(from));
        return index;
    };
    const auto whole = indexFrom(0);
    const auto later = indexFrom(head.size());
    QCOMPARE(whole->shiftOf(*later, later->textStart()).has_value(), meetsAtOnce);
    // From where they meet on, the later index reads as the whole one (style by style).
    bool met = false;
    for (qsizetype i = 0; i < later->lineCount(); ++i) {
        const qint64 a = later->lineStart(i);
        const std::optional<qint64> shift = whole->shiftOf(*later, a);
        QVERIFY(!met || shift);  // once met, met for good
        met = met || shift;
        if (shift)
            QCOMPARE(pliPerByte(later->text(a, later->textEnd())), pliPerByte(whole->text(a + *shift, whole->textEnd())));
    }
    QVERIFY(met);
    // An index that holds fewer bytes than the later one cannot stand for it.
    const auto shorter = indexFrom(0);
    shorter->reset(0);
    shorter->append(0, QByteArrayView(stream).first(stream.size() - 1));
    QVERIFY(!shorter->shiftOf(*later, later->lineStart(later->lineCount() - 1)));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_PlainLineIndex)
#include "tst_PlainLineIndex.moc"
