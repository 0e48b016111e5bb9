#include "terminal/views/PlainViewText.h"

#include <QHash>
#include <QMutex>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QString pvtLineBreaks(QString text)
{
    if (!text.contains(u'\r'))
        return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QTextCharFormat pvtFormat(const MyStyleRun& s)
{
    QTextCharFormat f;
    f.setForeground(s.TextColor);
    f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Italic);
    f.setFontUnderline(s.Underline);
    return f;
}

} // namespace

namespace PlainViewText {

QList<ViewPiece> pieces(const QList<MyStyleRun>& runs, QStringDecoder& decoder)
{
    QList<ViewPiece> out;
    out.reserve(runs.size());
    for (const MyStyleRun& run : runs) {
        ViewPiece piece;
        piece.text = pvtLineBreaks(decoder.isValid() ? QString(decoder.decode(run.Text)) : QString::fromUtf8(run.Text));
        piece.style = run;
        piece.style.Text.clear();
        out << piece;
    }
    return out;
}

namespace {

qsizetype pvtAppendUtf8(const QString& text, const TextStyle& style, StyledText& out)
{
    if (text.isEmpty())
        return 0;
    if (out.marks.isEmpty() || out.marks.back().style != style)
        out.marks.append({out.bytes.size(), style});
    out.bytes += text.toUtf8();
    return text.size();
}

} // namespace

qsizetype appendUtf8(const QByteArray& bytes, const QList<AnsiStyler::StyleMark>& marks, QStringDecoder& decoder,
                     StyledText& out)
{
    qsizetype chars = 0;
    for (qsizetype k = 0; k < marks.size(); ++k) {
        const qsizetype from = marks[k].at;
        const qsizetype to = k + 1 < marks.size() ? marks[k + 1].at : bytes.size();
        if (to <= from)
            continue;
        const QByteArrayView run = QByteArrayView(bytes).sliced(from, to - from);
        chars += pvtAppendUtf8(pvtLineBreaks(decoder.isValid() ? QString(decoder.decode(run)) : QString::fromUtf8(run)),
                               marks[k].style, out);
    }
    return chars;
}

qsizetype appendUtf8(const QList<ViewPiece>& pieces, StyledText& out)
{
    qsizetype chars = 0;
    for (const ViewPiece& p : pieces)
        if (!p.cut)
            chars += pvtAppendUtf8(
                p.text, {p.style.TextColor.rgba(), p.style.Bold, p.style.Italic, p.style.Underline, p.style.Hidden}, out);
    return chars;
}

qsizetype length(const QList<ViewPiece>& pieces)
{
    qsizetype n = 0;
    for (const ViewPiece& p : pieces)
        n += p.cut ? 1 : p.text.size();
    return n;
}

QString join(const QList<ViewPiece>& pieces)
{
    QString text;
    text.reserve(length(pieces));
    for (const ViewPiece& p : pieces)
        text += p.text;
    return text;
}

void insert(QTextCursor& at, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor)
{
    // Neighbours in the same format go in as one insertion: the document holds the same
    // text and formats, for fewer format look-ups and fragment splits.
    const auto same = [styled](const MyStyleRun& a, const MyStyleRun& b) {
        return !styled
               || (a.TextColor == b.TextColor && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline);
    };
    QTextCharFormat plain;
    plain.setForeground(plainColor);
    QString run;
    const ViewPiece* first = nullptr;
    const auto flush = [&] {
        if (first && !run.isEmpty())
            at.insertText(run, styled ? pvtFormat(first->style) : plain);
        run.clear();
    };
    for (const ViewPiece& p : pieces) {
        if (p.cut) {
            flush();
            at.insertBlock();
            at.block().setUserState(CutBlock);
            continue;
        }
        if (p.text.isEmpty())
            continue;
        if (first && !same(first->style, p.style))
            flush();
        if (run.isEmpty())
            first = &p;
        run += p.text;
    }
    flush();
}

void replace(QTextDocument* doc, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor)
{
    // One edit: a text area emptied first (as setPlainText does) would lose its scroll bar and
    // get it back, laying the whole text out again at each width. The document is cleared
    // only when it has collected many formats (they are never dropped otherwise).
    constexpr qsizetype kMostFormats = 4096;
    if (doc->allFormats().size() > kMostFormats)
        doc->clear();
    QTextCursor c(doc);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(QTextCharFormat());
    insert(c, pieces, styled, plainColor);
    c.endEditBlock();
}

namespace {

bool pvtSameLook(const QTextCharFormat& a, const QTextCharFormat& b)
{
    return a.foreground() == b.foreground() && a.fontWeight() == b.fontWeight() && a.fontItalic() == b.fontItalic()
           && a.fontUnderline() == b.fontUnderline();
}

// Pieces as the document holds them: a line end or a cut is one block separator.
struct PvtLaidOut {
    QString text;
    std::vector<int> cuts;                               // offsets of the cuts' separators
    std::vector<std::pair<int, const ViewPiece*>> runs;  // where each text piece begins
};

PvtLaidOut pvtLayOut(const QList<ViewPiece>& pieces)
{
    PvtLaidOut out;
    for (const ViewPiece& p : pieces) {
        if (p.cut) {
            out.cuts.push_back(int(out.text.size()));
            out.text += QChar(QChar::ParagraphSeparator);
        } else if (!p.text.isEmpty()) {
            out.runs.emplace_back(int(out.text.size()), &p);
            const qsizetype at = out.text.size();
            out.text += p.text;
            std::replace(out.text.begin() + at, out.text.end(), QChar(u'\n'), QChar(QChar::ParagraphSeparator));
        }
    }
    return out;
}

// The stretches [o, e) of the document from `from` on, `length` characters long, whose look
// or cut is not that of the laid-out pieces from `wantFrom` on (offsets relative to `from`),
// in order, to `mismatch`, which returns true to stop.
template <typename Mismatch>
void pvtCompare(const QTextDocument* doc, int from, const PvtLaidOut& want, int wantFrom, int length, bool styled,
                const QColor& plainColor, Mismatch mismatch)
{
    QTextCharFormat plain;
    plain.setForeground(plainColor);
    const auto runAt = [&](int offset) {
        auto it = std::upper_bound(want.runs.begin(), want.runs.end(), offset,
                                   [](int o, const std::pair<int, const ViewPiece*>& r) { return o < r.first; });
        return it == want.runs.begin() ? want.runs.end() : it - 1;
    };
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < from + length; b = b.next()) {
        if (b.position() > from) {
            // The separator before the block: a cut where a cut is wanted, a line end elsewhere.
            const int separator = b.position() - 1 - from;
            if (std::binary_search(want.cuts.begin(), want.cuts.end(), separator + wantFrom) != (b.userState() == CutBlock)
                && mismatch(separator, separator + 1))
                return;
        }
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int end = qMin(f.position() + f.length() - from, length);
            for (int o = qMax(f.position() - from, 0); o < end;) {
                const auto run = runAt(o + wantFrom);
                const int next = run == want.runs.end() || run + 1 == want.runs.end() ? end
                                                                                      : qMin(end, (run + 1)->first - wantFrom);
                if ((run == want.runs.end() || !pvtSameLook(f.charFormat(), styled ? pvtFormat(run->second->style) : plain))
                    && mismatch(o, next))
                    return;
                o = next;
            }
        }
    }
}

