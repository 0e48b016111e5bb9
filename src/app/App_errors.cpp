// The one road for telling the user about a failure: a modal message with "OK", or a
// desktop notification when the caller asks for one and the user allows them, and then
// the terminal window's error log.
#include "app/App.h"

#include "ui/MyMessageDialog.h"
#include "ui/NotificationsGlobals.h"
#include "app/TerminalLink.h"
#include "terminal/control/TerminalControl.h"

namespace {

Prompter::Icon dialogIcon(int iconType)
{
    switch (iconType) {
    case 0: return Prompter::Icon::None;
    case 1: return Prompter::Icon::Note;
    case 2: return Prompter::Icon::Caution;
    case 3: return Prompter::Icon::Stop;
    default: return MyMessageDialog().Icon;
    }
}

} // namespace

void App::ErrorMessage(const QString& title, const QString& message, const QString& explanation, TerminalControl* window,
                       bool asNotification, int iconType)
{
    // The window may close while the message is on screen.
    const TerminalPointer term = window;
    if (asNotification) {
        if (notificationsAllowed())
            NotificationsGlobals::SendNotification(explanation, term ? TerminalLink::WindowTitle(term) : QStringLiteral("Quillmar"),
                                                   message, iconType, 5000, 0);
    } else if (!ScriptIsRunning) {
        // An automation command must never wait for a person; its caller gets the error
        // from the command's result and the log.
        MyMessageDialog d;
        d.Icon = dialogIcon(iconType);
        d.ActionButton.Caption = QStringLiteral("OK");
        d.CancelButton.Visible = false;
        d.AlternateActionButton.Visible = false;
        d.Title = title;
        d.Message = message;
        d.Explanation = explanation;
        if (term)
            d.ShowModalWithin(term->widget());
        else
            d.ShowModal();
    }
    if (term)
        TerminalLink::LogError(term, title, message, explanation);
}
