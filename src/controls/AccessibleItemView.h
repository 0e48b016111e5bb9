// AccessibleItemView: a list (QListView, QListWidget) or a list of rows and columns (a
// QTreeView whose rows have no children, OptionsList) as a screen reader reads it, in place
// of Qt's own: a list, or a tree with its column headings, of the rows under the view's root,
// each cell named by its text, selectable, checkable where it has a check box, with the
// action that selects it. Only while the view has the keyboard focus is its current cell
// focused (Qt's cells say so wherever the focus is), and then the view itself is not: one
// node has the focus. When the focus comes to the view, one focus event tells the current
// cell (the view when it has none), whatever Qt tells on the way.
// A combo box's pop-up list is the combo box's child, open or closed; closed, its selected
// row is the combo box's current one, and a row selected by a reader becomes the choice.
//
//   AccessibleItemView::install();   // every list and tree view from its first interface on
//   AccessibleItemView::give(list);  // and its focus told once when it comes
#pragma once

class QAbstractItemView;

namespace AccessibleItemView {

void install();
// For a QListView or QTreeView (and their subclasses); others are left as they are.
void give(QAbstractItemView* view);

}  // namespace AccessibleItemView
