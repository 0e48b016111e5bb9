// Records of TAB-separated "Name=Value" fields, the text form of the keyword rules and the
// chart's trace property sets. Names match without regard to case; a field without "="
// is skipped; a value runs to the next TAB and may itself hold "=".
//
//   FieldRecord::forEachField(text, [&](QStringView name, const QString& value) { ... });
#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <functional>

namespace FieldRecord {

void forEachField(const QString& text, const std::function<void(QStringView name, const QString& value)>& visit);
// The fields in order as one record.
QString join(const QList<QPair<QString, QString>>& fields);

// "True" (any case, blanks around allowed) is true; anything else false.
bool readBool(const QString& value);
QString boolText(bool value);
// "&h" and the 32-bit colour number, or "&c" and RRGGBB with an optional transparency
// byte; throws std::invalid_argument for anything else.
QColor readColour(const QString& value);

}  // namespace FieldRecord
