#include "terminal/receive/SpecialCharacterStream.h"

#include "formats/SettingBounds.h"

#include <array>
#include <cstring>

namespace {

constexpr qsizetype kScsMaxEscape = SpecialCharacterStream::MaxEscapeBytes;

using ByteSet = std::array<bool, 256>;

// The held bytes of a step joined with the new ones; the view stays valid while `joined` lives.
QByteArrayView scsJoin(QByteArray& held, QByteArrayView in, QByteArray& joined)
{
    if (held.isEmpty())
        return in;
    joined = held;
    joined.append(in);
    held.clear();
    return joined;
}

// Where the first ASCII letter after ESC "[" at i lies; -1 when the sequence is undecided
// (no letter yet and room for one), -2 when there is none within the reach (or the text ends).
// letterless: the bytes of w before it are known to hold no letter from an earlier ESC on (a
// scan starts there), so a run of ESC "[" costs one look at each byte, not one per ESC.
qsizetype scsFinalLetter(QByteArrayView w, qsizetype i, bool atEnd, qsizetype& letterless)
{
    const qsizetype limit = qMin(w.size(), i + kScsMaxEscape);
    for (qsizetype j = qMax(i + 2, letterless); j < limit; ++j)
        if (SpecialCharacters::isAsciiLetter(w[j])) {
            letterless = j;
            return j;
        }
    letterless = qMax(letterless, limit);
    return limit == i + kScsMaxEscape || atEnd ? -2 : -1;
}

// What a pass makes of the bytes from an ESC: none (len 0), not decided yet (len -1), or a
// sequence of len bytes, kept or replaced.
struct ScsEscape {
    qsizetype len = 0;
    bool replace = false;
    QByteArray with;

    static ScsEscape none() { return {0, false, {}}; }
    static ScsEscape undecided() { return {-1, false, {}}; }
};

// n BS bytes: for the counts a cursor-back sequence gives, without an allocation each.
QByteArray scsBackspaces(qint64 n)
{
    static const QByteArray many(2 * SpecialCharacterStream::EraseReach, ControlByte::Bs);
    if (n <= many.size())
        return QByteArray::fromRawData(many.constData(), qsizetype(n));
    return QByteArray(qsizetype(n), ControlByte::Bs);
}

// Scans the held and new bytes for escape sequences, asking `at` about each ESC; what is not
// decided by the end is held for the next call. The bytes before an ESC are in `out` when `at`
// is asked about it.
template <typename At>
void scsEscapes(QByteArray& held, QByteArrayView in, QByteArray& out, At&& at)
{
    QByteArray joined;
    const QByteArrayView w = scsJoin(held, in, joined);
    const char* d = w.data();
    const qsizetype size = w.size();
    qsizetype from = 0;
    qsizetype i = 0;
    while (i < size) {
        const void* hit = std::memchr(d + i, ControlByte::Esc, size_t(size - i));
        if (!hit)
            break;
        i = static_cast<const char*>(hit) - d;
        out.append(d + from, i - from);
        from = i;
        const ScsEscape e = at(w, i);
        if (e.len < 0) {
            held = w.sliced(i).toByteArray();
            return;
        }
        if (e.len == 0) {
            ++i;
            continue;
        }
        if (e.replace) {
            out.append(e.with);
            from = i + e.len;
        }
        i += e.len;
    }
    out.append(d + from, size - from);
}

// Escape sequences are removed, but for those the options keep.
void scsRemoveEscapes(QByteArray& held, QByteArrayView in, QByteArray& out, bool atEnd, bool keepSGR,
                      const SpecialCharOptions& o)
{
    qsizetype letterless = 0;
    scsEscapes(held, in, out, [&](QByteArrayView w, qsizetype i) -> ScsEscape {
        qsizetype len = 0;
        if (i + 1 >= w.size())
            return atEnd ? ScsEscape::none() : ScsEscape::undecided();
        if (w[i + 1] == '[') {
            const qsizetype j = scsFinalLetter(w, i, atEnd, letterless);
            if (j == -1)
                return ScsEscape::undecided();
            len = j >= 0 ? j - i + 1 : 2;
        } else {
            const auto c = static_cast<unsigned char>(w[i + 1]);
            len = c >= 0x30 && c <= 0x7E ? 2 : 0;
        }
        return {len, len > 0 && !SpecialCharacters::keepsEscape(w.sliced(i, len), keepSGR, o), {}};
    });
}

// One removal pass of a sequence that starts with ESC (ESC appears nowhere else in it).
void scsRemoveSequence(QByteArray& held, QByteArrayView in, QByteArray& out, QByteArrayView seq, bool atEnd)
{
    QByteArray joined;
    const QByteArrayView w = scsJoin(held, in, joined);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = w.indexOf(seq, from);
        if (at < 0)
            break;
        out.append(w.data() + from, at - from);
        from = at + seq.size();
    }
    if (!atEnd) {
        // The end may begin the sequence: it waits for the bytes that decide.
        const qsizetype tailFrom = qMax(from, w.size() - seq.size() + 1);
        const qsizetype esc = tailFrom < w.size() ? w.sliced(tailFrom).lastIndexOf(ControlByte::Esc) : -1;
        if (esc >= 0 && seq.startsWith(w.sliced(tailFrom + esc))) {
            out.append(w.data() + from, tailFrom + esc - from);
            held = w.sliced(tailFrom + esc).toByteArray();
            return;
        }
    }
    out.append(w.data() + from, w.size() - from);
}

} // namespace

