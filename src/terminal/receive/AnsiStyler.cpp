/*
 * Strips SGR sequences from received bytes and tracks the colour and attributes they set. One
 * walker finds the sequences, hands over each stretch of text between them with the style in force
 * and applies the parameters; its callers differ in what they do with the text: build runs, append
 * bytes with style marks, or keep just the final style. The stream form carries its style and an
 * undecided sequence from one call to the next, so a sequence may be cut between two reads.
 * Concealed text becomes one blank per byte.
 */
#include "terminal/receive/AnsiStyler.h"

#include "terminal/receive/SpecialCharacters.h"

#include <QVarLengthArray>
#include <cstring>
#include <optional>

namespace {

struct AnsiCurrentStyle {
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false;
};

// A parameter piece as a whole number: blanks trimmed, empty reads 0, anything that is not
// a decimal number is no parameter at all.
std::optional<int> ansiParameter(QByteArrayView piece)
{
    piece = piece.trimmed();
    if (piece.isEmpty())
        return 0;
    qsizetype i = 0;
    const bool negative = piece[0] == '-';
    if (piece[0] == '-' || piece[0] == '+')
        ++i;
    if (i == piece.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < piece.size(); ++i) {
        if (piece[i] < '0' || piece[i] > '9')
            return std::nullopt;
        n = qMin<qint64>(n * 10 + (piece[i] - '0'), 1'000'000);
    }
    return int(negative ? -n : n);
}

void ansiReset(AnsiCurrentStyle& s, const AnsiStyleContext& ctx)
{
    s = AnsiCurrentStyle{};
    s.color = ctx.defaultColor;
}

void ansiApply(QByteArrayView params, AnsiCurrentStyle& s, const AnsiStyleContext& ctx)
{
    // Values are gathered before one is applied, because the meaning of 2 and 5 depends on how
    // many there are. An empty piece reads 0, so ESC [ m resets, and 1; gives 1 then 0 and ends in
    // the default style. Pieces that are not numbers drop out and do not count.
    QVarLengthArray<int, 16> values;
    qsizetype from = 0;
    for (;;) {
        const qsizetype semi = params.indexOf(';', from);
        const QByteArrayView piece = params.sliced(from, (semi < 0 ? params.size() : semi) - from);
        if (const std::optional<int> v = ansiParameter(piece))
            values.append(*v);
        if (semi < 0)
            break;
        from = semi + 1;
    }
    const bool only = values.size() == 1;
    // 38 sets marker, and a later 2 or 5 uses it up. 38;5;196 takes palette entry 196;
    // 38;2;255;128;0 collects three components into one colour. These flags live for one sequence,
    // so a triple cut short leaves the colour alone.
    bool marker = false;
    bool indexExpected = false;
    bool componentsExpected = false;
    QVarLengthArray<int, 3> components;
    for (int n : values) {
        // Awaited values are taken before the switch, or the 1 in 38;5;1 would turn on bold. An
        // index outside the palette is used up without changing the colour.
        if (indexExpected) {
            indexExpected = false;
            if (ctx.palette && n >= 0 && n < ctx.palette->size())
                s.color = ctx.palette->at(n);
            continue;
        }
        if (componentsExpected) {
            components.append(qBound(0, n, 255));
            if (components.size() == 3) {
                componentsExpected = false;
                s.color = QColor(components[0], components[1], components[2]);
                components.clear();
            }
            continue;
        }
        switch (n) {
        case 0: ansiReset(s, ctx); break;
        case 1: s.bold = true; break;
        case 22: s.bold = false; break;
        case 2:
        case 5:
            // A 2 or 5 on its own resets the style; among other values and without a marker it
            // does nothing.
            if (only) {
                ansiReset(s, ctx);
            } else if (marker) {
                (n == 2 ? componentsExpected : indexExpected) = true;
            }
            marker = false;
            break;
        case 3: s.italic = true; break;
        case 23: s.italic = false; break;
        case 4: s.underline = true; break;
        case 24: s.underline = false; break;
        case 6:
        case 7:
        case 9:
            // Unlike 0, these leave hidden as it is.
            s.color = ctx.defaultColor;
            s.bold = s.italic = s.underline = false;
            break;
        case 8: s.hidden = true; break;
        case 38: marker = true; break;
        case 39: s.color = ctx.defaultColor; break;
        case 99: s.color = ctx.localEchoColor; break;
        default:
            // 30 to 37 map to entries 0 to 7 and 90 to 97 to entries 8 to 15: 31 gives 1, 91 gives
            // 9. A palette too short for the entry leaves the colour.
            if (n >= 30 && n <= 37 && ctx.palette && ctx.palette->size() > n - 30)
                s.color = ctx.palette->at(n - 30);
            else if (n >= 90 && n <= 97 && ctx.palette && ctx.palette->size() > n - 82)
                s.color = ctx.palette->at(n - 82);
            break;
        }
    }
}

MyStyleRun ansiMakeRun(QByteArrayView piece, const AnsiCurrentStyle& s, const AnsiStyleContext& ctx)
{
    MyStyleRun run(s.hidden ? QByteArray(piece.size(), ' ') : piece.toByteArray());
    run.Hidden = s.hidden;
    run.Bold = s.bold;
    run.Italic = s.italic;
    run.Underline = s.underline;
    run.TextColor = s.color;
    run.Font = ctx.font;
    run.Size = ctx.size;
    return run;
}

} // namespace

