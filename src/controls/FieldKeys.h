// FieldKeys: what the numeric and hex fields share. A Qt key press becomes the one-character
// key text the fields' filters work on: printable keys as themselves, editing keys as the
// control characters 1 Home, 4 End, 8 Backspace, 9 Tab, 28 Left, 29 Right, 30 Up, 31 Down,
// 11 Page Up, 12 Page Down, 127 Delete, 3 Enter, 13 Return and 27 Escape. A key with Ctrl or
// Meta held, or one without text, gives the empty text (a filter refuses it).
#pragma once

#include <QString>
#include <functional>

class QKeyEvent;
class QMenu;

namespace FieldKeys {

inline const QString kHome = QStringLiteral("\x01"), kEnd = QStringLiteral("\x04"),
                     kBackspace = QStringLiteral("\x08"), kTab = QStringLiteral("\t"),
                     kLeft = QStringLiteral("\x1c"), kRight = QStringLiteral("\x1d"),
                     kDelete = QStringLiteral("\x7f"), kEnter = QStringLiteral("\x03"),
                     kReturn = QStringLiteral("\r"), kEscape = QStringLiteral("\x1b");

QString keyText(const QKeyEvent* event);
bool isEditingKey(const QString& key);

// The text a Backspace, Delete or typed character would leave in a field.
QString textAfterKey(const QString& text, int selStart, int selLength, const QString& key);

// Points the Paste entry of a line edit's standard context menu at `paste`, so a paste
// from the menu goes through the field's filter too.
void routePaste(QMenu* menu, const std::function<void()>& paste);

}  // namespace FieldKeys
