/*
 * Translates Qt key events into key texts and works out the text a key would leave, so that a
 * filter can judge the result before the field changes. It also redirects a context menu's Paste
 * entry.
 */
#include "controls/FieldKeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace FieldKeys {

QString keyText(const QKeyEvent* event)
{
    static const QHash<int, QString> editing{
        {Qt::Key_Home, kHome},       {Qt::Key_End, kEnd},           {Qt::Key_Backspace, kBackspace},
        {Qt::Key_Tab, kTab},         {Qt::Key_Left, kLeft},         {Qt::Key_Right, kRight},
        {Qt::Key_Up, QStringLiteral("\x1e")}, {Qt::Key_Down, QStringLiteral("\x1f")},
        {Qt::Key_PageUp, QStringLiteral("\x0b")}, {Qt::Key_PageDown, QStringLiteral("\x0c")},
        {Qt::Key_Delete, kDelete},   {Qt::Key_Enter, kEnter},       {Qt::Key_Return, kReturn},
        {Qt::Key_Escape, kEscape},
    };
    // Looked up before the modifiers are tested, so Ctrl+Left still gives kLeft.
    const auto it = editing.constFind(event->key());
    if (it != editing.cend())
        return *it;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isPrint() ? text : QString();
}

bool isEditingKey(const QString& key)
{
    return key == kBackspace || key == kEnd || key == kHome || key == kDelete || key == kLeft
           || key == kRight || key == kTab;
}

QString textAfterKey(const QString& text, int selStart, int selLength, const QString& key)
{
    QString t = text;
    // A selection is removed whichever key it is. Without one, Backspace at 2 in "12F4" leaves
    // "1F4".
    if (selLength > 0)
        t.remove(selStart, selLength);
    else if (key == kBackspace && selStart > 0)
        t.remove(selStart - 1, 1);
    else if (key == kDelete)
        t.remove(selStart, 1);
    // Any other key is inserted, even a control character such as kLeft, so callers must pass only
    // typed characters, Backspace or Delete. Typing "A" over the "2F" of "12F4" gives "1A4".
    if (key != kBackspace && key != kDelete)
        t.insert(std::min<int>(selStart, t.size()), key);
    return t;
}

void routePaste(QMenu* menu, const std::function<void()>& paste)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            // Drops the entry's existing connections first, or the line edit's own paste would run
            // beside the filtered one.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, menu, paste);
        }
    }
}

}  // namespace FieldKeys
