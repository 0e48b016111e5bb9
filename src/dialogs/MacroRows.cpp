/*
 * Splits macro records into two-column rows and joins them again, skipping empty entries both
 * ways, so positions can shift.
 */
#include "dialogs/MacroRows.h"

QList<MacroRow> macroRowsFromRecords(const QStringList& records)
{
    QList<MacroRow> rows;
    for (const QString& record : records) {
        if (record.isEmpty())
            continue;
        // Splitting yields at least one field, so at(0) exists even without a TAB.
        const QStringList fields = record.split(QLatin1Char('\t'));
        rows.append({fields.at(0), fields.size() >= 2 ? fields.at(1) : QString()});
    }
    return rows;
}

QStringList macroRecordsFromRows(const QList<MacroRow>& rows)
{
    QStringList records;
    for (const MacroRow& row : rows) {
        if (!row.second.isEmpty())
            records.append(row.first + QLatin1Char('\t') + row.second);
        else if (!row.first.isEmpty())
            records.append(row.first);
    }
    return records;
}
