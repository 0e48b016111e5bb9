// ConnOptionsLayout: the connection options dialog's rows as the dialog engine takes them:
// the DialogRow of each entry of its table (ConnOptionsTable.h), in creation order, and the
// dialog's own design values. WinConnOptions builds its controls from these rows.
//
// A row on a page is placed relative to its page, even inside a group box or a radio canvas.
// Rows of the dialog itself (the page list, the buttons and the pages) are in the dialog's
// content coordinates.
#pragma once

#include "dialogs/engine/DialogRow.h"

#include <QString>

using ControlDesign = DialogRow;

// The rows, in creation order.
const DialogRow* controlDesigns();
int controlDesignCount();

// The dialog's own design values.
inline constexpr int kDialogWidth = 510;
inline constexpr int kDialogHeight = 540;
inline constexpr int kPageLeft = 159;
inline constexpr int kPageTop = 9;
inline const QString kDialogTitle = QStringLiteral("Connection Options");
