// The plain view's line index: line ends (LF, CR LF, a lone CR, a CR LF cut between two
// chunks), long lines cut where no character is split, the held-back end of the special
// characters shown and made final by later bytes, the front dropped as a real ring buffer
// wraps, where each line's received bytes begin, and text and styles from the restart points
// equal to converting the whole stream from its start, however the stream was cut into chunks.
#include "TestAnsi.h"
#include "TestRegistry.h"
#include "terminal/receive/AnsiStyler.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/PlainLineIndex.h"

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
    void heldBackEndIsShown();
    void frontDropsAsTheRingWraps();
    void textFromRestartPoints();
    void streamPositionsOfLines();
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
    const auto indexes = pliIndexes(stream, pliMaker({}, true));
    const PlainLineIndex& index = *indexes.front();
    qsizetype line = 0;
    for (qsizetype at = 0; at < stream.size(); at = stream.indexOf('\n', at) + 1, ++line) {
        if (line % 97 == 0)
            QCOMPARE(index.streamPositionOf(index.lineStart(line)), qint64(at));
    }
    QCOMPARE(line, index.lineCount());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_PlainLineIndex)
#include "tst_PlainLineIndex.moc"