// The bytes a removal step takes out: one or two values. Named: the stream's Config holds it.
namespace scs_detail {
struct ScsBytes {
    char a = 0;
    char b = 0;
    bool two = false;
};
} // namespace scs_detail

namespace {

using ScsBytes = scs_detail::ScsBytes;

// Where the next byte of the set lies in d[0, n), or n.
qsizetype scsFind(const char* d, qsizetype n, const ScsBytes& set)
{
    const void* hit = std::memchr(d, set.a, size_t(n));
    qsizetype at = hit ? static_cast<const char*>(hit) - d : n;
    if (set.two) {
        const void* other = std::memchr(d, set.b, size_t(at));
        if (other)
            at = static_cast<const char*>(other) - d;
    }
    return at;
}

bool scsContains(QByteArrayView in, const ScsBytes& set)
{
    return scsFind(in.data(), in.size(), set) < in.size();
}

// Removes the bytes of the set: the bytes between them go on in one piece each.
void scsRemoveBytes(QByteArrayView in, QByteArray& out, const ScsBytes& set)
{
    const char* d = in.data();
    const qsizetype size = in.size();
    qsizetype from = 0;
    while (from < size) {
        const qsizetype at = from + scsFind(d + from, size - from, set);
        out.append(d + from, at - from);
        from = at + 1;
    }
}

// Every run of CRs becomes one CR.
void scsCombineCR(QByteArrayView in, QByteArray& out, bool& lastCR)
{
    const char* d = in.data();
    const qsizetype size = in.size();
    qsizetype i = 0;
    while (i < size) {
        if (d[i] == ControlByte::Cr) {
            if (!lastCR)
                out.append(ControlByte::Cr);
            lastCR = true;
            ++i;
            continue;
        }
        const void* hit = std::memchr(d + i, ControlByte::Cr, size_t(size - i));
        const qsizetype cr = hit ? static_cast<const char*>(hit) - d : size;
        out.append(d + i, cr - i);
        lastCR = false;
        i = cr;
    }
}

// BS and DEL erase the byte before them. Bytes stay erasable until 2 x reach are held; then
// the older half is final.
void scsErase(QByteArray& held, QByteArrayView in, QByteArray& out, bool atEnd)
{
    constexpr qsizetype reach = SpecialCharacterStream::EraseReach;
    const auto settle = [&] {
        while (held.size() >= 2 * reach) {
            out.append(held.constData(), reach);
            held.remove(0, reach);
        }
    };
    const char* d = in.data();
    qsizetype from = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (d[i] != ControlByte::Bs && d[i] != ControlByte::Del)
            continue;
        held.append(d + from, i - from);
        settle();
        if (!held.isEmpty())
            held.chop(1);
        from = i + 1;
    }
    held.append(d + from, in.size() - from);
    settle();
    if (atEnd) {
        out.append(held);
        held.clear();
    }
}

