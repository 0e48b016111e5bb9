#include "terminal/settings/MacroModule.h"

#include "formats/SettingsValues.h"

namespace MacroModule {

namespace {
const QChar kTab(u'\t');

// Escapes CR and LF the way the macro interpreter reads them back. A run of backslashes just
// before a break is made even, so none of them swallows the backslash of the new escape:
// an odd run ended in a lone backslash that was sent as itself, and doubling keeps that.
QString escapeBreaks(const QString& macro)
{
    QString out;
    out.reserve(macro.size() + 8);
    int backslashes = 0;
    for (QChar c : macro) {
        if (c == u'\r' || c == u'\n') {
            if (backslashes % 2 == 1)
                out += u'\\';
            out += c == u'\r' ? QStringLiteral("\\r") : QStringLiteral("\\n");
            backslashes = 0;
            continue;
        }
        backslashes = c == u'\\' ? backslashes + 1 : 0;
        out += c;
    }
    return out;
}
}  // namespace

QString GetMacro(const QString& record)
{
    const QStringList pieces = record.split(kTab);
    return pieces.size() == 2 ? pieces.at(0) : record;
}

QString GetMacroLabel(const QString& record)
{
    const QStringList pieces = record.split(kTab);
    return pieces.size() == 2 ? pieces.at(1) : record;
}

QString FindMacroFromLabel(const QStringList* records, const QString& label)
{
    if (!records)
        return QString();
    for (const QString& record : *records) {
        if (GetMacroLabel(record).compare(label, Qt::CaseInsensitive) == 0)
            return record;
    }
    return QString();
}

QString recordForOneLine(const QString& record)
{
    if (!record.contains(u'\r') && !record.contains(u'\n'))
        return record;
    const QStringList pieces = record.split(kTab);
    if (pieces.size() == 2)
        return escapeBreaks(pieces.at(0)) + kTab + SettingsValues::withoutBreaks(pieces.at(1));
    return escapeBreaks(record);
}

}  // namespace MacroModule