namespace {

// The style of continueFrom (none: the default).
AnsiCurrentStyle ansiStartStyle(const AnsiStyleContext& ctx, const MyStyleRun* continueFrom)
{
    AnsiCurrentStyle s;
    ansiReset(s, ctx);
    if (continueFrom) {
        s.color = continueFrom->TextColor;
        s.bold = continueFrom->Bold;
        s.italic = continueFrom->Italic;
        s.underline = continueFrom->Underline;
        s.hidden = continueFrom->Hidden;
    }
    return s;
}

// Walks the text's SGR sequences from the style `s`, handing each piece of text between them
// to `piece` with the style in force and calling `applied` after each sequence; returns the
// rest after the last sequence, with `s` the style in force there. reach > 0 bounds a
// sequence's length (a longer one is text). With heldFrom set, a sequence the text ends
// before deciding stops the walk there (*heldFrom is its start); otherwise it is text.
template <typename Piece, typename Applied>
qsizetype ansiWalk(QByteArrayView text, const AnsiStyleContext& ctx, AnsiCurrentStyle& s, qsizetype reach,
                   qsizetype* heldFrom, Piece&& piece, Applied&& applied)
{
    const char* d = text.data();
    const qsizetype size = text.size();
    qsizetype rest = 0;
    qsizetype i = 0;
    // The bytes from the last sequence's start up to here hold no letter: a sequence that
    // starts inside them looks for its letter from here on, so each byte is looked at once
    // (ESC "[" again and again would otherwise cost a reach's scan each).
    qsizetype scanned = 0;
    while (i < size) {
        const void* hit = std::memchr(d + i, ControlByte::Esc, size_t(size - i));
        if (!hit)
            break;
        const qsizetype esc = static_cast<const char*>(hit) - d;
        i = esc + 1;
        if (esc + 1 < size && d[esc + 1] != '[')
            continue;
        const qsizetype limit = reach > 0 ? qMin(size, esc + reach) : size;
        qsizetype j = qMax(esc + 2, scanned);
        while (j < limit && !SpecialCharacters::isAsciiLetter(d[j]))
            ++j;
        scanned = j;
        // Held when the text ends before a letter and the reach is not used up. With a reach of
        // 256, a sequence of 255 bytes without a letter is held, while one of 256 is text.
        if (heldFrom && (esc + 1 >= size || (j >= limit && limit == size && (reach == 0 || limit < esc + reach)))) {
            *heldFrom = esc;
            return rest;
        }
        // A sequence ending in another letter, such as ESC [ 2 K, stays in the text whole. The
        // bounds test stands first because j may lie past the end.
        if (j >= limit || d[j] != 'm')
            continue;
        if (esc > rest)
            piece(QByteArrayView(d + rest, esc - rest), s);
        ansiApply(QByteArrayView(d + esc + 2, j - esc - 2), s, ctx);
        applied(s);
        rest = j + 1;
        i = rest;
    }
    return rest;
}

} // namespace

namespace {

TextStyle ansiTextStyle(const AnsiCurrentStyle& s)
{
    return {s.color.rgba(), s.bold, s.italic, s.underline, s.hidden};
}

AnsiCurrentStyle ansiStyleOf(const TextStyle& t)
{
    AnsiCurrentStyle s;
    s.color = QColor::fromRgba(t.color);
    s.bold = t.bold;
    s.italic = t.italic;
    s.underline = t.underline;
    s.hidden = t.hidden;
    return s;
}

} // namespace

