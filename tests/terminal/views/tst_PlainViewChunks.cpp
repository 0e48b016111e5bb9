// The plain view's text does not depend on how the received bytes were cut into reads: for
// random byte streams and every combination of the special-character options that act
// across bytes (with the byte-wise ones varied along), a view brought up to date after each
// random chunk shows after every update what the filter gives over the bytes so far, and in
// the end the same text and colours as a view drawn once from the whole buffer, also when the
// buffer wrapped meanwhile. The same holds with the options changed mid-stream, the buffer
// converted again a few bytes at a time in the background: what is read meanwhile (the whole
// text, Home, Find, Select All) is the new text of the whole buffer, and the text area shows
// it once the conversion ended.
#include "TestAnsi.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/DisplayTurns.h"
#include "terminal/commands/ViewSearch.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/PlainView.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextEdit>
#include <memory>

class tst_PlainViewChunks : public QObject {
    Q_OBJECT
private slots:
    void chunksGiveTheTextOfTheWhole();
    void restylesMidStreamGiveTheTextOfTheWhole();
};

namespace {

// A buffer, a text area and the view's part over them; a new buffer and settings for each
// stream.
struct PvcView {
    std::unique_ptr<CircularStringBuffer> ring;
    QTextEdit edit;
    PlainViewSettings settings;
    PlainView view{{.buffer = [this] { return ring.get(); }, .view = [this] { return &edit; },
                    .settings = [this] { return settings; }, .redrawn = {}}};

    void start(qsizetype capacity, const PlainViewSettings& s)
    {
        ring = std::make_unique<CircularStringBuffer>(capacity);
        settings = s;
    }
};

PlainViewSettings pvcSettings(const SpecialCharOptions& o)
{
    PlainViewSettings s;
    s.key.options = o;
    s.styled = o.HandleANSIFormatting;
    s.textColor = Qt::black;
    s.decoder = [] { return QStringDecoder(QStringDecoder::Utf8); };
    const std::optional<AnsiStyleContext> styling =
        s.styled ? std::optional<AnsiStyleContext>(testAnsiContext()) : std::nullopt;
    s.stream = [o, styling] { return PlainTextStream(o, styling, Qt::black); };
    return s;
}

// Pieces as runs of one style each (neighbours of the same style joined).
QStringList pvcRuns(const QList<ViewPiece>& pieces)
{
    QStringList runs;
    QString style;
    for (const ViewPiece& p : pieces) {
        if (p.text.isEmpty())
            continue;
        const QString s = p.style.TextColor.name() + (p.style.Bold ? "b" : "") + (p.style.Underline ? "u" : "");
        if (!runs.isEmpty() && s == style) {
            runs.last() += p.text;
        } else {
            runs << s + ':' + p.text;
            style = s;
        }
    }
    return runs;
}

// Options that act across bytes at random, the byte-wise ones along.
SpecialCharOptions pvcOptions(QRandomGenerator& gen)
{
    SpecialCharOptions o;
    for (bool* flag : {&o.FilterASCIIescapeSequences, &o.HandleANSIFormatting, &o.ConvertESCD, &o.HandleEscEnd,
                       &o.HandleEscHome, &o.HandleEscClear, &o.IgnoreLineFeed, &o.CombineCR, &o.EnableBackspace,
                       &o.UseRealCR, &o.FormatTABtext, &o.ReplaceSpacesWithTAB, &o.ConvertNonPrint, &o.EnableBell,
                       &o.EnableEOT, &o.EnableETX})
        *flag = gen.bounded(2);
    o.RemoveHighBit = gen.bounded(4) == 0;
    o.FormatTABtextColumnWidth = QList<int>{0, 3, 8}[gen.bounded(3)];
    o.ReplaceSpacesWithTABthreshold = 1 + gen.bounded(3);
    return o;
}

QByteArray pvcStream(QRandomGenerator& gen, qsizetype size)
{
    static const QByteArrayList parts = {"\r", "\n", "\r\n", "\x08", "\x7f", "\x1b", "[", "\x1b[", "\x1b[;H",
                                         "\x1b[;F", "\x1b[2J", "\x1b[3D", "\x1b[1;31m", "\x1b[0m", "\x1b[8m", "m",
                                         "D", "2", "\t", " ", "   ", "\x07", "\x04", "\x03", QByteArray(1, '\0'),
                                         "line ", "ab", "\xc3\xa9", "\x01", "\x1bM", "H"};
    QByteArray s;
    while (s.size() < size)
        s += parts[gen.bounded(parts.size())];
    return s;
}

// An update converts for a bounded time (less on a loaded machine): updates until it has
// caught up with the buffer.
void pvcUpdateAll(PlainView& view)
{
    for (int i = 0; i < 10000; ++i) {
        view.update();
        if (view.caughtUp())
            return;
    }
}

} // namespace

