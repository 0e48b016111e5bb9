/*
 * Decodes style runs into pieces of text with uniform line breaks, and answers where a byte stream
 * may be divided. The decoding keeps its state in the caller's decoder, so runs must be passed in
 * stream order. The other functions work on raw bytes or settings; the one state kept between
 * calls is a locked table of encodings already probed.
 */
#include "terminal/receive/PlainViewText.h"

#include "terminal/receive/SpecialCharacters.h"

#include <QHash>
#include <QMutex>

namespace {

QString pvtLineBreaks(QString text)
{
    if (!text.contains(u'\r'))
        return text;
    // CR LF has to go first; replacing single CRs before it would turn each pair into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool pvtLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

namespace PlainViewText {

QList<ViewPiece> pieces(const QList<MyStyleRun>& runs, QStringDecoder& decoder)
{
    QList<ViewPiece> out;
    out.reserve(runs.size());
    for (const MyStyleRun& run : runs) {
        ViewPiece piece;
        // One decoder serves all runs, so a character split between two runs comes out with the
        // later one. The fallback for an invalid decoder treats each run alone.
        piece.text = pvtLineBreaks(decoder.isValid() ? QString(decoder.decode(run.Text)) : QString::fromUtf8(run.Text));
        piece.style = run;
        piece.style.Text.clear();
        out << piece;
    }
    return out;
}

qsizetype length(const QList<ViewPiece>& pieces)
{
    qsizetype n = 0;
    for (const ViewPiece& p : pieces)
        n += p.text.size();
    return n;
}

bool filterIsLocal(const SpecialCharOptions& o)
{
    return !o.FilterASCIIescapeSequences && !o.HandleEscEnd && !o.HandleEscHome && !o.CombineCR
           && !o.EnableBackspace && !o.UseRealCR && !o.FormatTABtext && !o.ReplaceSpacesWithTAB;
}

bool isUtf8(const QString& converterName)
{
    return converterName.isEmpty() || converterName.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
}

bool cutsByByte(const QString& converterName)
{
    if (isUtf8(converterName))
        return true;
    static QMutex lock;
    static QHash<QString, bool> known;
    QMutexLocker locker(&lock);
    if (auto it = known.constFind(converterName); it != known.constEnd())
        return *it;
    bool single = true;
    // An encoding passes if each of the 256 bytes alone decodes to exactly one UTF-16 unit without
    // error. The decoder is new for each byte, so no state carries over; an unknown name gives an
    // invalid decoder and false.
    for (int b = 0; b < 256 && single; ++b) {
        QStringDecoder one(converterName.toLatin1().constData());
        const char c = char(b);
        single = one.isValid() && QString(one.decode(QByteArrayView(&c, 1))).size() == 1 && !one.hasError();
    }
    known.insert(converterName, single);
    return single;
}

qsizetype heldBackTail(QByteArrayView bytes, bool styled)
{
    if (bytes.isEmpty())
        return 0;
    if (styled) {
        const qsizetype esc = bytes.lastIndexOf('\x1b');
        // ESC "[" and no final letter yet: the sequence may still end in "m". A very long
        // run without a letter is taken as text.
        if (esc >= 0 && bytes.size() - esc <= 256 && (esc + 1 == bytes.size() || bytes[esc + 1] == '[')) {
            // For "ab", ESC, "[3" the three bytes from ESC on are held back; once "1m" has
            // followed, the letter ends the sequence and nothing is.
            bool letter = false;
            for (qsizetype i = esc + 2; i < bytes.size() && !letter; ++i)
                letter = pvtLetter(bytes[i]);
            if (!letter)
                return bytes.size() - esc;
        }
    }
    return bytes.back() == '\r' ? 1 : 0;
}

qsizetype orphanedBytes(QByteArrayView bytes, qsizetype cut, bool utf8)
{
    // Continuation bytes look like 10xxxxxx, and a UTF-8 character has at most three. With E2 82
    // AC cut after its first byte, the result is 2.
    qsizetype n = 0;
    if (utf8 && cut > 0)
        while (n < 3 && cut + n < bytes.size() && (static_cast<unsigned char>(bytes[cut + n]) & 0xC0) == 0x80)
            ++n;
    return n;
}

bool cutInsideEscape(QByteArrayView bytes, qsizetype cut)
{
    // Needs cut between 0 and the size of bytes, as first() requires. For ESC "[31m" a cut of 3
    // gives true, and a cut of 5, after the "m", false.
    const qsizetype esc = bytes.first(cut).lastIndexOf('\x1b');
    if (esc < 0)
        return false;
    if (esc + 1 == cut)
        return true;
    if (bytes[esc + 1] != '[')
        return false;
    for (qsizetype i = esc + 2; i < cut; ++i)
        if (pvtLetter(bytes[i]))
            return false;
    return true;
}

} // namespace PlainViewText
