/*
 * Implements two search dialogs that take their starting text from the opener and hand the entered
 * text back to it. Each constructor builds the controls from a constexpr table, binds the buttons
 * by name and then fills the field, so the controls exist before anything touches them. The plain
 * dialog talks to its opener through FindTarget, while the hex dialog needs a DialogTerminal
 * because it also passes a format. Both guard themselves with a QPointer while the opener
 * searches.
 */
#include "dialogs/WinFind.h"

#include "dialogs/HexEntry.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/engine/DialogBinding.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "dialogs/DialogTerminal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

namespace FF = DialogFlag;
using FK = DialogKind;

constexpr DialogRow kFindControls[] = {
    {FK::TextField, "txtFind", -1, "", 20, 20, 277, 22, 1, "", 0, "", "", -1, 0, 0, "Text to Find"},
    {FK::PushButton, "btnCancel", -1, "", 309, 20, 80, 20, 0, "Cancel", FF::CancelButton},
    {FK::PushButton, "btnFind", -1, "", 401, 20, 80, 20, 2, "Find", FF::DefaultButton},
};
constexpr DialogDesign kFindDesign{"WinFind", "Find...", 501, 62, kFindControls};

// The two radio rows share one name and are told apart by index: 0 is Plain, 1 is Hex. The same
// numbers serve as the search format passed to and from the terminal. The text field is missing
// here because the constructor creates it by hand.
constexpr DialogRow kFindHexControls[] = {
    {FK::RadioButton, "radioStringFormat", 0, "", 20, 20, 67, 20, 2, "Plain", FF::Checked},
    {FK::RadioButton, "radioStringFormat", 1, "", 99, 20, 62, 20, 3, "Hex"},
    {FK::PushButton, "btnCancel", -1, "", 309, 20, 80, 20, 0, "Cancel", FF::CancelButton},
    {FK::PushButton, "btnFind", -1, "", 401, 20, 80, 20, 1, "Find", FF::DefaultButton},
};
constexpr DialogDesign kFindHexDesign{"WinFindHex", "Find...", 501, 152, kFindHexControls};

}  // namespace

// ---- WinFind ----

WinFind::WinFind(QWidget* opener) : SettingsSubDialog(opener, opener)
{
    setAttribute(Qt::WA_DeleteOnClose);
    build(kFindDesign);
    txtFind()->setPlaceholderText(QStringLiteral("Enter Text to find"));
    using W = WinFind;
    static const DialogBinding<W> bindings[] = {
        {"btnFind", DialogEvent::Action, &W::btnFind_Action},
        {"btnCancel", DialogEvent::Action, &W::btnCancel_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
    // An opener that is not a terminal keeps the bare "Find..." title.
    if (DialogTerminal* terminal = terminalOpener())
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->widget()->windowTitle()));
}

QLineEdit* WinFind::txtFind() const { return typed<QLineEdit>("txtFind"); }
QPushButton* WinFind::btnCancel() const { return typed<QPushButton>("btnCancel"); }
QPushButton* WinFind::btnFind() const { return typed<QPushButton>("btnFind"); }

void WinFind::Event_Open()
{
    if (FindTarget* target = FindTarget::of(opener()))
        txtFind()->setText(target->searchText());
    // With the old search selected, typing replaces it at once.
    txtFind()->selectAll();
    txtFind()->setFocus();
    keepOnTopWhenNeeded();
}

void WinFind::btnFind_Action()
{
    // The search runs code of the opener, which may close this dialog; WA_DeleteOnClose then
    // destroys it, so finish() is called only if the guard still holds.
    const QPointer<WinFind> self(this);
    if (FindTarget* target = FindTarget::of(opener()))
        target->findText(txtFind()->text());
    if (self)
        finish(QDialog::Accepted);
}

void WinFind::btnCancel_Action()
{
    finish(QDialog::Rejected);
}

// ---- WinFindHex ----

WinFindHex::WinFindHex(QWidget* opener) : SettingsSubDialog(opener, opener)
{
    setAttribute(Qt::WA_DeleteOnClose);
    build(kFindHexDesign);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("txtFind"));
    m_field->setAccessibleName(QStringLiteral("Text to Find"));
    // The unscaled design is 501 by 152: the field ends at 20 + 461 = 481 across and 52 + 80 = 132
    // down, which leaves a margin of 20 at the right and the bottom.
    m_field->setGeometry(dialogControls().scaled(QRect(20, 52, 461, 80)));
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field is created after the table's controls, so it is put into the tab order explicitly,
    // behind the Hex button.
    setTabOrder(radioStringFormat(1), m_field);

    HexEntryField::Hooks hooks;
    // The entry field can start the search as well as the Find button, so btnFind_Action may be
    // reached by two routes.
    hooks.action = [this] { btnFind_Action(); };
    hooks.beep = [] { seams().desktop().beep(); };
    m_entry = new HexEntryField(m_field, radioStringFormat(0), radioStringFormat(1), std::move(hooks));

    using W = WinFindHex;
    static const DialogBinding<W> bindings[] = {
        {"btnFind", DialogEvent::Action, &W::btnFind_Action},
        {"btnCancel", DialogEvent::Action, &W::btnCancel_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
    if (DialogTerminal* terminal = terminalOpener())
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->widget()->windowTitle()));
}

QPushButton* WinFindHex::btnCancel() const { return typed<QPushButton>("btnCancel"); }
QPushButton* WinFindHex::btnFind() const { return typed<QPushButton>("btnFind"); }
QRadioButton* WinFindHex::radioStringFormat(int index) const { return typed<QRadioButton>("radioStringFormat", index); }

// Without a terminal opener there is no format or text to load, and the field stays empty.
void WinFindHex::Event_Open()
{
    DialogTerminal* terminal = terminalOpener();
    if (!terminal)
        return;
    // The format is chosen before the text arrives, so the text is not converted but
    // regrouped in hex (a text search leaves only its hex digits).
    m_entry->selectFormatKeepingText(terminal->searchFormat() == 1);
    m_field->setPlainText(terminal->searchText());
    m_field->selectAll();
    m_field->setFocus();
    keepOnTopWhenNeeded();
}

void WinFindHex::btnFind_Action()
{
    // A second trigger after the dialog has finished must not run the search again.
    if (isFinished())
        return;
    const QPointer<WinFindHex> self(this);
    // The format is read from the Plain button: checked gives 0, otherwise 1, matching the test
    // against 1 in Event_Open.
    if (DialogTerminal* terminal = terminalOpener())
        terminal->findInFormat(m_field->toPlainText(), radioStringFormat(0)->isChecked() ? 0 : 1);
    if (self)
        finish(QDialog::Accepted);
}

void WinFindHex::btnCancel_Action()
{
    finish(QDialog::Rejected);
}
