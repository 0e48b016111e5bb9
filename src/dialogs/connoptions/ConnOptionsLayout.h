// ConnOptionsLayout: the connection options dialog as data. One row per control, in
// creation order (the page canvases, group boxes and radio canvases come before what they
// hold), one row per tooltip, and the dialog's own design values. WinConnOptions builds its
// controls from these tables; nothing else lists them.
//
// A row's rectangle is relative to its page canvas, even for a control inside a group box
// or a radio canvas; the builder places it relative to its parent by subtracting the
// parent's page-relative origin. Rows of the dialog itself (the page list, the buttons and
// the page canvases) are in the dialog's content coordinates.
#pragma once

#include <QString>
#include <QtGlobal>

enum class ControlKind : quint8 {
    PageList,     // QListWidget
    PushButton,   // QPushButton
    Canvas,       // QWidget
    GroupBox,     // QGroupBox
    Label,        // QLabel
    CheckBox,     // QCheckBox
    RadioButton,  // QRadioButton
    PopupMenu,    // QComboBox
    NumberField,  // NumberField
    HexField,     // HexField
    TextField,    // QLineEdit (OptionsField)
    TextArea,     // QPlainTextEdit
    ListBox,      // OptionsList
    BevelButton,  // NewBevelButton
    ColorWell,    // SmartColorWell
};

namespace ControlFlag {
enum : quint32 {
    Checked = 1u << 0,      // check box on, radio button selected
    Disabled = 1u << 1,
    NoFocus = 1u << 2,      // takes no keyboard focus (besides the kinds that never do)
    Decimals = 1u << 3,     // number field: AllowDecimals
    LimitRange = 1u << 4,   // number field: LimitRange, MinVal 0, MaxVal = the row's max
    SmallFont = 1u << 5,
    ReadOnly = 1u << 6,
    MultiSelect = 1u << 7,  // list: several rows at once
    Reorder = 1u << 8,      // list: rows dragged to a new place
    AlignRight = 1u << 9,
    AlignCenter = 1u << 10,
    DefaultButton = 1u << 11,
    CancelButton = 1u << 12,
    TabInput = 1u << 13,    // text field: Tab goes to the field's KeyDown
};
}

struct ControlDesign {
    ControlKind kind;
    const char* name;
    int index;           // member index of a control array; -1 for a single control
    const char* parent;  // "" the dialog, "cvSettings$<n>" a page, else a control's name
    int left, top, width, height;
    int tab;             // position in the focus order among the parent's children
    const char* caption = "";  // caption, text, cue text; list headings separated by '|'
    quint32 flags = 0;
    const char* items = "";    // pop-up rows separated by '|' ("-" a separator); list column widths
    int value = -1;            // pop-up: selected row; list: column count; bevel button: menu style
    double max = 0;            // number field: MaxVal
};

inline constexpr int kNoIndex = -1;

// The rows, in creation order.
const ControlDesign* controlDesigns();
int controlDesignCount();
// The tooltip of a control ("" for none).
QString controlTooltip(const QString& name, int index);

// The dialog's own design values.
inline constexpr int kDialogWidth = 510;
inline constexpr int kDialogHeight = 540;
inline constexpr int kPageLeft = 159;
inline constexpr int kPageTop = 9;
inline const QString kDialogTitle = QStringLiteral("Connection Options");
