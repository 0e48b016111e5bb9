/*
 * Decides from the text, the selection and the pressed key whether a one-line number field takes a
 * key or a pasted text. The static checks hold the rules, and fieldRefusesKey hands them the
 * field's current settings on each key.
 */
#include "controls/NumberField.h"

#include "controls/FieldKeys.h"

#include <QRegularExpression>

using namespace FieldKeys;

NumberField::NumberField(QWidget* parent) : FilteredField(parent) {}

double NumberField::leadingNumber(const QString& text)
{
    // Only the leading part counts: "12abc" gives 12, "2e" gives 2 and a lone "-" gives 0.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

bool NumberField::refusesKey(const QString& text, int selStart, int selLength, const QString& key, const Rules& rules)
{
    const bool digit = key.size() == 1 && key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9');
    const bool minus = key == QLatin1String("-");
    bool accepted = false;
    // A digit typed before the minus would turn "-3" into "5-3".
    if (digit)
        accepted = !(selStart == 0 && text.contains(QLatin1Char('-')));
    else if (key == QLatin1String("."))
        accepted = rules.AllowDecimals && !text.contains(QLatin1Char('.'));
    else if (minus)
        accepted = selStart == 0 && !text.contains(QLatin1Char('-'));
    else if (isEditingKey(key))
        accepted = true;

    if (rules.LimitRange && accepted && (digit || minus || key == kBackspace || key == kDelete)) {
        // The range is tested on the text the key would leave: "99" plus "9" gives 999 and passes
        // a MaxVal of 999, one more 9 does not.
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
    // Stricter than leadingNumber: "5." and "-.5" pass, "1e3" and "+5" do not.
    static const QRegularExpression number(QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)$)"));
    return !number.match(clipboardText).hasMatch();
}

bool NumberField::fieldRefusesKey(const QString& text, int selStart, int selLength, const QString& key) const
{
    return refusesKey(text, selStart, selLength, key, rules());
}
