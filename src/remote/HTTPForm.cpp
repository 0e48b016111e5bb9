#include "remote/HTTPForm.h"

#include "formats/LeadingNumber.h"

#include <QRegularExpression>

namespace {

char formAsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The next `tag` at or after `from`, ASCII letter case ignored; -1 when none. Looked for
// from its first character on, without a lower-case copy: a page may hold a reply of a
// megabyte.
qsizetype formIndexCaseless(QByteArrayView text, QByteArrayView tag, qsizetype from)
{
    if (tag.isEmpty())
        return -1;
    const char first = formAsciiLower(tag[0]);
    const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    while (from + tag.size() <= text.size()) {
        qsizetype at = text.indexOf(first, from);
        if (firstUpper != first) {
            const qsizetype upper = text.indexOf(firstUpper, from);
            if (upper >= 0 && (at < 0 || upper < at))
                at = upper;
        }
        if (at < 0 || at + tag.size() > text.size())
            return -1;
        qsizetype i = 1;
        while (i < tag.size() && formAsciiLower(text[at + i]) == formAsciiLower(tag[i]))
            ++i;
        if (i == tag.size())
            return at;
        from = at + 1;
    }
    return -1;
}

QByteArray formReplaceCaseless(QByteArray text, QByteArrayView tag, QByteArrayView value)
{
    if (tag.isEmpty())
        return text;
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype at = formIndexCaseless(text, tag, 0); at >= 0; at = formIndexCaseless(text, tag, from)) {
        out.append(text.constData() + from, at - from);
        out.append(value);
        from = at + tag.size();
    }
    if (from == 0)
        return text;
    out.append(text.constData() + from, text.size() - from);
    return out;
}

QByteArray formUrlDecode(QByteArray value)
{
    return QByteArray::fromPercentEncoding(value);
}

// Finds a text outside double quotes, for a run of searches whose starts never go back: the
// next quote and the next match found by one search stay good for the later ones, so a
// whole run reads the source about once. A quote is the opening of a quoted stretch, which
// hides everything up to its closing quote; an unclosed one hides the rest.
class QuotedSearch {
public:
    QuotedSearch(QByteArrayView source, QByteArrayView find) : m_source(source), m_find(find) {}

    // 0-based position of the next match at or after `from`, or -1.
    qsizetype next(qsizetype from)
    {
        for (;;) {
            if (m_match == kUnknown || (m_match >= 0 && m_match < from))
                m_match = m_source.indexOf(m_find, from);
            if (m_match < 0)
                return -1;
            if (m_quote == kUnknown || (m_quote >= 0 && m_quote < from))
                m_quote = m_source.indexOf('"', from);
            if (m_quote < 0 || m_quote > m_match)
                return m_match;
            const qsizetype close = m_source.indexOf('"', m_quote + 1);
            if (close < 0)
                return -1;
            from = close + 1;
        }
    }

private:
    static constexpr qsizetype kUnknown = -2;
    QByteArrayView m_source;
    QByteArrayView m_find;
    qsizetype m_match = kUnknown;  // first match at or after the last start; -1: none
    qsizetype m_quote = kUnknown;  // first quote at or after the last start; -1: none
};

} // namespace

namespace HTTPForm {

std::optional<Fields> ParseData(QByteArrayView request)
{
    const qsizetype at = formIndexCaseless(request, "winid=", 0);
    if (at < 0)
        return std::nullopt;
    Fields fields;
    bool sawCommand = false;
    // The fields are looked at in place: only the values kept are copied, as they are decoded.
    QByteArrayView rest = request.sliced(at);
    for (bool last = false; !last;) {
        const qsizetype amp = rest.indexOf('&');
        last = amp < 0;
        const QByteArrayView pair = last ? rest : rest.first(amp);
        if (!last)
            rest = rest.sliced(amp + 1);
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0 || pair.indexOf('=', eq + 1) >= 0)
            continue;  // not exactly one "="
        const QByteArrayView key = pair.first(eq);
        const QByteArrayView value = pair.sliced(eq + 1);
        if (key.compare("cmd", Qt::CaseInsensitive) == 0) {
            fields.command = QString::fromUtf8(formUrlDecode(value.toByteArray()));
            sawCommand = true;
        } else if (key.compare("winid", Qt::CaseInsensitive) == 0) {
            fields.windowId = QString::fromUtf8(formUrlDecode(value.toByteArray()));
        } else if (key.compare("data", Qt::CaseInsensitive) == 0) {
            QByteArray plain = value.toByteArray();
            plain.replace('+', ' ');
            fields.data = formUrlDecode(std::move(plain));
        }
    }
    if (!sawCommand)
        return std::nullopt;
    return fields;
}

