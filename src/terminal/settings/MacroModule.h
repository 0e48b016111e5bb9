// MacroModule: reading transmit macro records. A record is the macro text, one TAB and the
// macro's label; a record without exactly one TAB is both its own macro and its own label.
// The functions keep no state; a window's records live in its TxMacros list.
//
//   MacroModule::GetMacro("ATZ\tReset")        -> "ATZ"
//   MacroModule::FindMacroFromLabel(list, "reset") -> "ATZ\tReset"
#pragma once

#include <QString>
#include <QStringList>

namespace MacroModule {

QString GetMacro(const QString& record);
QString GetMacroLabel(const QString& record);
// The first record whose label equals `label` ignoring case, or "" (also for no list).
QString FindMacroFromLabel(const QStringList* records, const QString& label);
inline QString FindMacroFromLabel(const QStringList& records, const QString& label)
{
    return FindMacroFromLabel(&records, label);
}

// A record as one line of settings text: CR and LF in the macro become the macro language's
// own escapes "\r" and "\n" (running it sends the same bytes), and breaks in the label
// become blanks. A record without breaks comes back unchanged.
QString recordForOneLine(const QString& record);

}  // namespace MacroModule
