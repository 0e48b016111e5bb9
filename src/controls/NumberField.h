// NumberField: a one-line field for one number. It filters keys (digits, one "." when
// AllowDecimals, a leading "-", editing keys), can keep what typing produces within MinVal
// to MaxVal (LimitRange), refuses pasted text that is not a number, selects its text when it
// gets the focus and passes every key to the owner's KeyDown handler after its own verdict
// (true from the handler refuses the key). It never changes its text by itself.
//
// The filters are static functions so they can be checked without a widget:
//   NumberField::refusesKey("99", 2, 0, "9", {.LimitRange = true, .MaxVal = 999});  // false
#pragma once

#include "controls/FilteredField.h"

class NumberField : public FilteredField {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    bool AllowDecimals = false;
    bool LimitRange = false;
    double MinVal = 0;
    double MaxVal = 0;

    struct Rules {
        bool AllowDecimals = false;
        bool LimitRange = false;
        double MinVal = 0;
        double MaxVal = 0;
    };
    Rules rules() const { return {AllowDecimals, LimitRange, MinVal, MaxVal}; }

    // True when the field refuses the key (before the owner is asked).
    static bool refusesKey(const QString& text, int selStart, int selLength, const QString& key, const Rules& rules);
    // True when a clipboard text must not be pasted: text that is not a number.
    static bool refusesPaste(const QString& clipboardText);
    // The number at the start of a text, 0 when there is none.
    static double leadingNumber(const QString& text);

    double Value() const { return leadingNumber(text()); }
    bool IsDecimalSet() const { return text().contains(QLatin1Char('.')); }

protected:
    bool fieldRefusesKey(const QString& text, int selStart, int selLength, const QString& key) const override;
    bool fieldRefusesPaste(const QString& clipboardText) const override { return refusesPaste(clipboardText); }
};
