// MacroShortcuts: the keyboard shortcuts and the shown labels of the macro menu items.
// Function-key scheme: macros 0-11 F1-F12, 12-23 Alt+F1.., 24-35 Shift+F1.., 36-47
// Alt+Shift+F1..; Ctrl scheme: 0-9 Ctrl+0..9, 10-19 Ctrl+Alt+.., 20-29 Ctrl+Shift+.., 30-39
// Ctrl+Alt+Shift+..; beyond these, none. The text is Qt's portable shortcut text.
#pragma once

#include <QString>

// The shortcut of the macro with index i ("" for none): the function-key scheme when
// useFunctionKeys, else the Ctrl scheme unless shortcuts are disabled.
QString macroShortcutText(int index, bool useFunctionKeys, bool shortcutsDisabled);

// A label longer than 40 characters shown as its first 20, "..." and its last 20.
QString shortenedMacroLabel(const QString& label);
