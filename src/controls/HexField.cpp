#include "controls/HexField.h"

#include "controls/FieldKeys.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

using namespace FieldKeys;

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

HexField::HexField(QWidget* parent) : QLineEdit(parent) {}

bool HexField::refusesKey(const QString& text, int selStart, int selLength, const QString& key, bool limitDigits,
                          int maxDigits)
{
    const bool typed = key.size() == 1 && (isHexDigit(key.at(0)) || key == QLatin1String(" "));
    bool accepted = typed || isEditingKey(key);
    if (limitDigits && accepted && (typed || key == kBackspace || key == kDelete)) {
        QString after = textAfterKey(text, selStart, selLength, key);
        after.remove(QLatin1Char(' '));
        if (after.size() > maxDigits)
            accepted = false;
    }
    return !accepted;
}

bool HexField::refusesPaste(const QString& clipboardText)
{
    for (QChar c : clipboardText) {
        if (!isHexDigit(c) && c != QLatin1Char(' '))
            return true;
    }
    return false;
}

bool HexField::Event_KeyDown(const QString& key)
{
    bool refused = refusesKey(text(), selectionStart() < 0 ? cursorPosition() : selectionStart(),
                              selectedText().size(), key, LimitDigits, MaxDigits);
    if (KeyDown && KeyDown(key))
        refused = true;
    return refused;
}

bool HexField::_EditPaste_Action()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    return refusesPaste(data->text());
}

void HexField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        if (!_EditPaste_Action())
            QLineEdit::keyPressEvent(event);
        return;
    }
    for (auto shortcut : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::SelectAll, QKeySequence::Undo,
                          QKeySequence::Redo}) {
        if (event->matches(shortcut)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
    }
    if (Event_KeyDown(keyText(event)))
        event->accept();
    else
        QLineEdit::keyPressEvent(event);
}

void HexField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void HexField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    routePaste(menu, [this] {
        if (!_EditPaste_Action())
            paste();
    });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