constexpr qint64 kScsEraseCap = 2 * SpecialCharacterStream::EraseReach;

// The cursor-back step's bound after one more byte it gave on. A BS or DEL surely reaches
// the erase step unless an escape sequence begun before it may still take it into its
// parameters (they run to the first letter); every other byte may add one to what can be
// erased.
void scsFollowByte(qint64& erasable, qint64& reach, bool& afterEsc, char ch)
{
    if (ch == ControlByte::Bs || ch == ControlByte::Del) {
        if (reach == 0)
            erasable = qMax<qint64>(0, erasable - 1);
        else
            --reach;
    } else {
        erasable = qMin(erasable + 1, kScsEraseCap);
        if (afterEsc && ch == '[')
            reach = kScsMaxEscape - 2;
        else if (reach > 0)
            reach = SpecialCharacters::isAsciiLetter(ch) ? 0 : reach - 1;
    }
    afterEsc = ch == ControlByte::Esc;
}

// Appends to a byte array through a pointer, the array grown in steps; when the writer goes,
// the array ends where the writing did.
class ScsWriter {
public:
    ScsWriter(QByteArray& out, qsizetype expected) : m_out(out)
    {
        const qsizetype at = out.size();
        out.resize(at + expected + 16);
        m_p = out.data() + at;
        m_end = out.data() + out.size();
    }
    ~ScsWriter() { m_out.truncate(m_p - m_out.constData()); }
    ScsWriter(const ScsWriter&) = delete;
    ScsWriter& operator=(const ScsWriter&) = delete;

    void put(char c)
    {
        if (m_p == m_end)
            grow(1);
        *m_p++ = c;
    }
    void write(const char* from, qint64 n)
    {
        if (m_end - m_p < n)
            grow(n);
        std::memcpy(m_p, from, size_t(n));
        m_p += n;
    }
    void fill(char c, qint64 n)
    {
        if (m_end - m_p < n)
            grow(n);
        std::memset(m_p, c, size_t(n));
        m_p += n;
    }

private:
    void grow(qint64 n)
    {
        const qsizetype at = m_p - m_out.constData();
        m_out.resize(qMax<qsizetype>(at + qsizetype(n), 2 * m_out.size()));
        m_p = m_out.data() + at;
        m_end = m_out.data() + m_out.size();
    }

    QByteArray& m_out;
    char* m_p = nullptr;
    char* m_end = nullptr;
};

// Whether any of the eight bytes is a control byte (below 0x20).
constexpr bool scsHasControl(quint64 w)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    return ((w - ones * 0x20) & ~w & (ones * 0x80)) != 0;
}

// Lays `over` over the start of `under`, in place: costs what `over` holds, so a run of CRs
// after a long segment costs nothing per CR.
void scsLayOver(QByteArray& under, const QByteArray& over)
{
    if (under.size() <= over.size())
        under = over;
    else if (!over.isEmpty())
        std::memcpy(under.data(), over.constData(), size_t(over.size()));
}

} // namespace

struct SpecialCharacterStream::Config {
    SpecialCharOptions options;
    bool forCapture = false;
    ScsBytes formFeed{0x0c};                  // capture: step 0
    ScsBytes bellEot{};                       // steps 3 and 4
    ScsBytes etx{3};                          // step 6
    ScsBytes lf{ControlByte::Lf};             // step 8
    ScsBytes nul{0};                          // step 14 without ConvertNonPrint
    ByteSet nonPrint{};                       // step 14
    std::array<char, 256> nonPrintMap{};      // the same, when the mark is one byte: each byte's replacement
    bool controlsOnly = true;                 // step 14 marks no byte above 0x1F
    bool anyBellEot = false;
    int tabWidth = 0;
    bool boundErase = false;  // the erase step follows: cursor-back sequences erase at once
};

