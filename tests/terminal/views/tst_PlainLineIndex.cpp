// The plain view's line index: line ends (LF, CR LF, a lone CR, a CR LF cut between two
// chunks), long lines cut where a character and an escape sequence stay whole, the front
// dropped as a real ring buffer wraps, and styles at checkpoints equal to styling the whole
// stream from its start, however the stream was cut into chunks.
#include "TestRegistry.h"
#include "formats/AnsiPalette.h"
#include "terminal/receive/AnsiStyler.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/PlainLineIndex.h"

#include <QRandomGenerator>
#include <QTest>

class tst_PlainLineIndex : public QObject {
    Q_OBJECT
private slots:
    void lineStarts_data();
    void lineStarts();
    void longLinesAreCut_data();
    void longLinesAreCut();
    void frontDropsAsTheRingWraps();
    void stylesAtCheckpoints();
};

namespace {

QList<qint64> pliStarts(const PlainLineIndex& index)
{
    QList<qint64> out;
    for (qsizetype i = 0; i < index.lineCount(); ++i)
        out << index.lineStart(i);
    return out;
}

// Fed whole, byte by byte and in random pieces.
QList<PlainLineIndex*> pliIndexes(const QByteArray& stream, const PlainLineIndex::Reader& reader = {})
{
    QList<PlainLineIndex*> out;
    for (int way = 0; way < 3; ++way) {
        auto* index = new PlainLineIndex;
        index->setReader(reader);
        QRandomGenerator gen(way);
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype n = way == 0 ? stream.size() : way == 1 ? 1 : 1 + gen.bounded(9);
            index->append(at, QByteArrayView(stream).sliced(at, qMin(n, stream.size() - at)));
            at += n;
        }
        out << index;
    }
    return out;
}

AnsiStyleContext pliContext()
{
    static const QList<QColor> palette = ansiPalette();
    AnsiStyleContext ctx;
    ctx.defaultColor = Qt::black;
    ctx.localEchoColor = Qt::blue;
    ctx.palette = &palette;
    return ctx;
}

MyStyleRun pliStyleAfter(const QByteArray& bytes, const std::optional<MyStyleRun>& from)
{
    MyStyleRun last;
    AnsiStyler::style(bytes, pliContext(), from ? &*from : nullptr, last);
    return last;
}

} // namespace

void tst_PlainLineIndex::lineStarts_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<qint64>>("starts");
    QTest::newRow("empty") << QByteArray() << QList<qint64>{};
    QTest::newRow("one open line") << QByteArray("abc") << QList<qint64>{0};
    QTest::newRow("LF") << QByteArray("ab\ncd\n") << QList<qint64>{0, 3};
    QTest::newRow("CR LF and a lone CR") << QByteArray("ab\r\ncd\ref") << QList<qint64>{0, 4, 7};
    QTest::newRow("empty lines") << QByteArray("\n\n\r\r\nx") << QList<qint64>{0, 1, 2, 3, 5};
    QTest::newRow("trailing CR waits") << QByteArray("ab\r") << QList<qint64>{0};
}

void tst_PlainLineIndex::lineStarts()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<qint64>, starts);
    const QList<PlainLineIndex*> indexes = pliIndexes(stream);
    for (PlainLineIndex* index : indexes) {
        QCOMPARE(pliStarts(*index), starts);
        QCOMPARE(index->end(), qint64(stream.size()));
        QCOMPARE(index->crPending(), stream.endsWith('\r'));
    }
    qDeleteAll(indexes);
}

void tst_PlainLineIndex::longLinesAreCut_data()
{
    // Lines of many UTF-8 characters, no line end at all: with escape sequences, and as
    // plain text whose characters straddle every possible cut.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("lead");
    QTest::newRow("escape sequences") << QByteArray("\xc3\xa9t\xc3\xa9 \x1b[31mred\x1b[0m ") << 0;
    QTest::newRow("plain text") << QByteArray("\xe2\x82\xac\xc3\xa9xy\xf0\x9f\x98\x80 ") << 0;
    QTest::newRow("plain text after a line") << QByteArray("\xe2\x82\xac\xc3\xa9xy\xf0\x9f\x98\x80 ") << 7;
}

