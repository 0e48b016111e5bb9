// HTTPForm: the text side of the HTTP command server, without sockets: reading the form
// fields of a POST, splitting the arguments at blanks outside double quotes, finding the
// page tags. Everything works on bytes; the delimiters are ASCII.
//
//   if (auto f = HTTPForm::ParseData(request.text()))
//       args = HTTPForm::SplitQuoted(f->data, " ", true);   // "a \"b c\"" -> a, b c
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace HTTPForm {

struct Fields {
    QString command;               // CMD, URL-decoded
    QString windowId = QStringLiteral("-1");  // WINID, URL-decoded; "-1" when absent
    QByteArray data;               // DATA: "+" as blank, then URL-decoded
};

// The fields from the first "WINID=" (letter case ignored) to the end: "&"-separated
// key=value pairs; a field without exactly one "=" is skipped, a later field overrides an
// earlier one. None without "WINID=" or without a CMD field.
std::optional<Fields> ParseData(QByteArrayView request);
// The window ID as a number: the leading number of the text, truncated; 0 when none.
qint64 windowIdNumber(const QString& text);

// Splits at delimiters outside double quotes; with strip, an element beginning with a quote
// loses it and a closing quote at its end. A source without the delimiter is one element.
QList<QByteArray> SplitQuoted(QByteArrayView source, QByteArrayView delimiter, bool stripQuotes);
// 1-based position of the next `find` at or after `start` that is outside double quotes;
// 0 when there is none (an unclosed quote hides everything after it).
qsizetype InStrQuoted(qsizetype start, QByteArrayView source, QByteArrayView find);

// What the tags of a page stand for (HTTPPage fills them in).
struct Tags {
    QByteArray version;
    QByteArray platform;
    QByteArray response;
    QByteArray error;
};
// The next `tag` at or after `from`, ASCII letter case ignored; -1 when none.
qsizetype indexOfTag(QByteArrayView text, QByteArrayView tag, qsizetype from = 0);
// Every `tag` (letter case ignored) replaced by `value`.
QByteArray replaceTag(QByteArray text, QByteArrayView tag, QByteArrayView value);
// The page with `note` after the element that holds its first "<response>" (after the tag
// itself when no closing tag follows it); a page without the tag stays as it is.
QByteArray afterResponseBlock(QByteArrayView page, QByteArrayView note);

// Every "<hh>" (two hex digits) becomes the byte of that value.
QByteArray ParseHex(QByteArrayView text);
// The value in hex, zero-padded on the left to `digits` characters and cut to the last ones.
QString HexStr(qint64 value, int digits);

} // namespace HTTPForm