SpecialCharacterStream::SpecialCharacterStream(const SpecialCharOptions& o, bool forCapture)
{
    auto c = std::make_shared<Config>();
    c->options = o;
    c->forCapture = forCapture;
    c->boundErase = o.EnableBackspace;
    c->bellEot = o.EnableBell && o.EnableEOT ? ScsBytes{7, 4, true} : ScsBytes{o.EnableBell ? char(7) : char(4)};
    c->anyBellEot = o.EnableBell || o.EnableEOT;
    c->nonPrint = SpecialCharacters::nonPrintableBytes(o, forCapture);
    for (int v = 0; v < 256; ++v) {
        c->nonPrintMap[size_t(v)] = c->nonPrint[size_t(v)] && o.NonPrintChar.size() == 1 ? o.NonPrintChar[0] : char(v);
        c->controlsOnly = c->controlsOnly && (v < 0x20 || !c->nonPrint[size_t(v)]);
    }
    c->tabWidth = int(qMin<qint64>(o.FormatTABtextColumnWidth, SettingBounds::kMaxTabColumnWidth));
    m_config = std::move(c);
}

QByteArray SpecialCharacterStream::whole(QByteArrayView text, const SpecialCharOptions& options, bool forCapture)
{
    SpecialCharacterStream f(options, forCapture);
    QByteArray data = text.toByteArray();
    f.run(data, f.m_spare.bytes(), true);
    return data;
}

// Cursor-back sequences (ESC "[" non-letters "D"). With the erase step to follow, a sequence
// for n becomes at most as many BS bytes as can still erase something: the bytes the erase
// step could hold, or more where an escape sequence begun before might take the BS bytes into
// its parameters (then as many as it could take, so it takes the same as n would give). The
// text is what n BS bytes would give; the work is bounded by the bytes received. Without it,
// n BS bytes, at most kMaxCursorBack.
void SpecialCharacterStream::cursorBack(QByteArrayView in, QByteArray& out, bool atEnd)
{
    const bool bounded = m_config->boundErase;
    EraseBound& b = m_bound;
    qsizetype followed = out.size();  // what the bound has taken of out
    const auto follow = [&] {
        for (const char* p = out.constData(); followed < out.size(); ++followed)
            scsFollowByte(b.erasable, b.sequenceReach, b.afterEsc, p[followed]);
    };
    qsizetype letterless = 0;
    scsEscapes(m_esc.cursorBack, in, out, [&](QByteArrayView w, qsizetype i) -> ScsEscape {
        if (i + 1 >= w.size())
            return atEnd ? ScsEscape::none() : ScsEscape::undecided();
        if (w[i + 1] != '[')
            return ScsEscape::none();
        const qsizetype j = scsFinalLetter(w, i, atEnd, letterless);
        if (j == -1)
            return ScsEscape::undecided();
        if (j < 0 || w[j] != 'D')
            return ScsEscape::none();
        const qint64 n = qMax<qint64>(0, SpecialCharacters::cursorBackCount(w.sliced(i + 2, j - i - 2)));
        if (!bounded)
            return {j - i + 1, true, scsBackspaces(qMin<qint64>(n, SpecialCharacters::kMaxCursorBack))};
        follow();
        // None when nothing can be erased: the byte before was a BS too (or none was).
        const qint64 k = qMin(n, qMax(b.erasable, b.sequenceReach));
        if (k >= b.sequenceReach) {  // no sequence before can take them: all erase
            b.erasable = qMax<qint64>(0, b.erasable - k);
            b.sequenceReach = 0;
        } else {
            b.sequenceReach -= k;
        }
        if (k > 0)
            b.afterEsc = false;
        followed += k;  // the bound has taken the BS bytes that come next
        return {j - i + 1, true, scsBackspaces(k)};
    });
    if (bounded)
        follow();
}

