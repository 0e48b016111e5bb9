// WindowOrder: the program's own list of its open windows from front to back. The desktop
// does not tell the stacking order, so the list is kept from the windows' own events: a
// window comes to the front when it is shown or activated and leaves the list when it is
// hidden or destroyed. Windows the list never saw (opened before its first use) follow the
// others in the order they were created. The list starts watching at its first use;
// the application makes that use at start.
//
//   const QList<QWidget*> windows = WindowOrder::frontToBack();   // [0] is the front one
//   WindowOrder::bringToFront(windows.last());
#pragma once

#include <QList>

class QWidget;

namespace WindowOrder {

// Starts watching the windows' events (once; every other call does it too).
void track();
// The open windows (those Globals::Windows lists), the front one first.
QList<QWidget*> frontToBack();
// Shows, raises and activates the window and puts it first; nothing for nullptr.
void bringToFront(QWidget* window);

} // namespace WindowOrder
