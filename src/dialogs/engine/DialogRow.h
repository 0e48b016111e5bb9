// DialogRow: a table-built dialog as data. One row per control, in creation order (a page,
// group box or canvas comes before what it holds); DialogControls makes the widgets from such
// a table, and a DialogBinding table (DialogBinding.h) says which of their events run which
// handlers.
//
// A row's rectangle is relative to the page that holds it (a Page row) or, outside any page,
// to the window, also for a control inside a group box or canvas: the control is placed
// relative to its parent by subtracting the parent's own rectangle origin.
//
//   constexpr DialogRow kRows[] = {
//       {DialogKind::Label, "labPort", -1, "", 20, 20, 60, 20, -1, "Port:"},
//       {DialogKind::NumberField, "txtPort", -1, "", 90, 18, 60, 22, 0, "", DialogFlag::LimitRange,
//        kPortTip, "", -1, 0, 65535},
//   };
#pragma once

#include <QtGlobal>
#include <span>

enum class DialogKind : quint8 {
    PageList,     // QListWidget; its rows are `items`
    Page,         // QWidget; the rectangles of the rows inside it are relative to it
    Canvas,       // QWidget
    GroupBox,     // QGroupBox
    Label,        // QLabel
    PushButton,   // QPushButton
    CheckBox,     // QCheckBox
    RadioButton,  // QRadioButton; with ButtonGroup a GroupRadioButton
    RadioGroup,   // RadioGroup; its rows are the caption's parts
    PopupMenu,    // QComboBox
    TextField,    // QLineEdit
    KeyField,     // OptionsField: a text field whose KeyDown sees every key, Ctrl+Tab included
    NumberField,  // NumberField
    HexField,     // HexField
    TextArea,     // QPlainTextEdit
    ListBox,      // OptionsList
    BevelButton,  // NewBevelButton
    ColorWell,    // SmartColorWell
    UpDown,       // UpDownArrows
};

namespace DialogFlag {
enum : quint32 {
    Checked = 1u << 0,        // check box on, radio button selected
    Disabled = 1u << 1,
    NoFocus = 1u << 2,        // takes no keyboard focus (besides the kinds that never do)
    SmallFont = 1u << 3,
    Italic = 1u << 4,
    Red = 1u << 5,            // label: red text
    AlignRight = 1u << 6,
    AlignCenter = 1u << 7,
    ReadOnly = 1u << 8,
    Password = 1u << 9,       // text field: the text is not shown
    CueText = 1u << 10,       // text field: the caption is the cue shown while it is empty
    TabInput = 1u << 11,      // text field: Ctrl+Tab goes to its KeyDown (Tab moves on, as everywhere)
    Decimals = 1u << 12,      // number field: AllowDecimals
    LimitRange = 1u << 13,    // number field: typing keeps the value within minVal .. maxVal
    MultiSelect = 1u << 14,   // list: several rows at once
    Reorder = 1u << 15,       // list: rows dragged to a new place
    KeepSelection = 1u << 16, // list: a selected row stays selected whatever the user clicks
    ButtonGroup = 1u << 17,   // radio button: one QButtonGroup per control array, Action on every click
    DefaultButton = 1u << 18, // Return and Enter press it
    CancelButton = 1u << 19,  // Escape presses it
    // When the parent grows: anchored left and right (or top and bottom) the control grows with
    // it, anchored right (bottom) only it moves with the parent's right (bottom) edge.
    AnchorLeft = 1u << 20,
    AnchorTop = 1u << 21,
    AnchorRight = 1u << 22,
    AnchorBottom = 1u << 23,
};
}

struct DialogRow {
    DialogKind kind;
    const char* name;
    int index;           // member index of a control array; -1 for a single control
    const char* parent;  // "" the window, else the "name" or "name$index" of a row above
    int left, top, width, height;
    int tab;             // -1 takes no focus; the focus order itself follows the layout (DialogControls.h)
    const char* caption = "";  // caption or text; list headings and radio-group rows separated by '|'
    quint32 flags = 0;
    const char* tooltip = "";  // title line, an empty line, the text
    const char* items = "";    // pop-up and page-list rows separated by '|' ("-" a separator); list column widths
    int value = -1;            // pop-up: the selected row; list: the column count; bevel button: the menu style
    double minVal = 0, maxVal = 0;  // number field limits
    const char* accessible = "";    // accessible name where no label, caption or tooltip gives one
};

inline constexpr int kDialogNoIndex = -1;

// A window's own design values and its rows.
struct DialogDesign {
    const char* objectName;
    const char* title;
    int width, height;
    std::span<const DialogRow> rows;
};