void tst_PlainLineIndex::longLinesAreCut()
{
    QFETCH(QByteArray, piece);
    QFETCH(int, lead);
    QByteArray stream(lead, 'a');
    if (lead > 0)
        stream += '\n';
    while (stream.size() < 5 * PlainLineIndex::MaxLineBytes)
        stream += piece;
    const QList<PlainLineIndex*> indexes = pliIndexes(stream);
    const QList<qint64> starts = pliStarts(*indexes.first());
    QVERIFY(starts.size() >= 5);
    for (PlainLineIndex* index : indexes)
        QCOMPARE(pliStarts(*index), starts);
    for (qsizetype i = 1; i < starts.size(); ++i) {
        const qint64 at = starts[i];
        QVERIFY(at - starts[i - 1] <= PlainLineIndex::MaxLineBytes + 40);
        QVERIFY((quint8(stream[at]) & 0xC0) != 0x80);  // never inside a character
        const qsizetype esc = stream.lastIndexOf('\x1b', at - 1);
        QVERIFY(esc < 0 || stream.indexOf('m', esc) < at);  // never inside a sequence
    }
    qDeleteAll(indexes);
}

void tst_PlainLineIndex::frontDropsAsTheRingWraps()
{
    CircularStringBuffer ring(1000);
    PlainLineIndex index;
    index.setReader([&](qint64 from, qint64 n) { return ring.copy(from, n); });
    QRandomGenerator gen(3);
    QByteArray stream;
    for (int i = 0; stream.size() < 20'000; ++i)
        stream += "line " + QByteArray::number(i) + (gen.bounded(3) == 0 ? "\r" : "\r\n");
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = qMin<qsizetype>(1 + gen.bounded(300), stream.size() - at);
        ring.append(QByteArrayView(stream).sliced(at, n));
        index.dropBefore(ring.startPosition());
        index.append(at, QByteArrayView(stream).sliced(at, n));
        at += n;
        // The first line starts where the buffer does; every other one right after a line end
        // of the held bytes, and no line end is missed.
        const QByteArray held = ring.data();
        const qint64 base = ring.startPosition();
        QCOMPARE(index.start(), base);
        QList<qint64> expected{base};
        for (qsizetype k = 0; k < held.size(); ++k) {
            const bool ends = held[k] == '\n' || (held[k] == '\r' && k + 1 < held.size() && held[k + 1] != '\n');
            if (ends && k + 1 < held.size())
                expected << base + k + 1;
        }
        QCOMPARE(pliStarts(index), expected);
    }
    // Dropping everything leaves an empty index at the new start.
    index.dropBefore(ring.endPosition());
    QCOMPARE(index.lineCount(), qsizetype(0));
    QCOMPARE(index.start(), ring.endPosition());
}

void tst_PlainLineIndex::stylesAtCheckpoints()
{
    const QByteArrayList parts = {"plain ", "\x1b[31mred ", "\x1b[1;32mgreen bold\x1b[0m ", "\r\n", "\n",
                                  "\x1b[38;5;21mblue", "\x1b[0m", "\x1b[4munder\r\n"};
    QRandomGenerator gen(17);
    QByteArray stream;
    for (int i = 0; i < 3000; ++i)
        stream += parts[gen.bounded(parts.size())];
    const PlainLineIndex::Reader reader = [&](qint64 from, qint64 n) { return stream.mid(from, n); };
    const QList<PlainLineIndex*> indexes = pliIndexes(stream, reader);
    for (PlainLineIndex* index : indexes)
        index->setStyler(&pliStyleAfter);
    // Styles are kept from the arrival on, too (a styler set before the bytes came).
    PlainLineIndex live;
    live.setReader(reader);
    live.setStyler(&pliStyleAfter);
    for (qsizetype at = 0; at < stream.size(); at += 7)
        live.append(at, QByteArrayView(stream).sliced(at, qMin<qsizetype>(7, stream.size() - at)));
    QVERIFY(live.checkpointCount() > 3);
    for (qsizetype i = 0; i < live.lineCount(); i += 13) {
        const MyStyleRun expected = pliStyleAfter(stream.left(live.lineStart(i)), std::nullopt);
        for (const PlainLineIndex* index : indexes + QList<PlainLineIndex*>{&live}) {
            const std::optional<MyStyleRun> got = index->styleAt(i);
            QVERIFY2(i == 0 || (got && got->sameStyle(expected)), qPrintable(QString::number(i)));
        }
    }
    qDeleteAll(indexes);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_PlainLineIndex)
#include "tst_PlainLineIndex.moc"
