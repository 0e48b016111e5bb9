/*
 * Filters the keys typed into a text area, keeps hex text grouped in pairs and converts the
 * content when the format changes. A key press reaches eventFilter() first, where the model's key
 * filter decides whether the field, the action hook or the format switch gets it. Changes to the
 * field then arrive in textChanged(), which records the raw text and, in hex mode, writes the
 * regrouped text back. Writes made by this code raise the same signal, so FormattingHex and the
 * order of steps in formatSwitched() and undo() matter.
 */
#include "dialogs/HexEntry.h"

#include "controls/FieldKeys.h"
#include "formats/HexText.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

#include <algorithm>

namespace {
bool hexEntryIsDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}
}  // namespace

// The Return combinations are tested before the mode, so they work in both formats, and Shift wins
// when Alt is held too. Return alone in hex mode falls to the default case and is consumed, so it
// types no line break.
HexEntryModel::KeyDecision HexEntryModel::filterKey(QChar key, bool hexMode, bool shift, bool alt)
{
    const bool enter = key.unicode() == KeyReturn || key.unicode() == KeyEnter;
    if (enter && shift)
        return KeyDecision::PressAction;
    if (enter && alt)
        return KeyDecision::SwitchFormat;
    if (!hexMode)
        return KeyDecision::LeaveToField;
    switch (key.unicode()) {
    case u' ': case KeyBackspace: case KeyLeft: case KeyRight: case KeyUp: case KeyDown:
        return KeyDecision::LeaveToField;
    default:
        return hexEntryIsDigit(key) ? KeyDecision::LeaveToField : KeyDecision::Consume;
    }
}

// The caret starts as a position in the trimmed input and shifts for each blank added or removed
// before it. For "414" with the caret at 3, the blank after "41" moves it to 4 in "41 4". For "41
// 42" at 5, the added blank gives 6 and the dropped old one brings it back to 5.
HexEntryModel::Regrouped HexEntryModel::regroup(const QString& text, int caret)
{
    const QString s = text.trimmed();
    Regrouped r;
    r.text.reserve(s.size() + s.size() / 2 + 1);
    int p = caret;
    qsizetype n = 0;
    const qsizetype len = s.size();
    for (qsizetype j = 0; j < len; ++j) {
        const QChar c = s.at(j);
        if (hexEntryIsDigit(c)) {
            r.text += c.toUpper();
            ++n;
            // A pair that ends the input gets no blank, so "41" stays "41" until another digit
            // follows.
            if (n % 2 == 0 && j < len - 1) {
                r.text += QLatin1Char(' ');
                if (j < p)
                    ++p;
            }
        } else if (c == QLatin1Char(' ')) {
            if (j < p)
                --p;
        }
    }
    // Dropped characters other than blanks leave p alone, so it can overshoot: "41G42" at 5
    // reaches 6 and is cut to 5.
    r.caret = std::clamp(p, 0, int(r.text.size()));
    return r;
}

// One byte takes two digits and a blank, hence the factor 3: caret 2 in "ABC" becomes 6, just
// before "43" in "41 42 43".
int HexEntryModel::caretToHex(int caret, int oldLength, int newLength)
{
    return caret == oldLength ? newLength : std::min(3 * caret, newLength);
}

int HexEntryModel::caretToPlain(int caret, int oldLength, int newLength)
{
    return caret == oldLength ? newLength : std::min(caret / 3, newLength);
}

void HexEntryModel::record(const QString& text)
{
    m_history.append(text);
    while (m_history.size() > kHistoryDepth)
        m_history.removeFirst();
}

std::optional<QString> HexEntryModel::undo()
{
    // The newest entry is the text now in the field, so going back needs one more before it.
    if (m_history.size() < 2)
        return std::nullopt;
    m_history.removeLast();
    // The returned text leaves the history as well, because putting it into the field records it
    // again. From "4", "41", "414" this returns "41" and leaves "4".
    return m_history.takeLast();
}

// ---- the widget binding ----

HexEntryField::HexEntryField(QPlainTextEdit* field, QRadioButton* plain, QRadioButton* hex, Hooks hooks)
    : QObject(field), m_field(field), m_plain(plain), m_hex(hex), m_hooks(std::move(hooks))
{
    // Tab and Shift+Tab move the focus on; Ctrl+Tab types a TAB (see eventFilter).
    field->setTabChangesFocus(true);
    field->installEventFilter(this);
    connect(field, &QPlainTextEdit::textChanged, this, &HexEntryField::textChanged);
    // Action is raised on the button that becomes selected.
    connect(plain, &QRadioButton::toggled, this, [this](bool on) { if (on) formatSwitched(false); });
    connect(hex, &QRadioButton::toggled, this, [this](bool on) { if (on) formatSwitched(true); });
    applyWrapMode(hexMode());
}

