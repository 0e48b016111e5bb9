// ChartDialogLayout: the chart properties and trace properties dialogs as data. One row per
// control in creation order (a group box or canvas comes before what it holds), with its
// tooltip, and each window's own design values. ChartDialogFrame builds the controls from
// these rows; nothing else lists them.
//
// Rectangles are window coordinates, also for a control inside a group box or canvas: the
// builder subtracts the parent's window origin.
#pragma once

#include <QString>
#include <QtGlobal>
#include <span>

enum class ChartDlgKind : quint8 {
    PushButton,   // QPushButton
    GroupBox,     // QGroupBox
    Canvas,       // QWidget, transparent
    Label,        // QLabel
    TextField,    // OptionsField
    NumberField,  // NumberField
    CheckBox,     // QCheckBox
    RadioButton,  // GroupRadioButton, a member of the control array `name`
    PopupMenu,    // QComboBox
    UpDown,       // UpDownArrows
    ListBox,      // OptionsList
    ColorWell,    // SmartColorWell
};

namespace ChartDlgFlag {
enum : quint32 {
    Checked = 1u << 0,        // check box on, radio button selected
    ReadOnly = 1u << 1,
    NoFocus = 1u << 2,        // never takes the keyboard focus
    Decimals = 1u << 3,       // number field: AllowDecimals
    LimitRange = 1u << 4,     // number field: LimitRange within min .. max
    DefaultButton = 1u << 5,  // Return and Enter press it
    CancelButton = 1u << 6,   // Escape presses it
    TabInput = 1u << 7,       // text field: Tab goes to its KeyDown
    AlignCenter = 1u << 8,
};
}

struct ChartDlgControl {
    ChartDlgKind kind;
    const char* name;
    int index;           // member index of a control array; -1 for a single control
    const char* parent;  // "" the window, else a control's name
    int left, top, width, height;
    int tab;             // position in the focus order among the parent's children
    const char* caption = "";
    quint32 flags = 0;
    const char* items = "";     // pop-up rows separated by '|'
    const char* tooltip = "";   // first line, an empty line, the text
    double minVal = 0, maxVal = 0;  // number field limits
};

inline constexpr int kChartDlgNoIndex = -1;

struct ChartDlgWindow {
    const char* title;
    int width, height;
};

// The chart properties dialog: 44 rows, the four radio groups among them.
std::span<const ChartDlgControl> chartPropertiesDesign();
inline constexpr ChartDlgWindow kChartPropertiesWindow{"Chart Properties", 451, 596};

// The trace properties dialog: 18 rows.
std::span<const ChartDlgControl> tracePropertiesDesign();
inline constexpr ChartDlgWindow kTracePropertiesWindow{"Trace Properties", 453, 300};
