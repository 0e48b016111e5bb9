// The line-mode input field of a terminal window and its history button: placed along the
// bottom of the view area when the field opens, in the terminal's text font (at the input
// font size; 0 is the toolkit's default size) and colours.
#pragma once

class QLineEdit;
class QWidget;
struct ViewSettings;

// `bottom`: the bottom of the view area in the field's parent.
void placeInputLine(QLineEdit* field, QWidget* historyButton, int bottom, const ViewSettings& settings);
