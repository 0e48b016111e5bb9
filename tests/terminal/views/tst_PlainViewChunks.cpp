// The plain view's text does not depend on how the received bytes were cut into reads: for
// random byte streams and every combination of the special-character options that act
// across bytes (with the byte-wise ones varied along), a view brought up to date after each
// random chunk shows after every update what the filter gives over the bytes so far, and in
// the end the same text and colours as a view drawn once from the whole buffer, also when the
// buffer wrapped meanwhile.
#include "TestAnsi.h"
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"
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
};

namespace {

// A buffer, a text area and the view's part over them; a new buffer and settings for each
// stream.
struct PvcView {
    std::unique_ptr<CircularStringBuffer> ring;
    QTextEdit edit;
    PlainViewSettings settings;
    PlainView view{{.buffer = [this] { return ring.get(); }, .view = [this] { return &edit; },
                    .settings = [this] { return settings; }}};

    void start(qsizetype capacity, const PlainViewSettings& s)
    {
        ring = std::make_unique<CircularStringBuffer>(capacity);
        settings = s;
    }
};

PlainViewSettings pvcSettings(const SpecialCharOptions& o, quint32 bits)
{
    PlainViewSettings s;
    s.key = QByteArray::number(bits);
    s.styled = o.HandleANSIFormatting;
    s.textColor = Qt::black;
    s.decoder = [] { return QStringDecoder(QStringDecoder::Utf8); };
    const std::optional<AnsiStyleContext> styling =
        s.styled ? std::optional<AnsiStyleContext>(testAnsiContext()) : std::nullopt;
    s.stream = [o, styling] { return PlainTextStream(o, styling, Qt::black); };
    return s;
}

// The filter over all the bytes at once, then the colours, then the line ends, decoded (a
// character not complete yet waits for its other bytes).
QString pvcReference(const QByteArray& bytes, const SpecialCharOptions& o)
{
    QByteArray text = SpecialCharacters::handle(bytes, o, false);
    if (o.HandleANSIFormatting) {
        MyStyleRun last;
        QByteArray styled;
        for (const MyStyleRun& r : AnsiStyler::style(text, testAnsiContext(), nullptr, last))
            styled += r.Text;
        text = styled;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(text.replace("\r\n", "\n").replace('\r', '\n'));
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
        const PlainViewSettings settings = pvcSettings(o, bits);
        const QString what = QStringLiteral("options %1, stream %2").arg(bits, 0, 16).arg(QString::fromLatin1(bytes.toHex(' ')));

        chunked.start(capacity, settings);
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = qMin<qsizetype>(gen.bounded(1, 40), bytes.size() - at);
            chunked.ring->append(QByteArrayView(bytes).sliced(at, n));
            chunked.view.update();
            at += n;
            // After every update the text area shows what the filter gives over the bytes held.
            const QString expected = pvcReference(chunked.ring->data(), o);
            if (chunked.edit.toPlainText() != expected)
                QFAIL(qPrintable(what + QStringLiteral(" after %1 bytes:\n%2\n!=\n%3")
                                            .arg(at)
                                            .arg(QString::fromLatin1(chunked.edit.toPlainText().toUtf8().toHex(' ')),
                                                 QString::fromLatin1(expected.toUtf8().toHex(' ')))));
        }
        once.start(capacity, settings);
        once.ring->append(bytes);
        once.view.update();
        QCOMPARE(chunked.ring->data(), once.ring->data());
        if (chunked.edit.toPlainText() != once.edit.toPlainText() || chunked.view.wholeText() != once.view.wholeText()
            || pvcRuns(chunked.view.wholePieces()) != pvcRuns(once.view.wholePieces()))
            QFAIL(qPrintable(what + QStringLiteral(":\n%1\n!=\n%2")
                                        .arg(pvcRuns(chunked.view.wholePieces()).join('|'),
                                             pvcRuns(once.view.wholePieces()).join('|'))));
    }
}

QUILLMAR_TEST_GUI_MAIN(tst_PlainViewChunks)
#include "tst_PlainViewChunks.moc"