namespace AnsiStyler {

QList<MyStyleRun> style(const QByteArray& text, const AnsiStyleContext& ctx, const MyStyleRun* continueFrom,
                        MyStyleRun& last)
{
    QList<MyStyleRun> runs;
    AnsiCurrentStyle s = ansiStartStyle(ctx, continueFrom);
    const qsizetype rest = ansiWalk(
        text, ctx, s, 0, nullptr, [&](QByteArrayView piece, const AnsiCurrentStyle& in) { runs << ansiMakeRun(piece, in, ctx); },
        [](const AnsiCurrentStyle&) {});
    last = ansiMakeRun(QByteArrayView(text.constData() + rest, text.size() - rest), s, ctx);
    if (!last.Text.isEmpty())
        runs << last;
    return runs;
}

MyStyleRun styleMarks(const QByteArray& text, const AnsiStyleContext& ctx, const MyStyleRun* continueFrom,
                      QByteArray& out, QList<StyleMark>& marks)
{
    AnsiCurrentStyle s = ansiStartStyle(ctx, continueFrom);
    const auto take = [&](QByteArrayView piece, const AnsiCurrentStyle& in) {
        const TextStyle style = ansiTextStyle(in);
        // The mark goes in before the bytes, so its position is that of the first byte in the new
        // style: ab, ESC [ 1 m, cd gives marks at 0 and 2. Marks from an earlier call count too,
        // so text that goes on in the same style adds none.
        if (marks.isEmpty() || marks.back().style != style)
            marks.append({out.size(), style});
        if (in.hidden)
            out.append(piece.size(), ' ');
        else
            out.append(piece);
    };
    const qsizetype rest = ansiWalk(text, ctx, s, 0, nullptr, take, [](const AnsiCurrentStyle&) {});
    if (rest < text.size())
        take(QByteArrayView(text).sliced(rest), s);
    return ansiMakeRun(QByteArrayView(), s, ctx);
}

MyStyleRun styleAfter(const QByteArray& text, const AnsiStyleContext& ctx, const MyStyleRun* continueFrom)
{
    AnsiCurrentStyle s = ansiStartStyle(ctx, continueFrom);
    ansiWalk(text, ctx, s, 0, nullptr, [](QByteArrayView, const AnsiCurrentStyle&) {}, [](const AnsiCurrentStyle&) {});
    return ansiMakeRun(QByteArrayView(), s, ctx);
}

} // namespace AnsiStyler


// Copies of the stream share one context. Its palette is still a pointer to the caller's list,
// which must outlive them.
AnsiStyler::Stream::Stream(const AnsiStyleContext& context) : m_context(std::make_shared<AnsiStyleContext>(context))
{
    m_style = ansiTextStyle(ansiStartStyle(context, nullptr));
}

void AnsiStyler::Stream::feed(QByteArrayView in, QByteArray& out, QList<StyleMark>& marks)
{
    QByteArray joined;
    QByteArrayView w = in;
    if (!m_held.isEmpty()) {
        joined = m_held;
        joined.append(in);
        m_held.clear();
        w = joined;
    }
    const auto text = [&](QByteArrayView bytes) {
        if (m_style.hidden)
            out.append(bytes.size(), ' ');
        else
            out.append(bytes);
    };
    AnsiCurrentStyle s = ansiStyleOf(m_style);
    qsizetype heldFrom = -1;
    const qsizetype rest = ansiWalk(
        w, *m_context, s, MaxSequenceBytes, &heldFrom, [&](QByteArrayView piece, const AnsiCurrentStyle&) { text(piece); },
        [&](const AnsiCurrentStyle& applied) {
            // m_style changes after the text before the sequence went out, as the text lambda
            // reads it for blanking. Two sequences in a row that each change the style leave two
            // marks at one position.
            const TextStyle next = ansiTextStyle(applied);
            if (next != m_style) {
                m_style = next;
                marks.append({out.size(), m_style});
            }
        });
    const qsizetype end = heldFrom >= 0 ? heldFrom : w.size();
    if (end > rest)
        text(w.sliced(rest, end - rest));
    // Given ab ESC [ and then 1mcd, the first call puts out ab and holds the rest; the second
    // completes ESC [ 1 m, and cd follows a mark at 2 if out began empty.
    if (heldFrom >= 0)
        m_held = w.sliced(heldFrom).toByteArray();
}

void AnsiStyler::Stream::finish(QByteArray& out) const
{
    // m_held stays as it is, so feeding may go on afterwards.
    if (m_style.hidden)
        out.append(m_held.size(), ' ');
    else
        out.append(m_held);
}
