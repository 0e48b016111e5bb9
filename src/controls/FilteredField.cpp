/*
 * Puts the subclass's checks in front of QLineEdit's own handling of keys and pastes.
 * keyPressEvent sorts out paste and the other editing shortcuts first, then sends the rest through
 * Event_KeyDown as key text. Focus leaves a selection owed, which the timer, the first key or the
 * first input method event settles.
 */
#include "controls/FilteredField.h"

#include "controls/FieldKeys.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <utility>

FilteredField::FilteredField(QWidget* parent) : QLineEdit(parent) {}

bool FilteredField::Event_KeyDown(const QString& key)
{
    // selectionStart() is -1 without a selection; the caret position then stands in for it.
    bool refused = fieldRefusesKey(text(), selectionStart() < 0 ? cursorPosition() : selectionStart(),
                                   int(selectedText().size()), key);
    // The handler is called even for a key the field has already refused, and it cannot undo that
    // refusal.
    if (KeyDown && KeyDown(key))
        refused = true;
    return refused;
}

bool FilteredField::_EditPaste_Action()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    return fieldRefusesPaste(data->text());
}

void FilteredField::keyPressEvent(QKeyEvent* event)
{
    takeFocusSelection();
    if (event->matches(QKeySequence::Paste)) {
        if (!_EditPaste_Action())
            QLineEdit::keyPressEvent(event);
        return;
    }
    // These bypass the filter: keyText gives a Ctrl+letter key the empty text, which a filter such
    // as HexField's refuses.
    for (auto shortcut : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::SelectAll, QKeySequence::Undo,
                          QKeySequence::Redo}) {
        if (event->matches(shortcut)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
    }
    if (Event_KeyDown(FieldKeys::keyText(event)))
        event->accept();
    else
        QLineEdit::keyPressEvent(event);
}

void FilteredField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
    // A click that gave the focus places the caret after this event; select again after it,
    // or at the first key if that comes sooner, so the key still types over the whole text.
    m_selectAgain = true;
    QTimer::singleShot(0, this, [this] { takeFocusSelection(); });
}

void FilteredField::takeFocusSelection()
{
    // The exchange clears the flag, so whichever caller comes first selects. The timer, if later,
    // does not select over what was just typed.
    if (std::exchange(m_selectAgain, false) && hasFocus())
        selectAll();
}

void FilteredField::inputMethodEvent(QInputMethodEvent* event)
{
    takeFocusSelection();
    QLineEdit::inputMethodEvent(event);
}

void FilteredField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    FieldKeys::routePaste(menu, [this] {
        if (!_EditPaste_Action())
            paste();
    });
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
