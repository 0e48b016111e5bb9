#include "controls/NumberField.h"

#include "controls/FieldKeys.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>

using namespace FieldKeys;

NumberField::NumberField(QWidget* parent) : QLineEdit(parent) {}

double NumberField::leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

bool NumberField::refusesKey(const QString& text, int selStart, int selLength, const QString& key, const Rules& rules)
{
    const bool digit = key.size() == 1 && key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9');
    const bool minus = key == QLatin1String("-");
    bool accepted = false;
    if (digit)
        accepted = !(selStart == 0 && text.contains(QLatin1Char('-')));
    else if (key == QLatin1String("."))
        accepted = rules.AllowDecimals && !text.contains(QLatin1Char('.'));
    else if (minus)
        accepted = selStart == 0 && !text.contains(QLatin1Char('-'));
    else if (isEditingKey(key))
        accepted = true;

    if (rules.LimitRange && accepted && (digit || minus || key == kBackspace || key == kDelete)) {
        const double n = leadingNumber(textAfterKey(text, selStart, selLength, key));
        if (n < rules.MinVal || n > rules.MaxVal || (rules.MinVal >= 0 && minus))
            accepted = false;
    }
    if (key == kReturn || key == kEnter || key == kEscape)
        accepted = true;
    return !accepted;
}

bool NumberField::refusesPaste(const QString& clipboardText)
{
    static const QRegularExpression number(QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)$)"));
    return !number.match(clipboardText).hasMatch();
}

bool NumberField::Event_KeyDown(const QString& key)
{
    bool refused = refusesKey(text(), selectionStart() < 0 ? cursorPosition() : selectionStart(),
                              selectedText().size(), key, rules());
    if (KeyDown && KeyDown(key))
        refused = true;
    return refused;
}

bool NumberField::_EditPaste_Action()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    return refusesPaste(data->text());
}

void NumberField::keyPressEvent(QKeyEvent* event)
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

void NumberField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
    // A click that gave the focus places the caret after this event; select again after it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void NumberField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    routePaste(menu, [this] {
        if (!_EditPaste_Action())
            paste();
    });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