void HexEntryField::applyWrapMode(bool hex)
{
    // A long run of digits without a blank (a large paste) takes the layout minutes to wrap
    // at word boundaries; hex text wraps anywhere.
    m_field->setWordWrapMode(hex ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
}

bool HexEntryField::hexMode() const
{
    return m_hex && m_hex->isChecked();
}

void HexEntryField::setHexMode(bool hex)
{
    // Checking a button that is already checked emits no toggled signal, so choosing the current
    // format converts nothing.
    if (QRadioButton* b = hex ? m_hex.data() : m_plain.data())
        b->setChecked(true);
}

void HexEntryField::selectFormatKeepingText(bool hex)
{
    // The toggled signal is handled inside setChecked(), so the flag is needed only around this
    // call. The wrap mode still follows the new format.
    m_keepText = true;
    setHexMode(hex);
    m_keepText = false;
}

void HexEntryField::textChanged()
{
    // The setPlainText() below raises this signal again; without the flag the regrouped text would
    // be recorded and regrouped over and over.
    if (FormattingHex || !m_field)
        return;
    const QString text = m_field->toPlainText();
    m_model.record(text);
    if (!hexMode())
        return;
    const HexEntryModel::Regrouped r = HexEntryModel::regroup(text, m_field->textCursor().position());
    FormattingHex = true;
    m_field->setPlainText(r.text);
    // setPlainText() leaves the caret at the start, so it has to be placed again.
    QTextCursor c = m_field->textCursor();
    c.setPosition(r.caret);
    m_field->setTextCursor(c);
    FormattingHex = false;
}

void HexEntryField::formatSwitched(bool hex)
{
    if (!m_field)
        return;
    applyWrapMode(hex);
    if (m_keepText)
        return;
    const int p = m_field->textCursor().position();
    const QString fieldText = m_field->toPlainText();
    const QByteArray t = m_hooks.source ? m_hooks.source() : fieldText.toUtf8();
    // A caret at the end of the field stays at the end of the converted text.
    const int oldLength = int(fieldText.size());
    QString next;
    int caret = 0;
    if (hex) {
        next = hexText(t);
        caret = HexEntryModel::caretToHex(p, oldLength, int(next.size()));
    } else {
        next = QString::fromUtf8(bytesFromHexText(QString::fromUtf8(t)));
        caret = HexEntryModel::caretToPlain(p, oldLength, int(next.size()));
    }
    m_field->setPlainText(next);
    QTextCursor c = m_field->textCursor();
    // In hex mode textChanged() has already regrouped the new text, so the limit is the field's
    // present length, not that of `next`.
    c.setPosition(std::clamp(caret, 0, int(m_field->toPlainText().size())));
    m_field->setTextCursor(c);
    // This also drops the entry setPlainText() has just recorded, so undo cannot go back past the
    // conversion.
    m_model.clearHistory();
}

bool HexEntryField::undo()
{
    if (!hexMode() || !m_field)
        return false;
    const std::optional<QString> previous = m_model.undo();
    if (!previous) {
        if (m_hooks.beep)
            m_hooks.beep();
        return true;
    }
    m_field->setPlainText(*previous);
    m_field->moveCursor(QTextCursor::End);
    return true;
}

bool HexEntryField::keyPressed(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Tested before the Ctrl check below, which would hand the key to the field.
    if (m_hooks.ownUndo && event->matches(QKeySequence::Undo))
        return undo();
    // Other command keys are the menu's shortcuts (copy, paste, select all), not typing.
    // Escape goes on to the window's cancel button; the field types nothing for it.
    if (mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier) || event->key() == Qt::Key_Escape)
        return false;
    const QString text = FieldKeys::keyText(event);
    // Modifier keys alone type nothing.
    if (text.isEmpty() && (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Alt))
        return false;
    // A key without text becomes 0xFFFF, which is no digit or listed key: hex mode swallows it,
    // plain mode leaves it to the field.
    const QChar key = text.isEmpty() ? QChar(0xFFFF) : text.at(0);
    switch (HexEntryModel::filterKey(key, hexMode(), mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::AltModifier))) {
    case HexEntryModel::KeyDecision::PressAction:
        if (m_hooks.action)
            m_hooks.action();
        return true;
    case HexEntryModel::KeyDecision::SwitchFormat:
        setHexMode(!hexMode());
        return true;
    case HexEntryModel::KeyDecision::LeaveToField:
        return false;
    case HexEntryModel::KeyDecision::Consume:
        return true;
    }
    return false;
}

bool HexEntryField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::ShortcutOverride && m_hooks.ownUndo && hexMode()) {
            // Accepting the override makes Qt deliver the key as a KeyPress, so it reaches
            // keyPressed() instead of a menu's Undo shortcut.
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && mods == Qt::NoModifier)
                return false;  // the field moves the focus on
            // Handled before keyPressed(), which lets Ctrl keys through. Hex mode consumes the key
            // without typing anything.
            if (key->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
                if (!hexMode())
                    m_field->insertPlainText(QStringLiteral("\t"));
                return true;
            }
            return keyPressed(key);
        }
    }
    return QObject::eventFilter(watched, event);
}
