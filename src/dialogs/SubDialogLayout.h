// SubDialogLayout: the small settings dialogs as data. Each dialog is one SubDialogDesign:
// its title as laid out, its fixed size and one row per control in creation order, with the
// rectangle in window coordinates, the place in the focus order, the caption (or the rows of
// a radio group, separated by '|'), the flags, the number field's limits and the tooltip.
// SettingsSubDialog::build() makes the window from it; nothing else lists the controls.
#pragma once

#include <QtGlobal>
#include <span>

enum class SubControlKind : quint8 {
    Label,        // QLabel
    TextField,    // QLineEdit
    NumberField,  // NumberField
    PushButton,   // QPushButton
    RadioButton,  // QRadioButton (a member of a control array when index >= 0)
    GroupBox,     // QGroupBox
    RadioGroup,   // RadioGroup: rows one below the other
    CheckBox,     // QCheckBox
    ColorWell,    // SmartColorWell
};

namespace SubControlFlag {
enum : quint32 {
    SmallFont = 1u << 0,
    DefaultButton = 1u << 1,  // Return and Enter press it
    CancelButton = 1u << 2,   // Escape presses it
    Checked = 1u << 3,        // check box on, radio button selected
    AlignCenter = 1u << 4,
    LimitRange = 1u << 5,     // number field: keys keep the value within MinVal..MaxVal
};
}

struct SubControlDesign {
    SubControlKind kind;
    const char* name;
    int index;  // member of a control array; -1 for a single control
    int left, top, width, height;
    int tab;    // place in the focus order; -1 takes no focus
    const char* caption = "";
    quint32 flags = 0;
    double minVal = 0, maxVal = 0;  // number field
    const char* tooltip = "";
};

struct SubDialogDesign {
    const char* objectName;
    const char* title;
    int width, height;
    std::span<const SubControlDesign> controls;
};
