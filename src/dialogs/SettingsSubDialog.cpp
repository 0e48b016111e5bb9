/*
 * Builds a small dialog from its design and makes sure its opener is released once, whichever way
 * the dialog ends. Buttons end it through finish(), while ensureClosed() and closeEvent() cover
 * the other ways out. All three share m_closed, which is set before Event_Close() runs so that a
 * nested close cannot repeat the step.
 */
#include "dialogs/SettingsSubDialog.h"

#include "dialogs/DialogTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "ui/Globals.h"

#include <QCloseEvent>
#include <QPushButton>

SettingsSubDialog::SettingsSubDialog(QWidget* opener, QWidget* parent) : QDialog(parent), mWin(opener) {}

// Destruction touches no opener: the dialog may go with it.
SettingsSubDialog::~SettingsSubDialog() = default;

void SettingsSubDialog::build(const DialogDesign& design)
{
    setObjectName(QString::fromLatin1(design.objectName));
    setWindowTitle(QString::fromUtf8(design.title));
    // No close, minimise or maximise button, one size: the buttons end the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(design.width, design.height);
    setSizeGripEnabled(false);

    m_controls.build(this, design.rows);
}

QWidget* SettingsSubDialog::control(const QString& name, int index) const
{
    return m_controls.control(name, index);
}

WinConnOptions* SettingsSubDialog::optionsOpener() const
{
    return qobject_cast<WinConnOptions*>(mWin.data());
}

DialogTerminal* SettingsSubDialog::terminalOpener() const
{
    return DialogTerminal::of(mWin.data());
}

void SettingsSubDialog::finish(int result)
{
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    // Code run by done() may delete the dialog, so `self` is checked before the object is touched
    // again.
    QPointer<SettingsSubDialog> self(this);
    done(result);
    if (self && testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void SettingsSubDialog::ensureClosed()
{
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    hide();
}

void SettingsSubDialog::Event_Close()
{
    // With the opener gone both lookups give null and nothing is written.
    if (WinConnOptions* options = optionsOpener())
        options->subDialogClosed();
    else if (DialogTerminal* terminal = terminalOpener())
        terminal->boundDialog() = nullptr;
}

void SettingsSubDialog::cancelRequested()
{
    auto* cancel = qobject_cast<QPushButton*>(control(QStringLiteral("btnCancel")));
    // Clicking runs the button's own handler; a missing or disabled button leaves the dialog open.
    if (cancel && cancel->isEnabled())
        cancel->click();
}

void SettingsSubDialog::keepOnTopWhenNeeded()
{
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void SettingsSubDialog::reject()
{
    cancelRequested();
}

void SettingsSubDialog::closeEvent(QCloseEvent* event)
{
    // Closed by the program rather than by a button: no result is written.
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    // The base handler is not called: it goes through reject(), which here would press Cancel.
    event->accept();
}
