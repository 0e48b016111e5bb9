// The special-character filter over a stream: for random byte streams and every combination
// of the display path's options that act across bytes (the byte-wise ones varied along), the
// text fed in random pieces equals the whole text filtered at once, and at a cut what was
// given plus finish() equals the filtered part before it, also for long texts that reach past
// the filter's bounds (the whole text is the stream's); a cursor-back sequence gives the text
// its BS bytes would give, however few it makes; the bounds of its reach, where a longer reach
// would hold too much.
#include "TestRegistry.h"
#include "terminal/receive/SpecialCharacterStream.h"

#include <QRandomGenerator>
#include <QTest>

class tst_SpecialCharacterStream : public QObject {
    Q_OBJECT
private slots:
    void matchesTheWholeText();
    void wholeTextIsTheStreamBeyondItsReach();
    void cursorBackGivesWhatItsBackspacesGive();
    void reachIsBounded_data();
    void reachIsBounded();
};

namespace {

// The options a combination number turns on, one bit each; the byte-wise ones at random.
SpecialCharOptions scsOptions(quint32 bits, QRandomGenerator& gen)
{
    SpecialCharOptions o;
    bool* flags[] = {&o.FilterASCIIescapeSequences, &o.HandleANSIFormatting, &o.ConvertESCD, &o.HandleEscEnd,
                     &o.HandleEscHome, &o.HandleEscClear, &o.IgnoreLineFeed, &o.CombineCR, &o.EnableBackspace,
                     &o.UseRealCR, &o.FormatTABtext, &o.ReplaceSpacesWithTAB, &o.ConvertNonPrint};
    for (size_t i = 0; i < std::size(flags); ++i)
        *flags[i] = bits & (1u << i);
    o.EnableBell = gen.bounded(2);
    o.EnableEOT = gen.bounded(2);
    o.EnableETX = gen.bounded(2);
    o.RemoveHighBit = gen.bounded(2);
    o.EnableFormFeed = gen.bounded(2);
    o.FormatTABtextColumnWidth = QList<int>{0, 1, 3, 8}[gen.bounded(4)];
    o.ReplaceSpacesWithTABthreshold = 1 + gen.bounded(3);
    return o;
}

constexpr int kScsOptionBits = 13;

// Bytes that the steps act on, often, among a few letters and other bytes.
QByteArray scsRandomStream(QRandomGenerator& gen, qsizetype size)
{
    static const QByteArrayList parts = {"\r", "\n", "\r\n", "\x08", "\x7f", "\x1b", "[", "\x1b[", "\x1b[;H",
                                         "\x1b[;F", "\x1b[2J", "\x1b[3D", "\x1b[D", "\x1b[1;31m", "m", "D", ";",
                                         "2", "\t", " ", "  ", "\x07", "\x04", "\x03", QByteArray(1, '\0'), "a",
                                         "bc", "\xc3\xa9", "\x01", "\x1bM", "J", "H", "F", "\x0c"};
    QByteArray s;
    while (s.size() < size)
        s += parts[gen.bounded(parts.size())];
    return s;
}

// The bytes fed in pieces of 1 to `largest` - 1 bytes.
QByteArray scsFeedInPieces(SpecialCharacterStream& f, const QByteArray& bytes, QRandomGenerator& gen,
                           qsizetype largest = 12)
{
    QByteArray out;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = qMin<qsizetype>(gen.bounded(1, int(largest)), bytes.size() - at);
        f.feed(QByteArrayView(bytes).sliced(at, n), out);
        at += n;
    }
    return out;
}

// As scsRandomStream, with pieces that reach past the bounds: long parameters, long segments
// and runs of backspaces, cursor-back sequences larger than what a backspace may erase.
QByteArray scsLongStream(QRandomGenerator& gen, qsizetype size)
{
    static const QByteArrayList longParts = {QByteArray(300, '1'), QByteArray(250, ';'), QByteArray(3000, 'x'),
                                             QByteArray(5000, 'y'), QByteArray(300, '\x08'), "\x1b[5000D",
                                             "\x1b[300D", "\x1b[999999999D", QByteArray(600, ' '),
                                             QByteArray(200, '\t')};
    QByteArray s;
    while (s.size() < size)
        s += gen.bounded(6) ? scsRandomStream(gen, 1 + gen.bounded(40)) : longParts[gen.bounded(longParts.size())];
    return s;
}

// All the bytes through the stream, in pieces of up to 3000 bytes, and its end.
QByteArray scsStreamed(SpecialCharacterStream& f, const QByteArray& bytes, QRandomGenerator& gen)
{
    QByteArray out = scsFeedInPieces(f, bytes, gen, 3000);
    f.finish(out);
    return out;
}

