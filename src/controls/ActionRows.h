// ActionRows: a pop-up list with rows that open a dialog ("Custom...", "Other...", "TCP
// Connection..."). Such a row acts when chosen: picked in the open list, or Return pressed on
// the closed list. The arrow keys, a typed letter or the wheel only move the closed list's
// selection, onto such a row and past it, and open nothing. Return on any other row goes on to
// the window (its default button).
//
//   ActionRows::bind(list, [list](int row) { return list->itemText(row) == "Other..."; },
//                    [this](int) { askForOtherSize(); });
#pragma once

#include <functional>

class QComboBox;

namespace ActionRows {

// `isAction` tells the rows that act; `act` runs from the event loop once the list has
// finished with the event (so a dialog's nested loop may start there), and only while that
// row is still selected and the list still exists.
void bind(QComboBox* list, std::function<bool(int row)> isAction, std::function<void(int row)> act);

}  // namespace ActionRows
