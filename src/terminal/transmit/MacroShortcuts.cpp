/*
 * Turns a macro's position into shortcut text by splitting it into a bank, which picks the
 * modifiers, and a key within that bank; it also shortens long menu labels.
 */
#include "terminal/transmit/MacroShortcuts.h"

namespace {
// The modifier banks in order; each holds 12 function keys or 10 digits.
const char* const kMacroShortcutBanks[] = {"", "Alt+", "Shift+", "Alt+Shift+"};
}  // namespace

QString macroShortcutText(int index, bool useFunctionKeys, bool shortcutsDisabled)
{
    if (index < 0)
        return QString();
    if (useFunctionKeys) {
        // Index 13 gives bank 1 and remainder 1, hence "Alt+F2"; from 48 on there is no bank left.
        const int bank = index / 12;
        if (bank >= 4)
            return QString();
        return QLatin1String(kMacroShortcutBanks[bank]) + QLatin1Char('F') + QString::number(index % 12 + 1);
    }
    if (shortcutsDisabled)
        return QString();
    const int bank = index / 10;
    if (bank >= 4)
        return QString();
    return QStringLiteral("Ctrl+") + QLatin1String(kMacroShortcutBanks[bank]) + QString::number(index % 10);
}

QString shortenedMacroLabel(const QString& label)
{
    if (label.size() <= 40)
        return label;
    return label.left(20) + QStringLiteral("...") + label.right(20);
}
