/*
 * Assembles the bytes and their label in step, from left to right: prefix, data, postfix. A label
 * counts only when its record is found and is not empty; an unknown one is passed over like an
 * empty one.
 */
#include "terminal/transmit/AutoMacros.h"

#include "terminal/settings/MacroModule.h"

std::optional<AutoMacroRun> wrapWithAutoMacros(const SendData& data, const QString& prefixLabel,
                                               const QString& postfixLabel, const QStringList& records)
{
    // Starting from the data keeps it in place when there is no prefix.
    AutoMacroRun run{data, QString()};
    bool wrapped = false;
    if (!prefixLabel.isEmpty()) {
        const QString record = MacroModule::FindMacroFromLabel(records, prefixLabel);
        if (!record.isEmpty()) {
            // The prefix has to come first, so the macro is started afresh and the untouched
            // `data` parameter is appended to it.
            run.macro = SendData(MacroModule::GetMacro(record).toUtf8());
            run.macro.append(data);
            run.label = prefixLabel + QLatin1Char('|');
            wrapped = true;
        }
    }
    run.label += QStringLiteral("<TXData>");
    if (!postfixLabel.isEmpty()) {
        const QString record = MacroModule::FindMacroFromLabel(records, postfixLabel);
        if (!record.isEmpty()) {
            run.macro += MacroModule::GetMacro(record).toUtf8();
            run.label += QLatin1Char('|') + postfixLabel;
            wrapped = true;
        }
    }
    if (!wrapped)
        return std::nullopt;
    return run;
}