void tst_PlainViewChunks::chunksGiveTheTextOfTheWhole()
{
    // One bit each for the options that act across bytes; the byte-wise ones follow the
    // combination's number.
    constexpr int kBits = 13;
    PvcView chunked;
    PvcView once;
    for (quint32 bits = 0; bits < (1u << kBits); ++bits) {
        QRandomGenerator gen(bits);
        SpecialCharOptions o;
        bool* flags[] = {&o.FilterASCIIescapeSequences, &o.HandleANSIFormatting, &o.ConvertESCD, &o.HandleEscEnd,
                         &o.HandleEscHome, &o.HandleEscClear, &o.IgnoreLineFeed, &o.CombineCR, &o.EnableBackspace,
                         &o.UseRealCR, &o.FormatTABtext, &o.ReplaceSpacesWithTAB, &o.ConvertNonPrint};
        for (int i = 0; i < kBits; ++i)
            *flags[i] = bits & (1u << i);
        o.EnableBell = gen.bounded(2);
        o.EnableEOT = gen.bounded(2);
        o.EnableETX = gen.bounded(2);
        o.RemoveHighBit = gen.bounded(4) == 0;
        o.FormatTABtextColumnWidth = QList<int>{0, 3, 8}[gen.bounded(3)];
        o.ReplaceSpacesWithTABthreshold = 1 + gen.bounded(3);
        const QByteArray bytes = pvcStream(gen, 70 + gen.bounded(70));
        // Every fourth combination in a buffer that wraps.
        const bool wraps = bits % 4 == 3;
        const qsizetype capacity = wraps ? 40 + gen.bounded(50) : 4096;
        const PlainViewSettings settings = pvcSettings(o);
        const QString what = QStringLiteral("options %1, stream %2").arg(bits, 0, 16).arg(QString::fromLatin1(bytes.toHex(' ')));

        chunked.start(capacity, settings);
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = qMin<qsizetype>(gen.bounded(1, 40), bytes.size() - at);
            chunked.ring->append(QByteArrayView(bytes).sliced(at, n));
            pvcUpdateAll(chunked.view);
            at += n;
            // After every update the text area shows what the filter gives over the bytes held.
            const QString expected = testShownText(chunked.ring->data(), o);
            if (chunked.edit.toPlainText() != expected)
                QFAIL(qPrintable(what + QStringLiteral(" after %1 bytes:\n%2\n!=\n%3")
                                            .arg(at)
                                            .arg(QString::fromLatin1(chunked.edit.toPlainText().toUtf8().toHex(' ')),
                                                 QString::fromLatin1(expected.toUtf8().toHex(' ')))));
        }
        once.start(capacity, settings);
        once.ring->append(bytes);
        pvcUpdateAll(once.view);
        QCOMPARE(chunked.ring->data(), once.ring->data());
        if (chunked.edit.toPlainText() != once.edit.toPlainText() || chunked.view.wholeText() != once.view.wholeText()
            || pvcRuns(chunked.view.wholePieces()) != pvcRuns(once.view.wholePieces()))
            QFAIL(qPrintable(what + QStringLiteral(":\n%1\n!=\n%2")
                                        .arg(pvcRuns(chunked.view.wholePieces()).join('|'),
                                             pvcRuns(once.view.wholePieces()).join('|'))));
    }
}

