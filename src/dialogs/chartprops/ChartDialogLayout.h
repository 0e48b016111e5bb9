// ChartDialogLayout: the chart properties and trace properties dialogs as data: one DialogRow
// per control in creation order (a group box or canvas comes before what it holds), with its
// tooltip, and each window's own design values. ChartDialogFrame builds the controls from
// these rows; nothing else lists them.
//
// Rectangles are window coordinates, also for a control inside a group box or canvas.
#pragma once

#include "dialogs/engine/DialogRow.h"

#include <span>

using ChartDlgControl = DialogRow;
using ChartDlgKind = DialogKind;

// The chart properties dialog: 44 rows, the four radio groups among them.
std::span<const DialogRow> chartPropertiesDesign();
const DialogDesign& chartPropertiesWindow();

// The trace properties dialog: 18 rows.
std::span<const DialogRow> tracePropertiesDesign();
const DialogDesign& tracePropertiesWindow();