// Each cursor-back sequence (ESC "[" up to its first letter within the reach, a "D") as the BS
// bytes it stands for: n, and without EnableBackspace at most kMaxCursorBack.
QByteArray scsBackspacesFor(const QByteArray& bytes, bool enableBackspace)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            qsizetype j = i + 2;
            const qsizetype limit = qMin(bytes.size(), i + SpecialCharacterStream::MaxEscapeBytes);
            while (j < limit && !SpecialCharacters::isAsciiLetter(bytes[j]))
                ++j;
            if (j < limit && bytes[j] == 'D') {
                // More than the erase step ever holds would erase no more.
                const qint64 most = enableBackspace ? 4 * SpecialCharacterStream::EraseReach
                                                    : SpecialCharacters::kMaxCursorBack;
                const qint64 n = qMin(most, SpecialCharacters::cursorBackCount(QByteArrayView(bytes).sliced(i + 2, j - i - 2)));
                out += QByteArray(qsizetype(qMax<qint64>(0, n)), '\x08');
                i = j;
                continue;
            }
        }
        out += bytes[i];
    }
    return out;
}

} // namespace

void tst_SpecialCharacterStream::matchesTheWholeText()
{
    // Each combination with two streams, for the views and for the Plain capture.
    for (quint32 run = 0; run < (4u << kScsOptionBits); ++run) {
        const quint32 bits = run >> 2;
        const bool forCapture = run & 2;
        QRandomGenerator gen(run >> 1 | (run & 1) << 31);
        const SpecialCharOptions o = scsOptions(bits, gen);
        const QByteArray bytes = scsRandomStream(gen, 40 + gen.bounded(60));
        const qsizetype cut = gen.bounded(bytes.size() + 1);
        SpecialCharacterStream f(o, forCapture);
        // The part before the cut, with what finish() adds.
        QByteArray given = scsFeedInPieces(f, bytes.left(cut), gen);
        QByteArray ended = given;
        f.finish(ended);
        const QByteArray expectedPart = SpecialCharacters::handle(bytes.left(cut), o, forCapture);
        if (ended != expectedPart)
            QFAIL(qPrintable(QStringLiteral("options %1%5, part %2: %3 != %4")
                                 .arg(bits, 0, 16)
                                 .arg(QString::fromLatin1(bytes.left(cut).toHex(' ')),
                                      QString::fromLatin1(ended.toHex(' ')),
                                      QString::fromLatin1(expectedPart.toHex(' ')))
                                 .arg(forCapture ? QStringLiteral(" (capture)") : QString())));
        // The rest, then the end.
        given += scsFeedInPieces(f, bytes.sliced(cut), gen);
        f.finish(given);
        const QByteArray expected = SpecialCharacters::handle(bytes, o, forCapture);
        if (given != expected)
            QFAIL(qPrintable(QStringLiteral("options %1%5, stream %2: %3 != %4")
                                 .arg(bits, 0, 16)
                                 .arg(QString::fromLatin1(bytes.toHex(' ')), QString::fromLatin1(given.toHex(' ')),
                                      QString::fromLatin1(expected.toHex(' ')))
                                 .arg(forCapture ? QStringLiteral(" (capture)") : QString())));
    }
}

void tst_SpecialCharacterStream::wholeTextIsTheStreamBeyondItsReach()
{
    // What the direct append and the stamped or terminated capture records filter at once is what
    // the plain view and the Plain capture stream give, for texts longer than any reach.
    for (quint32 run = 0; run < (2u << kScsOptionBits); ++run) {
        const quint32 bits = run >> 1;
        const bool forCapture = run & 1;
        QRandomGenerator gen(run * 2654435761u);
        const SpecialCharOptions o = scsOptions(bits, gen);
        const QByteArray bytes = scsLongStream(gen, 2000 + gen.bounded(4000));
        SpecialCharacterStream f(o, forCapture);
        const QByteArray streamed = scsStreamed(f, bytes, gen);
        const QByteArray whole = SpecialCharacters::handle(bytes, o, forCapture);
        if (whole != streamed)
            QFAIL(qPrintable(QStringLiteral("options %1%2: the whole text gives %3 bytes, the stream %4")
                                 .arg(bits, 0, 16)
                                 .arg(forCapture ? QStringLiteral(" (capture)") : QString())
                                 .arg(whole.size())
                                 .arg(streamed.size())));
    }
}

