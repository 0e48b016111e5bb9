/*
 * Splits a settings text into lines, works on the list and joins it again, so an edited text comes
 * back with LF line ends. The lines extractSettings returns have the form restoreSettings takes as
 * savedLines.
 */
#include "terminal/settings/SettingsText.h"

namespace SettingsText {

QString normalised(const QString& text)
{
    QString out = text;
    // CR LF has to go first; otherwise its CR and LF would each become a line end and add an empty
    // line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QStringList lines(const QString& text)
{
    return normalised(text).split(kLineEnd);
}

QString join(const QStringList& lines)
{
    return lines.join(kLineEnd);
}

std::optional<KeyValue> parseLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    // Only the first "=" divides the line: "a = b = c" gives key "a" and value "b = c".
    return KeyValue{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

std::optional<QString> lineKey(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return line.left(eq).trimmed();
}

bool sameKey(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString line(const QString& key, const QString& value)
{
    return key + QStringLiteral(" = ") + value;
}

QString extractSettings(const QString& key, QString& text)
{
    QStringList all = lines(text);
    QStringList taken;
    for (QString& l : all) {
        const auto k = lineKey(l);
        if (k && sameKey(*k, key)) {
            taken.append(l);
            // Clearing the line instead of removing it keeps the positions of the other lines.
            l.clear();
        }
    }
    text = join(all);
    return join(taken);
}

void restoreSettings(const QString& key, const QString& savedLines, QString& text)
{
    QStringList all = lines(text);
    for (const QString& l : all) {
        const auto k = lineKey(l);
        if (k && sameKey(*k, key))
            return;
    }
    all += lines(savedLines);
    text = join(all);
}

}  // namespace SettingsText