void tst_PlainViewChunks::restylesMidStreamGiveTheTextOfTheWhole()
{
    PvcView chunked;
    PvcView once;
    for (quint32 round = 0; round < 500; ++round) {
        QRandomGenerator gen(round + 100'000);
        // Restart points a few bytes apart; more than a few bytes are converted in the
        // background, a piece of a few bytes per turn.
        const QByteArray bytes = pvcStream(gen, 100 + gen.bounded(300));
        // A buffer that wraps keeps no restart point (its whole text is then made afresh at
        // each drop, the text of the bytes held), as in the test above.
        const bool wraps = round % 3 == 2;
        const qsizetype capacity = wraps ? 50 + gen.bounded(150) : 4096;
        PlainView::Rebuilding steps;
        steps.syncBytes = 4 + gen.bounded(30);
        steps.previewBytes = 2 + gen.bounded(40);
        steps.pieceBytes = 1 + gen.bounded(12);
        steps.sliceUs = 0;
        steps.checkpointBytes = wraps ? capacity + 1 : 2 + gen.bounded(16);
        chunked.view.setRebuilding(steps);
        SpecialCharOptions o = pvcOptions(gen);
        chunked.start(capacity, pvcSettings(o));
        const auto describe = [&](qsizetype at, const char* step) {
            return QStringLiteral("round %1 after %2 bytes, %3, stream %4")
                .arg(round)
                .arg(at)
                .arg(QLatin1String(step), QString::fromLatin1(bytes.toHex(' ')));
        };
        // The text area shows the whole text once the view is at the end and converted.
        const auto checkShown = [&](const QString& expected, qsizetype at, const char* step) {
            if (chunked.view.rebuilding() || !chunked.view.atEnd() || chunked.edit.toPlainText() == expected)
                return true;
            qWarning("%s:\n%s\n!=\n%s", qPrintable(describe(at, step)), qPrintable(chunked.edit.toPlainText()),
                     qPrintable(expected));
            return false;
        };
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = qMin<qsizetype>(gen.bounded(1, 40), bytes.size() - at);
            chunked.ring->append(QByteArrayView(bytes).sliced(at, n));
            at += n;
            if (gen.bounded(5) == 0) {
                o = pvcOptions(gen);
                chunked.settings = pvcSettings(o);
            }
            pvcUpdateAll(chunked.view);
            const QString expected = testShownText(chunked.ring->data(), o);
            QVERIFY(checkShown(expected, at, "update"));
            switch (gen.bounded(8)) {
            case 0:  // some turns of the conversion
                QTest::qWait(int(gen.bounded(3)));
                QVERIFY(checkShown(expected, at, "turns"));
                break;
            case 1:
                QVERIFY2(chunked.view.wholeText() == expected, qPrintable(describe(at, "whole text")));
                QVERIFY(checkShown(expected, at, "whole text"));
                break;
            case 2:
                chunked.view.showTop();
                QVERIFY2(expected.startsWith(chunked.edit.toPlainText()), qPrintable(describe(at, "Home")));
                break;
            case 3: {
                if (expected.isEmpty())
                    break;
                const int from = int(gen.bounded(expected.size() + 1));
                const QString needle = expected.mid(gen.bounded(expected.size()), 1 + gen.bounded(3));
                const PlainFindResult want = plainFind(expected, needle, from);
                const PlainFindResult got = chunked.view.find(needle, from);
                QVERIFY2(got.hit == want.hit && got.position == want.position, qPrintable(describe(at, "Find")));
                if (want.hit >= 0)
                    QVERIFY2(chunked.view.selectedText() == expected.mid(want.hit, needle.size()),
                             qPrintable(describe(at, "Find's selection")));
                break;
            }
            case 4:
                chunked.view.selectAll();
                QVERIFY2(chunked.view.selectedText() == expected, qPrintable(describe(at, "Select All")));
                break;
            default:
                break;
            }
        }
        const QString expected = testShownText(chunked.ring->data(), o);
        if (round % 8 == 0)
            // Each slice takes a display turn.
            QVERIFY(waitOnProgress([&] { return !chunked.view.rebuilding(); }, [] { return DisplayTurns::shared().nextFreeUs(); }));
        else
            chunked.view.wholeText();  // reading all of it makes the rest at once
        pvcUpdateAll(chunked.view);
        QVERIFY(checkShown(expected, bytes.size(), "end"));
        once.start(capacity, chunked.settings);
        once.ring->append(bytes);
        pvcUpdateAll(once.view);
        QCOMPARE(chunked.view.wholeText(), expected);
        QCOMPARE(pvcRuns(chunked.view.wholePieces()), pvcRuns(once.view.wholePieces()));
    }
}

QUILLMAR_TEST_GUI_MAIN(tst_PlainViewChunks)
#include "tst_PlainViewChunks.moc"