// TAB expansion (every line end becomes CR LF; a TAB, the blanks to the next multiple of the
// width) and the blank runs (a run of at least the threshold becomes one TAB), one pass when
// both run: the blanks a TAB gives are counted, never written.
void SpecialCharacterStream::tabsAndBlanks(QByteArrayView in, QByteArray& out, bool atEnd, bool tabs, bool blanks)
{
    const Config& c = *m_config;
    const qint64 threshold = c.options.ReplaceSpacesWithTABthreshold;
    // Room for what the TABs and line ends can give, so the output is made in one block.
    qsizetype expected = in.size();
    if (tabs) {
        expected += in.count(ControlByte::Cr) + in.count(ControlByte::Lf);
        if (!blanks)
            expected += in.count(ControlByte::Tab) * qMax(0, c.tabWidth - 1);
    }
    ScsWriter w(out, expected);
    const auto blank = [&](qint64 n) {
        if (blanks)
            m_blanks += n;
        else
            w.fill(' ', n);
    };
    const auto endRun = [&] {
        if (m_blanks == 0)
            return;
        if (m_blanks >= threshold)
            w.put(ControlByte::Tab);
        else
            w.fill(' ', m_blanks);
        m_blanks = 0;
    };
    // Bytes that are neither blanks nor (with TABs) line ends or TABs go on a run at a time.
    const auto ordinary = [tabs](char ch) {
        return ch != ' ' && !(tabs && (ch == ControlByte::Tab || ch == ControlByte::Cr || ch == ControlByte::Lf));
    };
    const char* d = in.data();
    const qsizetype size = in.size();
    for (qsizetype i = 0; i < size;) {
        if (ordinary(d[i])) {
            qsizetype j = i + 1;
            while (j < size && ordinary(d[j]))
                ++j;
            m_tabSkipLF = false;
            endRun();
            w.write(d + i, j - i);
            if (tabs)
                m_tabColumn += j - i;
            i = j;
            continue;
        }
        const char ch = d[i++];
        if (tabs) {
            if (m_tabSkipLF) {
                m_tabSkipLF = false;
                if (ch == ControlByte::Lf)
                    continue;
            }
            if (ch == ControlByte::Cr || ch == ControlByte::Lf) {
                endRun();
                w.put(ControlByte::Cr);
                w.put(ControlByte::Lf);
                m_tabColumn = 0;
                m_tabSkipLF = ch == ControlByte::Cr;
                continue;
            }
            if (ch == ControlByte::Tab) {
                if (c.tabWidth > 0) {
                    const qint64 n = c.tabWidth - m_tabColumn % c.tabWidth;
                    blank(n);
                    m_tabColumn += n;
                }
                continue;
            }
            ++m_tabColumn;
        }
        if (ch == ' ') {
            blank(1);
            continue;
        }
        endRun();
        w.put(ch);
    }
    if (atEnd)
        endRun();
}

void SpecialCharacterStream::feed(QByteArrayView in, QByteArray& out)
{
    // A piece at a time, as the stream would take it anyway, in the memory the last one used.
    for (qsizetype at = 0; at < in.size(); at += FeedPieceBytes) {
        const QByteArrayView piece = in.sliced(at, qMin(FeedPieceBytes, in.size() - at));
        QByteArray& data = m_work.emptied();
        data.resize(piece.size());
        std::memcpy(data.data(), piece.data(), size_t(piece.size()));
        run(data, m_spare.bytes(), false);
        if (out.isEmpty())
            out.swap(data);  // out's memory is the next piece's
        else
            out.append(data);
    }
    m_work.release();
    m_spare.release();
}

void SpecialCharacterStream::finish(QByteArray& out) const
{
    if (idle())
        return;
    SpecialCharacterStream rest = *this;
    QByteArray data;
    rest.run(data, rest.m_spare.bytes(), true);
    out.append(data);
}

const SpecialCharOptions& SpecialCharacterStream::options() const
{
    return m_config->options;
}

bool SpecialCharacterStream::idle() const
{
    return m_esc.cursorBack.isEmpty() && m_esc.removal.isEmpty() && m_clearSeq.isEmpty() && m_endSeq.isEmpty()
           && m_homeSeq.isEmpty()
           && m_erase.isEmpty() && m_over.composed.isEmpty() && m_over.segment.isEmpty() && m_blanks == 0;
}

