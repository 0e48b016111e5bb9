// PrefsLayout: the preferences window as data. One row per control in creation order (a
// container comes before what it holds), the tooltips, and the window's own design values.
// WinPrefs builds its controls from these rows; nothing else lists them.
//
// A row on a page is placed relative to its page canvas, even inside a group box; the
// builder subtracts the group box's page-relative origin. Rows of the window itself (the
// page list, the buttons, the page canvases) are in the window's content coordinates.
#pragma once

#include <QString>
#include <QtGlobal>

enum class PrefsKind : quint8 {
    PageList,    // QListWidget
    PushButton,  // QPushButton
    Canvas,      // QWidget (a page)
    GroupBox,    // QGroupBox
    Label,       // QLabel
    CheckBox,    // QCheckBox
    TextField,   // QLineEdit
    PopupMenu,   // QComboBox
};

namespace PrefsAnchor {
enum : quint8 { L = 1, T = 2, R = 4, B = 8, None = 0 };
}

namespace PrefsFlag {
enum : quint32 {
    SmallFont = 1u << 0,
    Italic = 1u << 1,
    AlignRight = 1u << 2,
    Red = 1u << 3,
    Password = 1u << 4,
    DefaultButton = 1u << 5,
    CancelButton = 1u << 6,
};
}

struct PrefsControlDesign {
    PrefsKind kind;
    const char* name;
    int index;           // page canvases: the page index; -1 otherwise
    const char* parent;  // "" the window, "cvSettings$<n>" a page, else a group box
    int left, top, width, height;
    int tab;             // focus order among the parent's children
    const char* caption;
    quint8 anchors;
    quint32 flags = 0;
    const char* items = "";  // list and pop-up rows separated by '|'
};

// The rows, in creation order.
const PrefsControlDesign* prefsControlDesigns();
int prefsControlDesignCount();
// A control's tooltip ("" for none).
QString prefsControlTooltip(const QString& name);

inline constexpr int kPrefsWindowWidth = 525;
inline constexpr int kPrefsWindowHeight = 417;
inline constexpr int kPrefsMaxSize = 800;
inline constexpr int kPrefsPageCount = 5;
inline constexpr int kPrefsTimerMs = 100;
inline const QString kPrefsWindowTitle = QStringLiteral("Preferences");
