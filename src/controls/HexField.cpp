/*
 * Decides on keys and pastes by hex digits and spaces alone, with an optional limit on the digits.
 */
#include "controls/HexField.h"

#include "controls/FieldKeys.h"


using namespace FieldKeys;

namespace {

bool isHexDigit(QChar c)
{
    // Plain ASCII ranges, so digits of other scripts are refused.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

HexField::HexField(QWidget* parent) : FilteredField(parent) {}

bool HexField::refusesKey(const QString& text, int selStart, int selLength, const QString& key, bool limitDigits,
                          int maxDigits)
{
    const bool typed = key.size() == 1 && (isHexDigit(key.at(0)) || key == QLatin1String(" "));
    bool accepted = typed || isEditingKey(key);
    // Keys that only move the caret skip the count, as textAfterKey would insert them. With a
    // maximum of 4, "5" after "12 34" makes five digits and is refused; typed over a selected "34"
    // it leaves three and passes.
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

bool HexField::fieldRefusesKey(const QString& text, int selStart, int selLength, const QString& key) const
{
    return refusesKey(text, selStart, selLength, key, LimitDigits, MaxDigits);
}
