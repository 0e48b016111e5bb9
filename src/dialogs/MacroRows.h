// MacroRows: the macro manager's rows made from a terminal's macro records and back.
// A record is "macro TAB label"; the manager shows field 0 and field 1 and drops the rest.
// A row with a label gives "macro TAB label", one without gives the macro alone, an empty
// row gives nothing.
//
//   macroRowsFromRecords({"a\tb", "c"})  ->  {{"a", "b"}, {"c", ""}}
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using MacroRow = QPair<QString, QString>;  // macro, label

QList<MacroRow> macroRowsFromRecords(const QStringList& records);
QStringList macroRecordsFromRows(const QList<MacroRow>& rows);
