// HexField: a one-line field for a byte sequence written in hex ("0D 0A"). Only hex digits,
// blanks and editing keys get through; with LimitDigits, typing may not make more than
// MaxDigits digits (blanks do not count). Pasted text holding anything but hex digits and
// blanks is refused whole. It selects its text when it gets the focus and passes every key
// to the owner's KeyDown handler after its own verdict; Return, Enter and Escape are refused
// by the field itself. It never changes its text, nor the case of its letters.
#pragma once

#include "controls/FilteredField.h"

class HexField : public FilteredField {
    Q_OBJECT
public:
    explicit HexField(QWidget* parent = nullptr);

    bool LimitDigits = false;
    int MaxDigits = 0;

    // True when the field refuses the key (before the owner is asked).
    static bool refusesKey(const QString& text, int selStart, int selLength, const QString& key, bool limitDigits,
                           int maxDigits);
    // True when a clipboard text must not be pasted.
    static bool refusesPaste(const QString& clipboardText);

protected:
    bool fieldRefusesKey(const QString& text, int selStart, int selLength, const QString& key) const override;
    bool fieldRefusesPaste(const QString& clipboardText) const override { return refusesPaste(clipboardText); }
};
