// Menus across a moment without focus. A menu that opens under the pointer makes a
// focus-follows-pointer window manager take the focus from the application's windows
// until the menu closes (the pointer is then over a window it does not manage), and Qt
// closes every open menu as the application deactivates: a menu opened from the keyboard
// vanished at once. An open menu holds the keyboard and the pointer, so whatever the window
// manager does with the focus the menu still gets the keys; the application's deactivation
// therefore leaves open menus alone.
#pragma once

class QEvent;

namespace PopupDeactivation {

// True when the event is the application's deactivation while a menu or another popup is
// open: the caller then does not deliver it (delivering it closes every popup).
bool hold(const QEvent* event);

}  // namespace PopupDeactivation
