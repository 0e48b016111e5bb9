/*
 * Builds the dialog from a fixed table of controls, fills it from the opener's current name and
 * writes a new name back when OK is pressed. The constructor builds the controls, binds their
 * events and only then loads the values, because loading sets controls whose actions must already
 * be bound. Loading and saving both ask for a connection options opener first and turn to a
 * terminal only when there is none.
 */
#include "dialogs/winTCPconfig.h"

#include "controls/NumberField.h"
#include "dialogs/SubDialogRules.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/engine/DialogBinding.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

namespace TF = DialogFlag;
using TK = DialogKind;

constexpr const char* kTcpModeTip =
    "Mode\n\nIf set to 'Client', Quillmar will connect to a remote server specified by the address and port entered "
    "below\nIf set to 'Server', Quillmar will accept connections from remoter clients at the port specified below.";
constexpr const char* kTcpAddressTip =
    "IP Address\n\nIf the 'Mode' is set to 'Client', Quillmar will connect to a remote server at the address specified "
    "here.";
constexpr const char* kTcpPortTip =
    "Port\n\nIf 'Mode' is set to 'Client', this field specifies the port of the remote server that Quillmar connects "
    "to.\nIf 'Mode' is set to 'Server', this field specifies the local port on which Quillmar accepts connections from "
    "remote clients.";

// The names are the keys that the accessors and the event bindings look up, so a row renamed here
// must be renamed there too. The two rbType rows share one name and differ by index, 0 for Client
// and 1 for Server; the rows with a name of their own carry -1.
constexpr DialogRow kTcpControls[] = {
    {TK::Label, "labIP1", -1, "", 20, 20, 143, 20, 8, "Mode:", TF::SmallFont, kTcpModeTip},
    {TK::RadioButton, "rbType", 0, "", 20, 40, 85, 20, 6, "Client", TF::Checked, kTcpModeTip},
    {TK::RadioButton, "rbType", 1, "", 117, 40, 124, 20, 7, "Server", 0, kTcpModeTip},
    {TK::Label, "labIP", -1, "", 20, 72, 143, 20, 0, "IP Address:", TF::SmallFont, kTcpAddressTip},
    {TK::TextField, "txtIP", -1, "", 20, 92, 176, 22, 1, "127.0.0.1", 0, kTcpAddressTip},
    {TK::Label, "labPort", -1, "", 205, 72, 79, 20, 2, "Port:", TF::SmallFont},
    {TK::NumberField, "txtPort", -1, "", 205, 92, 79, 22, 3, "1025", TF::LimitRange, kTcpPortTip, "", -1, 0, 65535},
    {TK::PushButton, "btnCancel", -1, "", 108, 132, 80, 20, 4, "Cancel", TF::CancelButton},
    {TK::PushButton, "btnOK", -1, "", 200, 132, 80, 20, 5, "OK", TF::DefaultButton},
};
constexpr DialogDesign kTcpDesign{"winTCPconfig", "TCP Configuration", 304, 172, kTcpControls};

}  // namespace

winTCPconfig::winTCPconfig(QWidget* opener) : SettingsSubDialog(opener, opener)
{
    build(kTcpDesign);
    using W = winTCPconfig;
    // One row serves both rbType buttons, so the handler gets the sender to tell them apart.
    static const DialogBinding<W> bindings[] = {
        {"rbType", DialogEvent::Action, &W::rbType_Action},
        {"btnOK", DialogEvent::Action, &W::btnOK_Action},
        {"btnCancel", DialogEvent::Action, &W::btnCancel_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
    if (DialogTerminal* terminal = terminalOpener())
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->widget()->windowTitle()));
}

QLabel* winTCPconfig::labIP1() const { return typed<QLabel>("labIP1"); }
QRadioButton* winTCPconfig::rbType(int index) const { return typed<QRadioButton>("rbType", index); }
QLabel* winTCPconfig::labIP() const { return typed<QLabel>("labIP"); }
QLineEdit* winTCPconfig::txtIP() const { return typed<QLineEdit>("txtIP"); }
QLabel* winTCPconfig::labPort() const { return typed<QLabel>("labPort"); }
NumberField* winTCPconfig::txtPort() const { return typed<NumberField>("txtPort"); }
QPushButton* winTCPconfig::btnCancel() const { return typed<QPushButton>("btnCancel"); }
QPushButton* winTCPconfig::btnOK() const { return typed<QPushButton>("btnOK"); }

void winTCPconfig::Event_Open()
{
    QString current;
    // An options dialog with an empty TCPconfigStr does not fall back to a terminal's PortName:
    // the fields then keep the values from the table.
    if (WinConnOptions* options = optionsOpener())
        current = options->TCPconfigStr;
    else if (DialogTerminal* terminal = terminalOpener())
        current = terminal->settings<ConnectionSettings>().PortName;
    if (!current.isEmpty()) {
        const SubDialogRules::TcpFields fields = SubDialogRules::tcpFields(current);
        txtIP()->setText(fields.address);
        txtPort()->setText(fields.port);
        rbType(fields.server ? 1 : 0)->setChecked(true);  // its action sets the address controls
    }
    // The whole address is selected so that the first key typed replaces it.
    txtIP()->setFocus();
    txtIP()->selectAll();
    keepOnTopWhenNeeded();
}

void winTCPconfig::rbType_Action(QWidget* sender)
{
    // A click on Server arrives with rbType(1) as the sender, so client is false and the address
    // is disabled. The port stays enabled, as both modes need it.
    const bool client = sender == rbType(0) && rbType(0)->isChecked();
    labIP()->setEnabled(client);
    txtIP()->setEnabled(client);
}

void winTCPconfig::btnOK_Action()
{
    // Anything but a checked Client button counts as Server.
    const bool server = !rbType(0)->isChecked();
    const std::optional<QString> name = SubDialogRules::acceptedTcpName(server, txtIP()->text(), txtPort()->text());
    Result = name.value_or(QString());
    // The options dialog is given Result even when it is empty, while the terminal branch also
    // tests name, so a refusal cannot blank the PortName there.
    if (WinConnOptions* options = optionsOpener())
        options->TCPconfigStr = Result;
    else if (DialogTerminal* terminal = terminalOpener(); terminal && name)
        terminal->settings<ConnectionSettings>().PortName = *name;
    // The dialog finishes as Accepted even after a refused name; an empty Result is what tells the
    // two apart.
    finish(Accepted);
}

void winTCPconfig::btnCancel_Action()
{
    // Both strings are cleared before finish(), so code that runs on the result already finds them
    // empty.
    Result.clear();
    if (WinConnOptions* options = optionsOpener())
        options->TCPconfigStr.clear();
    finish(Rejected);
}