bool SpecialCharacterStream::sameState(const SpecialCharacterStream& o) const
{
    return m_esc == o.m_esc && m_clearSeq == o.m_clearSeq && m_endSeq == o.m_endSeq && m_homeSeq == o.m_homeSeq && m_lastCR == o.m_lastCR
           && m_erase == o.m_erase && m_over == o.m_over && m_tabSkipLF == o.m_tabSkipLF
           && m_tabColumn == o.m_tabColumn && m_blanks == o.m_blanks;
}

void SpecialCharacterStream::run(QByteArray& data, QByteArray& spare, bool atEnd)
{
    const Config& c = *m_config;
    const SpecialCharOptions& o = c.options;
    // Each step writes into the memory the step before it read from.
    const auto step = [&](auto&& pass) {
        if (data.isEmpty() && !atEnd)
            return;
        spare.truncate(0);
        spare.reserve(data.size() + 16);
        pass(QByteArrayView(data), spare);
        data.swap(spare);
    };
    // A step that would give the data as it is does not run: a removal without its bytes in
    // the data, a sequence step with nothing held and no ESC in it, and so on.
    const auto removes = [&](const ScsBytes& set) { return !data.isEmpty() && scsContains(data, set); };
    const auto has = [&](char ch) { return !data.isEmpty() && std::memchr(data.constData(), ch, size_t(data.size())); };
    const auto sequenceStep = [&](const QByteArray& held) { return !held.isEmpty() || has(ControlByte::Esc); };
    if (c.forCapture && o.EnableFormFeed && removes(c.formFeed))
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveBytes(in, out, c.formFeed); });
    if (c.forCapture && o.HandleEscClear && sequenceStep(m_clearSeq))
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveSequence(m_clearSeq, in, out, "\x1b[2J", atEnd); });
    if (o.FilterASCIIescapeSequences) {
        if (o.ConvertESCD && (c.boundErase || sequenceStep(m_esc.cursorBack)))
            step([&](QByteArrayView in, QByteArray& out) { cursorBack(in, out, atEnd); });
        if (sequenceStep(m_esc.removal))
            step([&](QByteArrayView in, QByteArray& out) {
            scsRemoveEscapes(m_esc.removal, in, out, atEnd, o.HandleANSIFormatting && !c.forCapture, o);
        });
    }
    if (c.anyBellEot && removes(c.bellEot))
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveBytes(in, out, c.bellEot); });
    if (o.HandleEscEnd && sequenceStep(m_endSeq))
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveSequence(m_endSeq, in, out, "\x1b[;F", atEnd); });
    if (o.EnableETX && removes(c.etx))
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveBytes(in, out, c.etx); });
    if (o.HandleEscHome && sequenceStep(m_homeSeq))
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveSequence(m_homeSeq, in, out, "\x1b[;H", atEnd); });
    if (o.IgnoreLineFeed && removes(c.lf))
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveBytes(in, out, c.lf); });
    if (o.CombineCR && has(ControlByte::Cr))
        step([&](QByteArrayView in, QByteArray& out) { scsCombineCR(in, out, m_lastCR); });
    else if (o.CombineCR && !data.isEmpty())
        m_lastCR = false;
    if (o.EnableBackspace)
        step([&](QByteArrayView in, QByteArray& out) { scsErase(m_erase, in, out, atEnd); });
    // A segment past the reach goes on as it comes until the next CR.
    if (o.UseRealCR && m_over.passThrough && !m_over.crPending && !data.isEmpty() && !has(ControlByte::Cr))
        m_over.segEndsLF = data.back() == ControlByte::Lf;
    else if (o.UseRealCR)
        step([&](QByteArrayView in, QByteArray& out) {
            // CR-separated segments: each overwrites the start of the one before unless an LF
            // touches the CR between them; a group of such segments is final at the next
            // break. A group's first segment may begin with LF, which stays in front.
            Overwrite& s = m_over;
            const char* d = in.data();
            const qsizetype size = in.size();
            qsizetype i = 0;
            while (i < size) {
                if (s.crPending) {
                    s.crPending = false;
                    const bool lead = d[i] == ControlByte::Lf;
                    s.segEndsLF = false;
                    if (s.capped || s.prevEndsLF || lead) {
                        out.append(s.composed);
                        s.composed.clear();
                        s.capped = false;
                        if (lead) {
                            out.append(ControlByte::Lf);
                            s.segEndsLF = true;
                            ++i;
                            continue;
                        }
                    }
                }
                const void* hit = std::memchr(d + i, ControlByte::Cr, size_t(size - i));
                const qsizetype cr = hit ? static_cast<const char*>(hit) - d : size;
                if (cr > i) {
                    const QByteArrayView span(d + i, cr - i);
                    s.segEndsLF = span.back() == ControlByte::Lf;
                    if (s.passThrough) {
                        out.append(span);
                    } else {
                        s.segment.append(span);
                        if (s.segment.size() > OverwriteReach) {
                            scsLayOver(s.composed, s.segment);
                            out.append(s.composed);
                            s.composed.clear();
                            s.segment.clear();
                            s.passThrough = true;
                        }
                    }
                }
                i = cr;
                if (i < size) {
                    if (s.passThrough) {
                        s.passThrough = false;
                        s.capped = true;
                    } else {
                        scsLayOver(s.composed, s.segment);
                        s.segment.clear();
                    }
                    s.prevEndsLF = s.segEndsLF;
                    s.crPending = true;
                    ++i;
                }
            }
            if (atEnd) {
                scsLayOver(s.composed, s.segment);
                out.append(s.composed);
                s.composed.clear();
                s.segment.clear();
            }
        });
    const bool tabs = o.FormatTABtext;
    const bool blanks = o.ReplaceSpacesWithTAB && o.ReplaceSpacesWithTABthreshold >= 1;
    // Without a blank, a TAB or a line end (and nothing held) the TAB step only counts columns.
    const bool plainRun = m_blanks == 0 && !m_tabSkipLF && !data.isEmpty() && !has(' ')
                          && !(tabs && (has(ControlByte::Tab) || has(ControlByte::Cr) || has(ControlByte::Lf)));
    if ((tabs || blanks) && plainRun)
        m_tabColumn += tabs ? data.size() : 0;
    else if (tabs || blanks)
        step([&](QByteArrayView in, QByteArray& out) { tabsAndBlanks(in, out, atEnd, tabs, blanks); });
    if (o.ConvertNonPrint && o.NonPrintChar.size() == 1) {
        // One byte for one: in place, eight at a time past those without a control byte
        // (the only ones marked), so the blanks a TAB gives cost little.
        char* d = data.data();
        const qsizetype n = data.size();
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 w;
            std::memcpy(&w, d + i, 8);
            if (c.controlsOnly && !scsHasControl(w))
                continue;
            for (qsizetype k = i; k < i + 8; ++k)
                d[k] = c.nonPrintMap[static_cast<unsigned char>(d[k])];
        }
        for (; i < n; ++i)
            d[i] = c.nonPrintMap[static_cast<unsigned char>(d[i])];
    } else if (o.ConvertNonPrint) {
        const auto anyNonPrint = [&] {
            for (const char ch : data)
                if (c.nonPrint[static_cast<unsigned char>(ch)])
                    return true;
            return false;
        };
        if (anyNonPrint())
            step([&](QByteArrayView in, QByteArray& out) {
                const char* d = in.data();
                qsizetype from = 0;
                for (qsizetype i = 0; i < in.size(); ++i)
                    if (c.nonPrint[static_cast<unsigned char>(d[i])]) {
                        out.append(d + from, i - from);
                        out.append(o.NonPrintChar);
                        from = i + 1;
                    }
                out.append(d + from, in.size() - from);
            });
    } else if (removes(c.nul)) {
        step([&](QByteArrayView in, QByteArray& out) { scsRemoveBytes(in, out, c.nul); });
    }
    if (o.RemoveHighBit)
        data = SpecialCharacters::removeMsb(std::move(data));
}
