// PrefsLayout: the preferences window as data: one DialogRow per control in creation order (a
// container comes before what it holds), with its tooltip and the edges it follows when the
// window widens, and the window's own design values. WinPrefs builds its controls from these
// rows; nothing else lists them.
//
// A row on a page is placed relative to its page, even inside a group box. Rows of the window
// itself (the page list, the buttons, the pages) are in the window's content coordinates.
#pragma once

#include "dialogs/engine/DialogRow.h"

#include <QString>

// The rows, in creation order.
const DialogRow* prefsControlDesigns();
int prefsControlDesignCount();

inline constexpr int kPrefsWindowWidth = 525;
inline constexpr int kPrefsWindowHeight = 417;
inline constexpr int kPrefsMaxSize = 800;
inline constexpr int kPrefsPageCount = 5;
inline constexpr int kPrefsTimerMs = 100;
inline const QString kPrefsWindowTitle = QStringLiteral("Preferences");
