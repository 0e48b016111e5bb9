// AccessibleCellTable: a table view whose cells are painted with no items behind them (the
// hex list), as a screen reader reads it: a table of the model's rows and columns whose
// cells are named by what they show and hold it as their text, which a function gives at
// each look. A cell is made when a reader asks for it and lives while its row does; nothing
// is made for the rows no reader asks about.
//
//   AccessibleCellTable::give(list, [&hex](int row, int column) { return hex.cellText(row, column); }, 5);
#pragma once

#include <QString>
#include <functional>

class QTableView;

namespace AccessibleCellTable {

// `indent`: where the text begins in a cell, in pixels from its left edge.
void give(QTableView* table, std::function<QString(int row, int column)> text, int indent = 0);

// Tells screen readers how the rows changed at an update, as an item view tells its model's
// changes (the table tells rows added or removed at its end itself, as its row count
// changes): the rows [firstChanged, lastChanged] show other text; the rows from firstNew to
// the last hold what is new, and are also told as children added (Qt's AT-SPI bridge passes
// no change of a table's model on), at most `most` of them, the last ones. Nothing while no
// reader listens.
void tellChange(QTableView* table, int firstChanged, int lastChanged, int firstNew, int most);

}  // namespace AccessibleCellTable