qint64 windowIdNumber(const QString& text)
{
    return truncatedInteger(leadingNumber(text));
}

qsizetype InStrQuoted(qsizetype start, QByteArrayView source, QByteArrayView find)
{
    return QuotedSearch(source, find).next(qMax<qsizetype>(start, 1) - 1) + 1;
}

QList<QByteArray> SplitQuoted(QByteArrayView source, QByteArrayView delimiter, bool stripQuotes)
{
    QList<QByteArray> out;
    if (delimiter.isEmpty() || source.indexOf(delimiter) < 0) {
        out.append(source.toByteArray());
    } else if (source.indexOf('"') < 0) {
        out = source.toByteArray().split(delimiter.at(0));
        if (delimiter.size() > 1) {  // split() takes one byte; longer delimiters go by hand
            out.clear();
            qsizetype from = 0;
            for (qsizetype at = source.indexOf(delimiter); at >= 0; at = source.indexOf(delimiter, from)) {
                out.append(source.sliced(from, at - from).toByteArray());
                from = at + delimiter.size();
            }
            out.append(source.sliced(from).toByteArray());
        }
    } else {
        QuotedSearch search(source, delimiter);
        qsizetype start = 0;
        for (;;) {
            const qsizetype at = search.next(start);
            if (at < 0) {
                out.append(source.sliced(qMin(start, source.size())).toByteArray());
                break;
            }
            out.append(source.sliced(start, at - start).toByteArray());
            start = at + delimiter.size();
        }
    }
    if (stripQuotes) {
        for (QByteArray& element : out) {
            if (!element.startsWith('"'))
                continue;
            element.remove(0, 1);
            if (element.endsWith('"'))
                element.chop(1);
        }
    }
    return out;
}

qsizetype indexOfTag(QByteArrayView text, QByteArrayView tag, qsizetype from)
{
    return formIndexCaseless(text, tag, from);
}

QByteArray replaceTag(QByteArray text, QByteArrayView tag, QByteArrayView value)
{
    return formReplaceCaseless(std::move(text), tag, value);
}

QByteArray afterResponseBlock(QByteArrayView page, QByteArrayView note)
{
    QByteArray text = page.toByteArray();
    const QByteArray lower = text.toLower();
    const qsizetype tag = lower.indexOf("<response>");
    if (tag < 0 || note.isEmpty())
        return text;
    qsizetype at = tag + qsizetype(sizeof "<response>") - 1;
    if (const qsizetype close = lower.indexOf("</", at); close >= 0)
        if (const qsizetype end = lower.indexOf('>', close); end >= 0)
            at = end + 1;
    text.insert(at, note.data(), note.size());
    return text;
}

QByteArray ParseHex(QByteArrayView text)
{
    static const QRegularExpression escape(QStringLiteral("<[0-9A-Fa-f][0-9A-Fa-f]>"),
                                           QRegularExpression::DotMatchesEverythingOption
                                               | QRegularExpression::InvertedGreedinessOption);
    const QString latin = QString::fromLatin1(text.data(), text.size());
    QByteArray working = text.toByteArray();
    for (auto it = escape.globalMatch(latin); it.hasNext();) {
        const QByteArray match = it.next().captured(0).toLatin1();
        const char byte = char(match.mid(1, 2).toInt(nullptr, 16));
        working.replace(match, QByteArray(1, byte));
    }
    return working;
}

QString HexStr(qint64 value, int digits)
{
    const QString text = QString(qMax(0, digits), u'0') + QString::number(quint64(value), 16).toUpper();
    return text.right(qMax(0, digits));
}

} // namespace HTTPForm
