// AccessibleFocus: one node holds the focus as a screen reader sees it, everywhere. Qt reports
// a widget whose focus goes to a focus proxy (a scroll area's viewport, a button row whose
// button takes the focus, a read-only field that mirrors a list) as focused together with the
// proxy, and a list's current row as focused wherever the focus is, so a reader finds two or
// more focused nodes at one Tab stop. Installed once, before the first window: such a widget
// is focused only while it holds the focus itself, every list and tree view is read through
// AccessibleItemView, and a view's focus is told only while it has the keyboard.
//
//   AccessibleFocus::install();
//   AccessibleFocus::tellTo(&record);  // a test hears what the platform's bridge would
#pragma once

#include <QAccessible>

namespace AccessibleFocus {

void install();
// The events told go through the application's filters and then to `listener` in place of
// the platform's bridge (null: the bridge again).
void tellTo(QAccessible::UpdateHandler listener);
// For an update handler over others: the event on to `next`, the one it was installed over,
// else to the platform's bridge, the handler on top left in place.
void passOn(QAccessibleEvent* event, QAccessible::UpdateHandler next);

}  // namespace AccessibleFocus
