/*
 * Lets the user pick a transfer protocol and passes the choice to the terminal through two of its
 * values, the abort flag and the stored mode. The radio rows and the stored modes are not the same
 * numbers for both tasks, so SubDialogRules converts between them, each time given mTask.
 * Event_Open sets the starting state, UpdateButton follows each change of protocol, and the two
 * buttons settle the flag before they end the dialog.
 */
#include "dialogs/winFileXferConfig.h"

#include "controls/RadioGroup.h"
#include "dialogs/SubDialogRules.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/engine/DialogBinding.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/settings/TransmitSettings.h"
#include "platform/Prompter.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

namespace XF = DialogFlag;
using XK = DialogKind;

constexpr const char* kProtocolTip =
    "Raw:\n"
    "- Sends single files (text or binary) without the use of a file transfer protocol.\n"
    "- Honors the delay and pacing settings in the \"Transmit Options\".\n"
    "\n"
    "XMODEM:\n"
    "- standard XModem transmission\n"
    "- uses standard checksum\n"
    "- Adapts the receiver to a packet size of 128 or 1024 bytes, depending on the sender\n"
    "\n"
    "XMODEM-CRC\n"
    "- Receiver requests CRC\n"
    "\n"
    "XMODEM-1K\n"
    "- sends 1024 byte packets\n"
    "- defaults to using CRC\n"
    "\n"
    "YMODEM\n"
    "- 128 or 1024 byte packets, automatically determined\n"
    "- defaults to using CRC\n"
    "- supports multiple files. Filenames are transmitted.";

// The order of the captions in rProtocol is the order of the modes, from 0 for Raw to 4 for
// YMODEM. Moving one would change what a stored FileXferMode selects.
constexpr DialogRow kFileXferControls[] = {
    {XK::GroupBox, "grpProtocolOption", -1, "", 20, 20, 260, 151, -1, "Select Transfer Protocol"},
    {XK::RadioGroup, "rProtocol", -1, "", 40, 49, 220, 110, 2, "Raw|XMODEM|XMODEM-CRC|XMODEM-1K|YMODEM", 0, kProtocolTip},
    {XK::PushButton, "btnCancel", -1, "", 20, 198, 80, 20, 0, "Cancel", XF::CancelButton},
    {XK::PushButton, "btnOK", -1, "", 112, 198, 168, 20, 1, "Select File(s)...", XF::DefaultButton},
};
constexpr DialogDesign kFileXferDesign{"winFileXferConfig", "File Transfer", 300, 238, kFileXferControls};

}  // namespace

// mTask is set before the body runs, which Event_Open and UpdateButton rely on.
winFileXferConfig::winFileXferConfig(QWidget* terminal, const QString& task)
    : SettingsSubDialog(terminal, terminal), mTask(task)
{
    build(kFileXferDesign);
    Prompter::markAsQuestion(*this);
    using W = winFileXferConfig;
    static const DialogBinding<W> bindings[] = {
        {"rProtocol", DialogEvent::Change, &W::UpdateButton},
        {"btnOK", DialogEvent::Action, &W::btnOK_Action},
        {"btnCancel", DialogEvent::Action, &W::btnCancel_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
    if (terminal)
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->windowTitle()));
}

QGroupBox* winFileXferConfig::grpProtocolOption() const { return typed<QGroupBox>("grpProtocolOption"); }
RadioGroup* winFileXferConfig::rProtocol() const { return typed<RadioGroup>("rProtocol"); }
QPushButton* winFileXferConfig::btnCancel() const { return typed<QPushButton>("btnCancel"); }
QPushButton* winFileXferConfig::btnOK() const { return typed<QPushButton>("btnOK"); }

void winFileXferConfig::Event_Open()
{
    DialogTerminal* terminal = terminalOpener();
    // The row goes before the selection is made, because removing it shifts the others up: YMODEM
    // is row 4 when sending but row 3 when receiving. The mode stored for it is 4 in both cases,
    // so a row index must not be stored as it is.
    if (mTask == SubDialogRules::kReceive)
        rProtocol()->removeRow(0);  // nothing is received raw
    if (terminal) {
        rProtocol()->setSelectedIndex(SubDialogRules::fileXferRow(mTask, terminal->settings<TransmitSettings>().FileXferMode));
        terminal->fileXferAbort() = true;  // any end but OK cancels the command
    }
    // Called outright, so the caption fits the task even without a terminal, when no selection is
    // made above.
    UpdateButton();
    keepOnTopWhenNeeded();
}

void winFileXferConfig::UpdateButton()
{
    const int mode = SubDialogRules::fileXferMode(mTask, rProtocol()->selectedIndex());
    btnOK()->setText(SubDialogRules::fileXferOkCaption(mTask, mode, btnOK()->text()));
}

void winFileXferConfig::btnOK_Action()
{
    // Both values are written before finish(), because the caller reads them as soon as the dialog
    // has ended.
    if (DialogTerminal* terminal = terminalOpener()) {
        terminal->fileXferAbort() = false;
        terminal->settings<TransmitSettings>().FileXferMode = SubDialogRules::fileXferMode(mTask, rProtocol()->selectedIndex());
    }
    finish(Accepted);
}

void winFileXferConfig::btnCancel_Action()
{
    // Event_Open has already set the flag; setting it again makes Cancel independent of anything
    // that happened to it in between.
    if (DialogTerminal* terminal = terminalOpener())
        terminal->fileXferAbort() = true;
    finish(Rejected);
}