// How much of the document from `from` on holds the laid-out pieces' start, looks and cuts
// included: at most `same`, the characters that read the same.
int pvtKept(const QTextDocument* doc, int from, const PvtLaidOut& want, int same, bool styled, const QColor& plainColor)
{
    int kept = same;
    pvtCompare(doc, from, want, 0, same, styled, plainColor, [&](int o, int) {
        kept = o;
        return true;
    });
    return kept;
}

// How much of the document before `to` holds the laid-out pieces' end, looks and cuts
// included: at most `same`, the characters that read the same.
int pvtKeptEnd(const QTextDocument* doc, int to, const PvtLaidOut& want, int same, bool styled, const QColor& plainColor)
{
    int differs = 0;  // the end of the last stretch that differs
    pvtCompare(doc, to - same, want, int(want.text.size()) - same, same, styled, plainColor, [&](int, int e) {
        differs = e;
        return false;
    });
    return same - differs;
}

// The part of the pieces from character `from` to `to` as laid out (a cut is one).
QList<ViewPiece> pvtSlice(const QList<ViewPiece>& pieces, int from, int to)
{
    QList<ViewPiece> part;
    int offset = 0;
    for (const ViewPiece& p : pieces) {
        const int length = p.cut ? 1 : int(p.text.size());
        if (offset + length > from && offset < to) {
            part << p;
            if (!p.cut)
                part.last().text = p.text.sliced(qMax(from - offset, 0), qMin(to, offset + length) - qMax(from, offset));
        }
        offset += length;
    }
    return part;
}

} // namespace

