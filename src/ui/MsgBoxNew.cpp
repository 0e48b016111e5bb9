// The classic message box of Globals, built on MyMessageDialog from three tables: the
// button sets, the default button of each set and the result code of each caption.
#include "ui/Globals.h"
#include "ui/MyMessageDialog.h"

#include <array>

namespace {

enum Role { None, Action, Alternate, Cancel };

struct ButtonSet {
    const char* action;
    const char* alternate;  // nullptr: keeps the preset (hidden)
    const char* cancel;
    std::array<Role, 4> defaults;  // by the default-button field 0, 256, 512, 768
};

// The row number is the set number from the code. The third slot isn't always a Cancel: it holds
// Abort in row 2 and No in row 4, and the dialog treats it as its cancel button.
constexpr std::array<ButtonSet, 6> kSets{{
    {"OK", nullptr, nullptr, {Action, None, None, None}},
    {"OK", nullptr, "Cancel", {Action, Cancel, None, None}},
    {"Retry", "Ignore", "Abort", {Cancel, Action, Alternate, None}},
    {"Yes", "No", "Cancel", {Action, Cancel, Alternate, None}},
    {"Yes", nullptr, "No", {Action, Cancel, None, None}},
    {"Retry", nullptr, "Cancel", {Action, Cancel, None, None}},
}};

constexpr std::array<const char*, 8> kResults{"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

Prompter::Icon iconOf(int code)
{
    switch (code & 0x70) {
    case 16: return Prompter::Icon::Stop;
    case 32: return Prompter::Icon::Question;
    case 48: return Prompter::Icon::Caution;
    case 64: return Prompter::Icon::Note;
    default: return Prompter::Icon::None;
    }
}

} // namespace

namespace Globals {

// For example, code 292 is 256 + 32 + 4: row 4 offers Yes and No, the icon is the question, and
// default field 1 picks the cancel slot, so No is the default and pressing it returns 7.
int MsgBoxNew(const QString& prompt, int code, const QString& title, QWidget* within)
{
    QString text = prompt;
    // Pairs go first: replacing single returns before them would turn one line end into two
    // newlines and split the prompt there.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = text.split(QStringLiteral("\n\n"));
    MyMessageDialog d;
    d.Icon = iconOf(code);
    // Sets 6 and 7 have no row, so the dialog keeps its preset single OK button.
    const int set = code & 7;
    if (set < int(kSets.size())) {
        const ButtonSet& s = kSets[set];
        d.ActionButton.Caption = QString::fromLatin1(s.action);
        if (s.alternate) {
            d.AlternateActionButton.Visible = true;
            d.AlternateActionButton.Caption = QString::fromLatin1(s.alternate);
        }
        if (s.cancel) {
            d.CancelButton.Visible = true;
            d.CancelButton.Caption = QString::fromLatin1(s.cancel);
        }
        const Role def = s.defaults[(code & 0x300) >> 8];
        // All three are assigned because the action button is preset as default, and the dialog
        // takes the first visible default it meets.
        d.ActionButton.Default = def == Action;
        d.AlternateActionButton.Default = def == Alternate;
        d.CancelButton.Default = def == Cancel;
    }
    d.Title = title;
    d.Message = parts.value(0);
    d.Explanation = parts.value(1);
    const MyMessageDialog::Button* pressed = within ? d.ShowModalWithin(within) : d.ShowModal();
    const QString caption = pressed ? pressed->Caption : QString();
    for (int i = 0; i < int(kResults.size()); ++i)
        if (caption == QLatin1String(kResults[i]))
            return i;
    return -1;
}

void MsgBoxNew(const QString& prompt)
{
    // The prompt isn't split here, so its empty lines stay in the message.
    MyMessageDialog d;
    d.Icon = Prompter::Icon::None;
    d.Message = prompt;
    d.ShowModal();
}

} // namespace Globals
