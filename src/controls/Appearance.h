// Appearance: whether the desktop is in its dark appearance. Qt 6.4 has no colour-scheme
// query, so the answer comes from the lightness of the window colour of a palette. Controls
// ask at paint time, so a change of appearance shows at the next paint without a signal.
#pragma once

class QColor;
class QWidget;

namespace Appearance {

// True when the widget's palette (the application's palette when w is null) has a dark
// window colour.
bool isDark(const QWidget* w = nullptr);

// A text view's Text and Base colours from the settings' colours; the default black on white
// follows the desktop in a dark appearance.
void setTextColours(QWidget* w, const QColor& text, const QColor& background);

// The desktop's window-text colour for a status label, or `accent` made readable on the
// window colour.
void setLabelColour(QWidget* label, const QColor* accent = nullptr);

}  // namespace Appearance
