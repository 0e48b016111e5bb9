/*
 * Builds either number dialog from a constant layout table and runs both through one base class.
 * The constructor creates the controls, finds the number field by name, connects the two buttons
 * and fills in the starting value. Each button stores Result and then finishes the dialog, so the
 * opener can read the outcome after its modal call.
 */
#include "dialogs/CustomValueDialog.h"

#include "controls/NumberField.h"
#include "dialogs/SubDialogRules.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/engine/DialogBinding.h"

#include <QLabel>
#include <QPushButton>

namespace {

namespace SF = DialogFlag;
using SK = DialogKind;

constexpr DialogRow kBaudRateControls[] = {
    {SK::Label, "labBaudRate", -1, "", 20, 14, 143, 20, -1, "Enter custom Baudrate:", SF::SmallFont},
    {SK::NumberField, "txtBaudRate", -1, "", 175, 12, 99, 22, 0, "", SF::LimitRange, "", "", -1, 1, 100'000'000},
    {SK::PushButton, "btnOK", -1, "", 153, 46, 80, 20, 1, "OK", SF::DefaultButton},
    {SK::PushButton, "btnCancel", -1, "", 61, 46, 80, 20, 2, "Cancel", SF::CancelButton},
};
constexpr DialogDesign kBaudRateDesign{"winBaudRate", "Baudrate", 294, 86, kBaudRateControls};

constexpr DialogRow kFontSizeControls[] = {
    {SK::Label, "labFontSize", -1, "", 20, 14, 143, 20, -1, "Enter custom Font Size:", SF::SmallFont},
    {SK::NumberField, "txtFontSize", -1, "", 175, 12, 58, 22, 0, "", SF::LimitRange, "", "", -1, 0, 999},
    {SK::PushButton, "btnOK", -1, "", 133, 46, 80, 20, 1, "OK", SF::DefaultButton},
    {SK::PushButton, "btnCancel", -1, "", 41, 46, 80, 20, 2, "Cancel", SF::CancelButton},
};
constexpr DialogDesign kFontSizeDesign{"winFontSize", "Font Size", 253, 86, kFontSizeControls};

}  // namespace

CustomValueDialog::CustomValueDialog(WinConnOptions* opener, const DialogDesign& design, const char* fieldName,
                                     int value)
    : SettingsSubDialog(opener, opener)
{
    // The controls must exist before anything looks them up by name, so this comes ahead of
    // typed() and the event bindings.
    build(design);
    // The name has to be that of a NumberField in the same design, since m_field is used below
    // without a check.
    m_field = typed<NumberField>(fieldName);
    using W = CustomValueDialog;
    // One table serves both dialogs, which is why each design names its buttons btnOK and
    // btnCancel.
    static const DialogBinding<W> bindings[] = {
        {"btnOK", DialogEvent::Action, &W::btnOK_Action},
        {"btnCancel", DialogEvent::Action, &W::btnCancel_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    // The starting value goes in before the focus is set, so that the selection covers it and
    // typing replaces it.
    m_field->setText(QString::number(value));
    m_field->setFocus();  // the field selects its text as it gets the focus
    Event_Open();
}

QPushButton* CustomValueDialog::btnOK() const
{
    return typed<QPushButton>("btnOK");
}

QPushButton* CustomValueDialog::btnCancel() const
{
    return typed<QPushButton>("btnCancel");
}

void CustomValueDialog::Event_Open()
{
    keepOnTopWhenNeeded();
}

void CustomValueDialog::btnOK_Action()
{
    // Result is written before finish(), so it is already in place when the dialog reports that it
    // is done.
    Result = SubDialogRules::customValue(m_field->text());
    finish(Accepted);
}

void CustomValueDialog::btnCancel_Action()
{
    Result = SubDialogRules::kCancelled;
    finish(Rejected);
}

// The field name must match its row in kBaudRateControls; renaming one means renaming the other.
winBaudRate::winBaudRate(WinConnOptions* opener, int value)
    : CustomValueDialog(opener, kBaudRateDesign, "txtBaudRate", value)
{
}

QLabel* winBaudRate::labBaudRate() const
{
    return typed<QLabel>("labBaudRate");
}

NumberField* winBaudRate::txtBaudRate() const
{
    return valueField();
}

winFontSize::winFontSize(WinConnOptions* opener, int value)
    : CustomValueDialog(opener, kFontSizeDesign, "txtFontSize", value)
{
}

QLabel* winFontSize::labFontSize() const
{
    return typed<QLabel>("labFontSize");
}

NumberField* winFontSize::txtFontSize() const
{
    // The base class looked this field up once in its constructor, so no second search by name is
    // needed.
    return valueField();
}
