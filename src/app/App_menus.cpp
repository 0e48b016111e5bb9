// Application menu commands, the application's menu enabling, appearance changes and help.
#include "app/App.h"

#include "dialogs/prefs/WinPrefs.h"
#include "menus/ApplicationMenu.h"
#include "menus/MainMenuDefinition.h"
#include "menus/RemoteMenuStatus.h"
#include "menus/WinMenuItem.h"
#include "ui/Globals.h"
#include "platform/AnswerLater.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "platform/OpenUrl.h"
#include "prefs/RecentFiles.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"
#include "terminal/control/TerminalControl.h"
#include "windows/AboutWindow.h"
#include "windows/HelpPages.h"
#include "windows/UpdateCheck.h"
#include "windows/winHelp.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <array>

namespace {

// Ties menu item names to App methods through one table, which serves the handlers registered with
// ApplicationMenu, the list of names, and HandleMenuCommand for a caller that holds only a name.
// The enabling handler registered alongside fills the recent-files and window submenus of a bar
// and switches on the items whose conditions hold. Quit takes a road of its own through the event
// loop, guarded by m_quitOwed.
struct AppMenuHandler {
    const char* item;
    bool (App::*handler)();
};

// The application's handlers, bound by item name in this order.
constexpr std::array<AppMenuHandler, 15> kAppMenuHandlers{{
    {"AppleAbout", &App::_AppleAbout_Action},
    {"FileNewTerm", &App::_FileNewTerm_Action},
    {"FilePreferences", &App::_FilePreferences_Action},
    {"FileOpen", &App::_FileOpen_Action},
    {"HelpHelp", &App::_HelpHelp_Action},
    {"HelpDonate", &App::_HelpDonate_Action},
    {"HelpVisitWebsite", &App::_HelpVisitWebsite_Action},
    {"HelpCheckforUpdate", &App::_HelpCheckforUpdate_Action},
    {"FileCloseAll", &App::_FileCloseAll_Action},
    {"RemoteDisconnect", &App::_RemoteDisconnect_Action},
    {"RemoteStatus", &App::_RemoteStatus_Action},
    {"SessionOpenSession", &App::_SessionOpenSession_Action},
    {"SessionSaveSession", &App::_SessionSaveSession_Action},
    {"SessionSaveSessionAs", &App::_SessionSaveSessionAs_Action},
    {"SessionShowSessionLocation", &App::_SessionShowSessionLocation_Action},
}};

// A name the bar does not hold is passed over, so callers need not look for the item first.
void enableAppMenuItem(QMenuBar* bar, const char* name, bool on)
{
    if (QAction* a = findMenuItem(bar, QLatin1String(name)))
        a->setEnabled(on);
}

} // namespace

void App::_ApplicationAddMenuHandlers()
{
    for (const AppMenuHandler& h : kAppMenuHandlers)
        ApplicationMenu::addHandler(QLatin1String(h.item), [this, handler = h.handler] { return (this->*handler)(); });
    ApplicationMenu::setEnablingHandler([this](QMenuBar* bar) { Event_EnableMenuItems(bar); });
    // The quit item's own action, from the event loop: closing the windows must not delete
    // the bar whose item is still being chosen. Quit chosen again while its questions are
    // to come or open is that Quit.
    ApplicationMenu::setQuitAction([this] {
        if (m_quitOwed)
            return;
        // Set before the post, so a second choice arriving before QuitFromMenu has run is already
        // turned away. This handler does not clear the flag, and Quit does nothing more for as
        // long as it stays set.
        m_quitOwed = true;
        AnswerLater::post(this, [this] { QuitFromMenu(); });
    });
}

QStringList App::applicationMenuItems()
{
    QStringList names;
    for (const AppMenuHandler& h : kAppMenuHandlers)
        names << QLatin1String(h.item);
    return names;
}

// Runs the handler straight from the table, without asking whether a menu bar has the item
// enabled. The match is exact, letter case included: "FileOpen" runs its handler, "fileopen" gives
// false. Otherwise the result is the handler's own.
bool App::HandleMenuCommand(const QString& itemName)
{
    for (const AppMenuHandler& h : kAppMenuHandlers)
        if (itemName == QLatin1String(h.item))
            return (this->*h.handler)();
    return false;
}

