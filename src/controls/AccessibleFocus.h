// AccessibleFocus: one node holds the focus as a screen reader sees it. Qt reports a widget
// whose focus goes to a focus proxy (a scroll area's viewport, a button row whose button
// takes the focus) as focused together with the proxy, so a reader finds two focused nodes
// at one Tab stop. Installed once, before the first window, such a widget is focused only
// while it holds the focus itself.
//
//   AccessibleFocus::install();
#pragma once

namespace AccessibleFocus {

void install();

}  // namespace AccessibleFocus
