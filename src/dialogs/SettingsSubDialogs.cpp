// The connection options dialog's sub-dialogs: the custom baud rate and font size, the TCP
// configuration and the custom port name (modal, over the options dialog) and the keyword
// format editor and the macro manager (modeless).
#include "dialogs/connoptions/OptionsSubDialogs.h"

#include "dialogs/CustomValueDialog.h"
#include "dialogs/SubDialogRules.h"
#include "dialogs/WinMacros.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winKeywordFormats.h"
#include "dialogs/winTCPconfig.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"

#include <QPointer>

namespace {

// Shows a modal dialog over the options dialog, titled with its terminal's name, and hands
// back what `result` reads from it. The nested loop may take the options dialog (and the
// dialog, its child) away: neither is touched afterwards unless it is still there.
template <class Dialog, class Result>
Result runOverOptions(WinConnOptions& opener, Dialog* created, Result Dialog::*result, Result gone)
{
    QPointer<Dialog> dialog(created);
    dialog->setWindowTitle(OptionsRules::titleFor(dialog->windowTitle(), opener.mWinTerm().windowName()));
    opener.ShowLocalModalWindow(dialog, true);
    if (!dialog)
        return gone;
    dialog->ensureClosed();  // a script may answer without pressing a button
    Result value = dialog.data()->*result;
    delete dialog.data();
    return value;
}

class SettingsSubDialogs final : public OptionsSubDialogs {
public:
    int customBaudRate(WinConnOptions& opener, int rate) override
    {
        return runOverOptions<CustomValueDialog, int>(opener, new winBaudRate(&opener, rate), &CustomValueDialog::Result,
                                                      SubDialogRules::kCancelled);
    }

    int customFontSize(WinConnOptions& opener, int size) override
    {
        return runOverOptions<CustomValueDialog, int>(opener, new winFontSize(&opener, size), &CustomValueDialog::Result,
                                                      SubDialogRules::kCancelled);
    }

    QString tcpConfiguration(WinConnOptions& opener, const QString& current) override
    {
        opener.TCPconfigStr = current;  // what the dialog opens on; OK and Cancel rewrite it
        return runOverOptions<winTCPconfig, QString>(opener, new winTCPconfig(&opener), &winTCPconfig::Result, {});
    }

    QString customPortName(WinConnOptions& opener, const QString& current) override
    {
        opener.CustomPortName = current;
        return runOverOptions<winCustomPort, QString>(opener, new winCustomPort(&opener), &winCustomPort::Result, {});
    }

    void editKeywordFormat(WinConnOptions& opener, const std::shared_ptr<KeywordFormatSet>& rule) override
    {
        opener.ShowLocalModalWindow(new winKeywordFormats(&opener, rule), false);
    }

    void manageMacros(WinConnOptions& opener) override
    {
        opener.ShowLocalModalWindow(new WinMacros(&opener), false);
    }
};

}  // namespace

std::unique_ptr<OptionsSubDialogs> makeOptionsSubDialogs()
{
    return std::make_unique<SettingsSubDialogs>();
}
