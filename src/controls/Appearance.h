// Appearance: whether the desktop is in its dark appearance. Qt 6.4 has no colour-scheme
// query, so the answer comes from the lightness of the window colour of a palette. Controls
// ask at paint time, so a change of appearance shows at the next paint without a signal.
#pragma once

class QWidget;

namespace Appearance {

// True when the widget's palette (the application's palette when w is null) has a dark
// window colour.
bool isDark(const QWidget* w = nullptr);

}  // namespace Appearance
