// AccessibleFocus: one node holds the focus as a screen reader sees it, everywhere. Qt reports
// a widget whose focus goes to a focus proxy (a scroll area's viewport, a button row whose
// button takes the focus, a read-only field that mirrors a list) as focused together with the
// proxy, and a list's current row as focused wherever the focus is, so a reader finds two or
// more focused nodes at one Tab stop. Installed once, before the first window: such a widget
// is focused only while it holds the focus itself, every list and tree view is read through
// AccessibleItemView, and a view's focus is told only while it has the keyboard. The events
// it lets through go on to the update handler in place when it was installed, else to the
// platform's bridge.
//
//   AccessibleFocus::install();
#pragma once

namespace AccessibleFocus {

void install();

}  // namespace AccessibleFocus
