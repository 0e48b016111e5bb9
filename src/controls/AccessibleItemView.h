// AccessibleItemView: a list (QListView, QListWidget) or a list of rows and columns (a
// QTreeView whose rows have no children, OptionsList) as a screen reader reads it, in place
// of Qt's own: a list, or a tree with its column headings, of the rows under the view's root,
// each cell named by its text, selectable, checkable where it has a check box, with the
// action that selects it. Only while the view has the keyboard focus is its current cell
// focused (Qt's cells say so wherever the focus is), and then the view itself is not: one
// node has the focus. When the focus comes to the view, one focus event tells the current
// cell (the view when it has none), whatever Qt tells on the way.
//
//   AccessibleItemView::give(list);
#pragma once

class QAbstractItemView;

namespace AccessibleItemView {

// For a QListView or QTreeView (and their subclasses); others are left as they are.
void give(QAbstractItemView* view);

}  // namespace AccessibleItemView