void tst_SpecialCharacterStream::cursorBackGivesWhatItsBackspacesGive()
{
    // However many BS bytes the filter makes of a cursor-back sequence, the text is the one its
    // n BS bytes give (with EnableBackspace all of them, without at most kMaxCursorBack).
    QRandomGenerator gen(77);
    const auto check = [&](const QByteArray& bytes, const SpecialCharOptions& o, bool forCapture) {
        SpecialCharacterStream f(o, forCapture);
        const QByteArray got = scsStreamed(f, bytes, gen);
        SpecialCharOptions expanded = o;
        expanded.ConvertESCD = false;
        const QByteArray expected =
            SpecialCharacters::handle(scsBackspacesFor(bytes, o.EnableBackspace), expanded, forCapture);
        if (got == expected)
            return true;
        qWarning("%s\n gives %s\n not %s", bytes.toPercentEncoding().constData(), got.toPercentEncoding().constData(),
                 expected.toPercentEncoding().constData());
        return false;
    };
    SpecialCharOptions erase;
    erase.FilterASCIIescapeSequences = erase.ConvertESCD = erase.EnableBackspace = true;
    erase.ConvertNonPrint = false;
    const QByteArray x3000(3000, 'x');
    for (const QByteArray& bytes : QByteArrayList{
             // An escape sequence begun before (ESC, then "[" once the empty one goes) would take
             // a few BS bytes into its parameters, up to the "a"; n of them outlast its reach.
             "xyz\x1b\x1b[0D[\x1b[300Dab",
             // BS bytes that a sequence took in erase nothing.
             "abcd\x1b[\x08\x08\x08\x08\x08\x08m\x1b[10DZ",
             // Erases within what the erase step holds, and past it.
             x3000 + "\x1b[3000DZ", x3000 + x3000 + "\x1b[9999D\x1b[9999DZ", "\x1b[5D\x1b[5Dab\x1b[1D\x1b[1DZ"})
        QVERIFY(check(bytes, erase, false));

    // At random, also next to other escape sequences and the other options.
    const QByteArrayList parts = {"ab", "x", "\x1b[", "\x1b", "[", "\x1b[m", "\x1b[0D", "\x1b[3D", "\x1b[255D",
                                  "\x1b[256D", "\x1b[257D", "\x1b[2000D", "\x1b[4095D", "\x1b[4096D",
                                  "\x1b[5000D", "\x08", "\x7f", "\r", "\n", "m", "q", "1;", QByteArray(200, '7'),
                                  QByteArray(2500, 'z'), "\x1b[1;31m", "\x07", "\x1b\x1b[0D["};
    for (quint32 run = 0; run < 3000; ++run) {
        SpecialCharOptions o = scsOptions(gen.generate(), gen);
        o.FilterASCIIescapeSequences = o.ConvertESCD = true;
        o.EnableBackspace = run % 3 != 0;
        const bool forCapture = run % 4 == 1;
        if (forCapture)  // they act before the cursor-back step
            o.EnableFormFeed = o.HandleEscClear = false;
        QByteArray bytes;
        while (bytes.size() < 300 + qsizetype(run % 7) * 400)
            bytes += parts[gen.bounded(parts.size())];
        QVERIFY2(check(bytes, o, forCapture), qPrintable(QString::number(run)));
    }
}

void tst_SpecialCharacterStream::reachIsBounded_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    const QByteArray many(5000, 'x');
    // Backspaces erase what is held: at least the reach, and bytes beyond twice it are final.
    QTest::newRow("backspace within reach") << "BS" << QByteArray(many + QByteArray(1500, '\x08'))
                                            << QByteArray(3500, 'x');
    QTest::newRow("backspace beyond reach") << "BS" << QByteArray(many + QByteArray(5000, '\x08'))
                                            << QByteArray(SpecialCharacterStream::EraseReach, 'x');
    // A CR overwrites a segment up to the reach; a longer one is final and the text after the
    // CR follows it.
    QTest::newRow("overwrite within reach") << "realCR" << QByteArray(QByteArray(4000, 'a') + "\rXY")
                                            << QByteArray("XY" + QByteArray(3998, 'a'));
    QTest::newRow("segment beyond reach") << "realCR" << QByteArray(many + "\rXY") << QByteArray(many + "XY");
    // An escape sequence ends within its reach; without a letter by then ESC [ is removed alone.
    QTest::newRow("sequence within reach") << "filter"
                                           << QByteArray("a\x1b[" + QByteArray(250, '1') + "mb") << QByteArray("ab");
    QTest::newRow("sequence beyond reach") << "filter"
                                           << QByteArray("a\x1b[" + QByteArray(300, '1') + "mb")
                                           << QByteArray("a" + QByteArray(300, '1') + "mb");
}

void tst_SpecialCharacterStream::reachIsBounded()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    SpecialCharOptions o;
    o.ConvertNonPrint = false;
    o.EnableBackspace = option == "BS";
    o.UseRealCR = option == "realCR";
    o.FilterASCIIescapeSequences = option == "filter";
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(1000), in.size()}) {
        SpecialCharacterStream f(o);
        QByteArray got;
        for (qsizetype at = 0; at < in.size(); at += piece)
            f.feed(QByteArrayView(in).sliced(at, qMin(piece, in.size() - at)), got);
        f.finish(got);
        QCOMPARE(got, out);
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SpecialCharacterStream)
#include "tst_SpecialCharacterStream.moc"
