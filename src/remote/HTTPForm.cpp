#include "remote/HTTPForm.h"

#include "formats/LeadingNumber.h"

#include <QRegularExpression>

namespace {

QByteArray formReplaceCaseless(QByteArray text, QByteArrayView tag, const QByteArray& value)
{
    if (tag.isEmpty())
        return text;
    QByteArray out;
    const QByteArray lower = text.toLower();
    const QByteArray lowerTag = tag.toByteArray().toLower();
    qsizetype from = 0;
    for (qsizetype at = lower.indexOf(lowerTag); at >= 0; at = lower.indexOf(lowerTag, from)) {
        out.append(text.constData() + from, at - from);
        out.append(value);
        from = at + lowerTag.size();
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

} // namespace

namespace HTTPForm {

std::optional<Fields> ParseData(QByteArrayView request)
{
    const qsizetype at = request.toByteArray().toLower().indexOf("winid=");
    if (at < 0)
        return std::nullopt;
    Fields fields;
    bool sawCommand = false;
    const QList<QByteArray> pairs = request.sliced(at).toByteArray().split('&');
    for (const QByteArray& pair : pairs) {
        const QList<QByteArray> parts = pair.split('=');
        if (parts.size() != 2)
            continue;
        const QByteArray key = parts[0].toLower();
        if (key == "cmd") {
            fields.command = QString::fromUtf8(formUrlDecode(parts[1]));
            sawCommand = true;
        } else if (key == "winid") {
            fields.windowId = QString::fromUtf8(formUrlDecode(parts[1]));
        } else if (key == "data") {
            QByteArray value = parts[1];
            value.replace('+', ' ');
            fields.data = formUrlDecode(value);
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
    for (;;) {
        if (start < 1)
            start = 1;
        const qsizetype found = source.indexOf(find, start - 1);
        if (found < 0)
            return 0;
        const qsizetype open = source.indexOf('"', start - 1);
        if (open < 0 || open > found)
            return found + 1;
        const qsizetype close = source.indexOf('"', open + 1);
        if (close < 0)
            return 0;
        start = close + 2;
    }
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
        qsizetype start = 1;
        for (;;) {
            const qsizetype at = InStrQuoted(start, source, delimiter);
            if (at <= 0) {
                out.append(source.sliced(qMin(start - 1, source.size())).toByteArray());
                break;
            }
            out.append(source.sliced(start - 1, at - start).toByteArray());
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

QByteArray ReplaceTags(QByteArrayView page, const Tags& tags)
{
    QByteArray text = page.toByteArray();
    text = formReplaceCaseless(text, "<version>", tags.version);
    text = formReplaceCaseless(text, "<platform>", tags.platform);
    text = formReplaceCaseless(text, "<response>", tags.response);
    text = formReplaceCaseless(text, "<error>", tags.error);
    return text;
}

QByteArray SendHTTP(QByteArrayView page)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n";
    out.append(page.data(), page.size());
    return out;
}

QByteArray statusReply(QByteArrayView status, QByteArrayView text)
{
    QByteArray out = "HTTP/1.1 " + status.toByteArray() + "\r\nContent-Type: text/plain; charset=utf-8\r\n"
                     "Content-Length: " + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n";
    out.append(text.data(), text.size());
    return out;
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
