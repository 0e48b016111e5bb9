// SettingsText: the line structure of the connection settings text. A text is lines of key,
// " = " and value, joined with LF; reading accepts CR, LF and CR LF. A line's key is the
// text before its first "=", trimmed; its value is everything after it, trimmed. Keys compare
// without regard to case. The per-key meaning lives in the settings key table.
//
//   for (const QString& line : SettingsText::lines(text))
//       if (auto kv = SettingsText::parseLine(line)) apply(kv->key, kv->value);
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace SettingsText {

inline constexpr QChar kLineEnd = u'\n';

// Every CR LF, CR and LF becomes LF.
QString normalised(const QString& text);
QStringList lines(const QString& text);
QString join(const QStringList& lines);

struct KeyValue {
    QString key;
    QString value;
};
// nullopt for a line without "=" (an empty line included).
std::optional<KeyValue> parseLine(const QString& line);
// The trimmed key of a line, or nullopt when it holds no "=".
std::optional<QString> lineKey(const QString& line);
bool sameKey(const QString& a, const QString& b);

QString line(const QString& key, const QString& value);

// Takes every line of `key` out of `text` (each leaves an empty line behind) and returns
// them, joined, in their order; "" when there are none.
QString extractSettings(const QString& key, QString& text);
// Appends `savedLines` to `text` unless `text` already has a line of `key`.
void restoreSettings(const QString& key, const QString& savedLines, QString& text);

}  // namespace SettingsText
