/*
 * Asks for one port name and hands it to the opener, which is either a connection options dialog
 * or a terminal. Event_Open reads the name from that opener, and both buttons end in store(),
 * which writes it back before finish() ends the dialog. Openers are tested in the same order for
 * reading and writing, so the name returns to the place it came from.
 */
#include "dialogs/winCustomPort.h"

#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/engine/DialogBinding.h"
#include "dialogs/DialogTerminal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

namespace PF = DialogFlag;
using PK = DialogKind;

constexpr DialogRow kCustomPortControls[] = {
    {PK::Label, "labPort", -1, "", 20, 14, 143, 20, -1, "", PF::SmallFont},
    {PK::TextField, "txtPort", -1, "", 20, 34, 260, 22, 0, "", 0, "", "", -1, 0, 0, "Port Name"},
    {PK::PushButton, "btnCancel", -1, "", 108, 74, 80, 20, 1, "Cancel", PF::CancelButton},
    {PK::PushButton, "btnOK", -1, "", 200, 74, 80, 20, 2, "OK", PF::DefaultButton},
};
constexpr DialogDesign kCustomPortDesign{"winCustomPort", "Custom Serial Port", 300, 114, kCustomPortControls};

}  // namespace

winCustomPort::winCustomPort(QWidget* opener) : SettingsSubDialog(opener, opener)
{
    build(kCustomPortDesign);
    using W = winCustomPort;
    static const DialogBinding<W> bindings[] = {
        {"btnOK", DialogEvent::Action, &W::btnOK_Action},
        {"btnCancel", DialogEvent::Action, &W::btnCancel_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
    if (DialogTerminal* terminal = terminalOpener())
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->widget()->windowTitle()));
}

QLabel* winCustomPort::labPort() const { return typed<QLabel>("labPort"); }
QLineEdit* winCustomPort::txtPort() const { return typed<QLineEdit>("txtPort"); }
QPushButton* winCustomPort::btnCancel() const { return typed<QPushButton>("btnCancel"); }
QPushButton* winCustomPort::btnOK() const { return typed<QPushButton>("btnOK"); }

void winCustomPort::Event_Open()
{
    // The label's row in the table has an empty caption; its text is set here.
    labPort()->setText(QStringLiteral("Serial Port Name:"));
    txtPort()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    if (WinConnOptions* options = optionsOpener())
        txtPort()->setText(options->CustomPortName);
    else if (DialogTerminal* terminal = terminalOpener())
        txtPort()->setText(terminal->customPortName());
    txtPort()->setFocus();
    txtPort()->selectAll();
    keepOnTopWhenNeeded();
}

// Result is set first and without a condition, so it holds the answer even when the opener is of
// neither kind. The options dialog is tried before the terminal, as in Event_Open.
void winCustomPort::store(const QString& name)
{
    Result = name;
    if (WinConnOptions* options = optionsOpener())
        options->CustomPortName = name;
    else if (DialogTerminal* terminal = terminalOpener())
        terminal->customPortName() = name;
}

void winCustomPort::btnOK_Action()
{
    // For example, " /dev/ttyS0 " is stored as "/dev/ttyS0", and a field of spaces alone is stored
    // as "", which a reader of the name cannot tell from Cancel.
    store(txtPort()->text().trimmed());
    finish(Accepted);
}

void winCustomPort::btnCancel_Action()
{
    // Cancel does not keep the earlier name: an opener that held "/dev/ttyUSB0" holds ""
    // afterwards.
    store(QString());
    finish(Rejected);
}
