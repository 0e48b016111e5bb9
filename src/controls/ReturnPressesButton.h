// ReturnPressesButton: Return and Enter press the focused push button they are typed on,
// as Space does. Without it a push button that is not auto-default lets the key go on to its
// window, where a dialog presses its default button (OK while the focus is on Cancel) and a
// plain window does nothing. A held key presses the button once.
//
//   ReturnPressesButton::install(sendButton);
#pragma once

class QPushButton;

namespace ReturnPressesButton {

void install(QPushButton* button);

}  // namespace ReturnPressesButton
