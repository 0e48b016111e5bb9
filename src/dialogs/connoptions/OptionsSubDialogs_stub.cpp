// Stand-ins for the settings sub-dialogs until their own windows exist: the four modal ones
// are a one-field form run through the Prompter seam; the keyword editor and the macro
// manager open nothing. The sub-dialogs' module replaces makeOptionsSubDialogs.
#include "dialogs/connoptions/OptionsSubDialogs.h"

#include "connection/TCPconfig.h"
#include "controls/NumberField.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "terminal/window/Placeholder.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The four modal calls share ask() and differ only in how they read its answer: no value means
// Cancel, while an empty text means OK on an empty field.
class StandInSubDialogs final : public OptionsSubDialogs {
public:
    int customBaudRate(WinConnOptions& opener, int rate) override
    {
        const std::optional<QString> text = ask(opener, QStringLiteral("Baudrate"),
                                                QStringLiteral("Enter custom Baudrate:"), QString::number(rate), true);
        // Cancel gives -1, which stays distinct from the 0 that wholeNumber returns for a text
        // without a number.
        return text ? OptionsRules::wholeNumber(*text) : -1;
    }

    int customFontSize(WinConnOptions& opener, int size) override
    {
        const std::optional<QString> text = ask(opener, QStringLiteral("Font Size"),
                                                QStringLiteral("Enter custom Font Size:"), QString::number(size), true);
        return text ? OptionsRules::wholeNumber(*text) : -1;
    }

    QString tcpConfiguration(WinConnOptions& opener, const QString& current) override
    {
        // A current value that does not parse is replaced by a complete sample name, so the user
        // starts from the accepted form.
        const QString start = parseTCPconfig(current) ? current : QStringLiteral("TCP:127.0.0.1:23");
        const std::optional<QString> text = ask(opener, QStringLiteral("TCP Configuration"),
                                                QStringLiteral("TCP port name:"), start, false);
        // The trimmed text is both what is checked and what is returned; a name that fails to
        // parse gives the same empty result as Cancel.
        return text && parseTCPconfig(text->trimmed()) ? text->trimmed() : QString();
    }

    QString customPortName(WinConnOptions& opener, const QString& current) override
    {
        const std::optional<QString> text = ask(opener, QStringLiteral("Custom Serial Port"),
                                                QStringLiteral("Serial Port Name:"), current, false);
        return text ? text->trimmed() : QString();
    }

    void editKeywordFormat(WinConnOptions&, const std::shared_ptr<KeywordFormatSet>&) override {}
    void manageMacros(WinConnOptions&) override {}

private:
    // The field's text after OK; none after Cancel.
    static std::optional<QString> ask(WinConnOptions& opener, const QString& title, const QString& prompt,
                                      const QString& value, bool number)
    {
        // The modal call below runs a nested event loop in which the opener may be destroyed, and
        // its child dialog with it, so both are held in pointers that then become null.
        QPointer<WinConnOptions> owner(&opener);
        QPointer<QDialog> dialog = new QDialog(&opener);
        dialog->setObjectName(title);
        dialog->setWindowTitle(OptionsRules::titleFor(title, opener.mWinTerm().WindowTitle()));
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(prompt));
        QLineEdit* field = number ? new NumberField : new QLineEdit;
        // The name by which the field is found again once the window has closed.
        field->setObjectName(QStringLiteral("value"));
        field->setText(value);
        field->selectAll();
        layout->addWidget(field);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog->adjustSize();
        const int result = opener.ShowLocalModalWindow(dialog, true);
        std::optional<QString> text;
        // A dialog destroyed during the loop counts as Cancel, whatever result came back.
        if (dialog && result == QDialog::Accepted)
            text = dialog->findChild<QLineEdit*>(QStringLiteral("value"))->text();
        // Tells the opener before the window is deleted, so it drops its record of the window and
        // takes the binding back first.
        if (owner)
            owner->subDialogClosed();
        // The dialog has no delete-on-close attribute, so it is freed here; if it went with its
        // opener the pointer is null and the delete does nothing.
        delete dialog.data();
        return text;
    }
};

}  // namespace

QM_PENDING std::unique_ptr<OptionsSubDialogs> makeOptionsSubDialogs()
{
    return std::make_unique<StandInSubDialogs>();
}
