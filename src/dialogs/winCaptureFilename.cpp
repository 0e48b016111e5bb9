/*
 * Builds the dialog from a constant table, binds the OK button by name, and moves one string
 * between the terminal and the text field. The controls must be built before the events are bound
 * and before Event_Open fills the field. The terminal is looked up at each use, and without one
 * the dialog still opens and closes but stores nothing.
 */
#include "dialogs/winCaptureFilename.h"

#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/engine/DialogBinding.h"
#include "dialogs/DialogTerminal.h"
#include "platform/Prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

namespace CF = DialogFlag;
using CK = DialogKind;

// The names are lookup keys: the accessors and the binding table repeat these strings, so a rename
// has to be made in each place.
constexpr DialogRow kCaptureNameControls[] = {
    {CK::Label, "labFilename", -1, "", 20, 14, 292, 20, -1, "Enter a name for the capture file:"},
    {CK::TextField, "txtFilename", -1, "", 20, 46, 384, 22, 0},
    {CK::PushButton, "btnOK", -1, "", 324, 80, 80, 20, 1, "OK", CF::DefaultButton},
};
constexpr DialogDesign kCaptureNameDesign{"winCaptureFilename", "Autocapture Filename", 424, 120,
                                             kCaptureNameControls};

}  // namespace

winCaptureFilename::winCaptureFilename(QWidget* opener) : SettingsSubDialog(opener, opener)
{
    build(kCaptureNameDesign);
    Prompter::markAsQuestion(*this);
    using W = winCaptureFilename;
    static const DialogBinding<W> bindings[] = {{"btnOK", DialogEvent::Action, &W::btnOK_Action}};
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
    if (DialogTerminal* terminal = terminalOpener())
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->widget()->windowTitle()));
}

QLabel* winCaptureFilename::labFilename() const { return typed<QLabel>("labFilename"); }
QLineEdit* winCaptureFilename::txtFilename() const { return typed<QLineEdit>("txtFilename"); }
QPushButton* winCaptureFilename::btnOK() const { return typed<QPushButton>("btnOK"); }

void winCaptureFilename::Event_Open()
{
    if (DialogTerminal* terminal = terminalOpener())
        txtFilename()->setText(terminal->customCaptureName());
    txtFilename()->setFocus();
    // With the whole name selected, the first key typed replaces the suggestion.
    txtFilename()->selectAll();
    keepOnTopWhenNeeded();
}

void winCaptureFilename::btnOK_Action()
{
    // Stored before finish(), so that the code waiting for the dialog finds the new name in the
    // terminal.
    if (DialogTerminal* terminal = terminalOpener())
        terminal->customCaptureName() = txtFilename()->text();
    finish(Accepted);
}