void replaceTail(QTextCursor& at, int from, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor)
{
    QTextDocument* doc = at.document();
    const int end = doc->characterCount() - 1;
    from = qBound(0, from, end);
    const PvtLaidOut want = pvtLayOut(pieces);
    at.setPosition(from);
    at.setPosition(end, QTextCursor::KeepAnchor);
    const QString have = at.selectedText();
    const qsizetype common = std::mismatch(have.begin(), have.end(), want.text.begin(), want.text.end()).first - have.begin();
    const int kept = pvtKept(doc, from, want, int(common), styled, plainColor);
    at.setPosition(from + kept);
    if (from + kept < end) {
        // A block joined with the ones after it takes the last one's state: it keeps its own.
        const int state = at.block().userState();
        at.setPosition(end, QTextCursor::KeepAnchor);
        at.removeSelectedText();
        at.block().setUserState(state);
    }
    insert(at, pvtSlice(pieces, kept, int(want.text.size())), styled, plainColor);
}

void replaceHead(QTextCursor& at, int to, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor)
{
    QTextDocument* doc = at.document();
    to = qBound(0, to, doc->characterCount() - 1);
    const PvtLaidOut want = pvtLayOut(pieces);
    at.setPosition(0);
    at.setPosition(to, QTextCursor::KeepAnchor);
    const QString have = at.selectedText();
    const qsizetype common =
        std::mismatch(have.rbegin(), have.rend(), want.text.rbegin(), want.text.rend()).first - have.rbegin();
    const int kept = pvtKeptEnd(doc, to, want, int(common), styled, plainColor);
    at.setPosition(to - kept, QTextCursor::KeepAnchor);
    at.removeSelectedText();
    // The first block took the state of the one it was joined with.
    at.block().setUserState(-1);
    insert(at, pvtSlice(pieces, 0, int(want.text.size()) - kept), styled, plainColor);
}

QString selectedText(const QTextCursor& c)
{
    return c.selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
}

namespace {

// The positions of the cuts' breaks, in order.
std::vector<int> pvtCutBreaks(const QTextDocument* doc)
{
    std::vector<int> at;
    for (QTextBlock b = doc->firstBlock().next(); b.isValid(); b = b.next())
        if (b.userState() == CutBlock)
            at.push_back(b.position() - 1);
    return at;
}

} // namespace

int charsBefore(const QTextDocument* doc, int p)
{
    const std::vector<int> breaks = pvtCutBreaks(doc);
    return p - int(std::lower_bound(breaks.begin(), breaks.end(), p) - breaks.begin());
}

int positionOf(const QTextDocument* doc, int n)
{
    int p = n;
    for (const int at : pvtCutBreaks(doc))
        if (at <= p)
            ++p;
    return p;
}

QString shownText(const QTextDocument* doc, int from, int to)
{
    const QString raw = doc->toRawText();
    from = qBound(0, from, int(raw.size()));
    to = qBound(from, to, int(raw.size()));
    QString out;
    out.reserve(to - from);
    int at = from;
    for (const int cut : pvtCutBreaks(doc)) {
        if (cut < from)
            continue;
        if (cut >= to)
            break;
        out += QStringView(raw).sliced(at, cut - at);
        at = cut + 1;
    }
    out += QStringView(raw).sliced(at, to - at);
    return out.replace(QChar::ParagraphSeparator, u'\n');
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
    for (int b = 0; b < 256 && single; ++b) {
        QStringDecoder one(converterName.toLatin1().constData());
        const char c = char(b);
        single = one.isValid() && QString(one.decode(QByteArrayView(&c, 1))).size() == 1 && !one.hasError();
    }
    known.insert(converterName, single);
    return single;
}

} // namespace PlainViewText

PlainTextStream::PlainTextStream(const SpecialCharOptions& options, const std::optional<AnsiStyleContext>& styling,
                                 const QColor& plain)
    : m_filter(options)
{
    if (styling)
        m_styler.emplace(*styling);
    m_plain.color = plain.rgba();
}

