// PrefsRules: what the preferences window copies and how, without a window. prefRows() is
// the one table of the preferences the window edits: the control, how its value is read and
// shown, and the application property, in the order OK stores them. The small rules beside
// it: port texts, the start page, the help topic of a page and the local-address label.
#pragma once

#include "prefs/AppPrefs.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <variant>

namespace PrefsRules {

enum class RowKind {
    Check,      // check box: checked = the Boolean
    PrintMode,  // check box: checked exactly when the Integer is 1; stores 1 or 0
    Popup,      // pop-up menu: the selected row index
    Text,       // text field: the text, unchanged
    Port,       // text field: the Integer in decimal; stores the leading number, cut toward zero
};

struct PrefRow {
    const char* control;
    RowKind kind;
    std::variant<bool AppPrefs::*, qint64 AppPrefs::*, QString AppPrefs::*> field;
};

// In the order OK stores them; the menu shortcuts are switched right after the first
// kShortcutRows rows (the macro-key preference among them).
const QList<PrefRow>& prefRows();
inline constexpr int kShortcutRows = 4;

// The Integer of a port field: the number the text starts with, cut toward zero; 0 when
// the text does not start with a number.
qint64 portFromText(QStringView text);

// Date formats of the pop-up, by row: 0 SQL, 1 locale long, 2 locale short.
inline constexpr int kDateFormatCount = 3;
// The row shown for a stored date format: itself, or row 0 for a number outside 0 to 2.
int dateFormatRow(qint64 stored);

// The page list's start row: the page shown last, or 0 when the list has no such row.
int startRow(qint64 lastPage, int rowCount);

// The help topic of a page ("" for a page without one).
QString helpTopic(int page);

// "Local IP: <address>", or "No Network Available" for an empty address.
QString localIPText(const QString& address);

// The row text of the expert page.
inline const QString kAdvancedRow = QStringLiteral("Advanced");

} // namespace PrefsRules
