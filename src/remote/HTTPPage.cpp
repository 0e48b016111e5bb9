#include "remote/HTTPPage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool pageNeedsEscape(char c)
{
    return c == '&' || c == '<' || c == '>';
}

QByteArrayView pageEntity(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {};
    }
}

// How many bytes from `from` on, at most `most`, need no escape. Most of a reply needs none:
// it is passed over 64 bytes a step (eight without SSE2).
qsizetype pagePlainRun(const char* from, qsizetype most)
{
    qsizetype run = 0;
#if defined(__SSE2__)
    // '<' (0x3C) and '>' (0x3E), and no other byte, are '>' with bit 1 set.
    const __m128i amp = _mm_set1_epi8('&'), gt = _mm_set1_epi8('>'), bit1 = _mm_set1_epi8(2);
    const auto hits = [&](qsizetype at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        return _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(_mm_or_si128(v, bit1), gt));
    };
    for (; run + 64 <= most; run += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(hits(run), hits(run + 16)), _mm_or_si128(hits(run + 32), hits(run + 48)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    for (; run + 16 <= most; run += 16)
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hits(run))))
            return run + std::countr_zero(mask);
#else
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    for (; run + 8 <= most; run += 8) {
        quint64 word;
        std::memcpy(&word, from + run, sizeof word);
        const auto holds = [&](char c) {
            const quint64 x = word ^ (ones * uchar(c));
            return (x - ones) & ~x & highs;  // a byte of x is 0
        };
        if (holds('&') | holds('<') | holds('>'))
            break;
    }
#endif
    while (run < most && !pageNeedsEscape(from[run]))
        ++run;
    return run;
}

// `text` as HTML text; the text itself (shared, not copied) when nothing in it needs escaping.
// One pass: the copy grows as entities come, room for one in 16 bytes made at once.
QByteArray pageEscaped(const QByteArray& text)
{
    const char* from = text.constData();
    const qsizetype n = text.size();
    qsizetype at = pagePlainRun(from, n);
    if (at == n)
        return text;
    QByteArray out;
    out.reserve(n + n / 16 + 8);
    out.append(from, at);
    while (at < n) {
        out.append(pageEntity(from[at++]));
        const qsizetype run = pagePlainRun(from + at, n - at);
        out.append(from + at, run);
        at += run;
    }
    return out;
}

} // namespace

HTTPPage::HTTPPage(QByteArrayView page, const HTTPForm::Tags& tags, QByteArrayView note)
{
    QByteArray text = HTTPForm::afterResponseBlock(page, note);
    text = HTTPForm::replaceTag(std::move(text), "<version>", tags.version);
    text = HTTPForm::replaceTag(std::move(text), "<platform>", tags.platform);
    const QByteArray response = pageEscaped(tags.response);
    const auto add = [this](QByteArray piece) {
        m_size += piece.size();
        if (!piece.isEmpty())
            m_pieces.push_back(std::move(piece));
    };
    constexpr QByteArrayView tag = "<response>";
    qsizetype from = 0;
    for (qsizetype at = HTTPForm::indexOfTag(text, tag); at >= 0; at = HTTPForm::indexOfTag(text, tag, from)) {
        add(HTTPForm::replaceTag(text.mid(from, at - from), "<error>", tags.error));
        add(response);
        from = at + tag.size();
    }
    add(HTTPForm::replaceTag(text.mid(from), "<error>", tags.error));
}

QByteArray HTTPPage::all() const
{
    QByteArray out;
    out.reserve(m_size);
    for (const QByteArray& piece : m_pieces)
        out.append(piece);
    return out;
}