bool App::_AppleAbout_Action()
{
    AboutWindow::instance()->Show(true);
    return true;
}

bool App::_FilePreferences_Action()
{
    // Taken afresh at each opening and before the window shows, so choosing the item without Alt
    // switches expert mode off again.
    ExpertMode = seams().keyboard().alt();
    WinPrefs::showModeless();
    return true;
}

bool App::_HelpHelp_Action()
{
    DoHelp(QString());
    return true;
}

bool App::_HelpDonate_Action()
{
    OpenUrl::orShowAddress(DonationUrl);
    return true;
}

bool App::_HelpVisitWebsite_Action()
{
    OpenUrl::orShowAddress(WebsiteUrl);
    return true;
}

bool App::_HelpCheckforUpdate_Action()
{
    AboutModule::CheckUpdate(false);
    return true;
}

bool App::_SessionOpenSession_Action()
{
    DoLoadSession();
    return true;
}

bool App::_SessionSaveSession_Action()
{
    DoSaveSession(false);
    return true;
}

bool App::_SessionSaveSessionAs_Action()
{
    DoSaveSession(true);
    return true;
}

bool App::_SessionShowSessionLocation_Action()
{
    // With no current session there is nothing to reveal, yet the command still counts as handled.
    if (!SessionDocument.isEmpty())
        Globals::Reveal(SessionDocument);
    return true;
}

// The direct enabling calls here only switch items on; an item whose condition fails keeps the
// state it came with.
void App::Event_EnableMenuItems(QMenuBar* bar)
{
    if (!bar)
        return;
    // The submenu is filled here, from the store's present list, and only when the item really
    // carries a menu.
    if (QAction* recent = findMenuItem(bar, QStringLiteral("FileOpenRecent")); recent && recent->menu() && mRecentFiles)
        mRecentFiles->GenerateMenu(recent->menu());
    if (QAction* windowMenu = findMenuItem(bar, QStringLiteral("WindowMenu")); windowMenu && windowMenu->menu())
        WinMenuItemModule::BuildWinMenu(windowMenu->menu());
    if (!Globals::Windows().isEmpty())
        enableAppMenuItem(bar, "FileCloseAll", true);
    // Either pointer may be null, as the servers are made on first use and asking for the menu's
    // state does not make them. The state is then worked out from a null socket, the preference
    // and "not connected".
    const Remote_Socket* socket = mRemoteServers ? mRemoteServers->mRemoteSocket : nullptr;
    showRemoteMenuState(bar, remoteMenuState(socket, Pref_RemoteSocketEnable, socket && socket->IsConnected()));
    enableAppMenuItem(bar, "SessionSaveSession", true);
    if (!SessionDocument.isEmpty())
        enableAppMenuItem(bar, "SessionShowSessionLocation", true);
}

void App::ShowRemoteMenu(bool visible)
{
    setMainMenuItemVisible(QStringLiteral("RemoteMenu"), visible);
}

void App::Event_AppearanceChanged()
{
    for (QWidget* w : Globals::Windows()) {
        // A terminal takes the new appearance in its toolbar and chart; the other views pick
        // it when they paint.
        TerminalControl* term = TerminalControl::of(w);
        if (term)
            term->appearanceChanged();
        // The class is tested by name through Qt's meta-object, which spares this code its header;
        // renaming the class would end its repaint without a compile error.
        if (term || w->inherits("WinConnOptions"))
            w->update();
    }
}

void App::DoHelp(const QString& topic)
{
    if (helpUsesBrowser()) {
        // No page, nothing opens; no browser, the help window shows the page.
        if (const QUrl url = HelpPages::browserUrl(topic); !url.isEmpty())
            seams().desktop().openUrl(url, [topic](bool opened) {
                // The callback keeps its own copy of the topic, so it does not depend on the
                // caller's string when the answer arrives.
                if (!opened)
                    winHelp::instance()->Show(topic);
            });
        return;
    }
    winHelp::instance()->Show(topic);
}

bool App::event(QEvent* e)
{
    if (e->type() == QEvent::ApplicationPaletteChange)
        Event_AppearanceChanged();
    // The event still goes on to QApplication, whose own handling of it must not be lost.
    return QApplication::event(e);
}