bool PlainTextStream::sameState(const PlainTextStream& o) const
{
    if (m_styler.has_value() != o.m_styler.has_value() || (m_styler && !m_styler->sameState(*o.m_styler)))
        return false;
    return m_filter.sameState(o.m_filter) && m_plain == o.m_plain && m_afterCR == o.m_afterCR;
}

void PlainTextStream::give(QByteArrayView filtered, StyledText& out)
{
    // Line ends: CR LF, a lone CR and LF each become one LF, the CR's at once. Between CRs the
    // bytes go on as they are, a run at a time.
    if (filtered.isEmpty())
        return;
    QByteArray& o = out.bytes;
    const qsizetype start = o.size();
    o.resize(start + filtered.size());
    char* w = o.data() + start;
    const char* d = filtered.data();
    const qsizetype size = filtered.size();
    qsizetype i = 0;
    if (m_afterCR && i < size && d[i] == '\n')
        ++i;  // the LF of a CR LF whose CR came before
    m_afterCR = false;
    while (i < size) {
        const void* hit = std::memchr(d + i, '\r', size_t(size - i));
        const qsizetype cr = hit ? static_cast<const char*>(hit) - d : size;
        std::memcpy(w, d + i, size_t(cr - i));
        w += cr - i;
        if (cr == size)
            break;
        *w++ = '\n';
        i = cr + 1;
        if (i == size)
            m_afterCR = true;
        else if (d[i] == '\n')
            ++i;
    }
    o.truncate(w - o.constData());
}

void PlainTextStream::giveStyled(const QByteArray& styled, const QList<AnsiStyler::StyleMark>& marks, StyledText& out)
{
    qsizetype from = 0;
    for (const AnsiStyler::StyleMark& m : marks) {
        give(QByteArrayView(styled).sliced(from, m.at - from), out);
        out.marks.append({out.bytes.size(), m.style});
        from = m.at;
    }
    give(QByteArrayView(styled).sliced(from), out);
}

void PlainTextStream::feed(QByteArrayView raw, StyledText& out)
{
    QByteArray& filtered = m_filtered.emptied();
    m_filter.feed(raw, filtered);
    if (!m_styler) {
        if (out.bytes.isEmpty() && !m_afterCR && !filtered.contains('\r'))
            out.bytes.swap(filtered);  // no line end to change: the text as it is
        else
            give(filtered, out);
        m_filtered.release();
        return;
    }
    QByteArray styled;
    QList<AnsiStyler::StyleMark> marks;
    m_styler->feed(filtered, styled, marks);
    giveStyled(styled, marks, out);
    m_filtered.release();
}

void PlainTextStream::finish(StyledText& out) const
{
    QByteArray filtered;
    m_filter.finish(filtered);
    PlainTextStream rest = *this;
    if (!rest.m_styler) {
        rest.give(filtered, out);
        return;
    }
    QByteArray styled;
    QList<AnsiStyler::StyleMark> marks;
    rest.m_styler->feed(filtered, styled, marks);
    rest.m_styler->finish(styled);
    rest.giveStyled(styled, marks, out);
}

QString RunDecoder::decode(QByteArrayView bytes)
{
    if (!m_decoder.isValid())
        return QString::fromUtf8(bytes);
    if (!m_utf8 || bytes.isEmpty())
        return m_decoder.decode(bytes);
    QString out;
    const auto first = quint8(bytes[0]);
    if (m_need > 0 && (first < m_low || first > m_high)) {
        m_decoder.resetState();
        out += QChar::ReplacementCharacter;
    }
    out += m_decoder.decode(bytes);
    // Whether the end leaves a character waiting, by the ranges the decoder checks.
    for (const char c : bytes) {
        const auto b = quint8(c);
        if (m_need > 0 && b >= m_low && b <= m_high) {
            --m_need;
            m_low = 0x80;
            m_high = 0xBF;
            continue;
        }
        m_need = 0;
        m_low = 0x80;
        m_high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            m_need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_need = 2;
            if (b == 0xE0)
                m_low = 0xA0;
            else if (b == 0xED)
                m_high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_need = 3;
            if (b == 0xF0)
                m_low = 0x90;
            else if (b == 0xF4)
                m_high = 0x8F;
        }
    }
    return out;
}
