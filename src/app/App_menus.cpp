// Application menu commands, the application's menu enabling, appearance changes and help.
#include "app/App.h"

#include "ui/Globals.h"
#include "app/TerminalLink.h"
#include "ui/MyMessageDialog.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "prefs/RecentFiles.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <array>

namespace {

struct MenuHandler {
    const char* item;
    bool (App::*handler)();
};

// Bound by item name, in this order.
constexpr std::array<MenuHandler, 13> kMenuHandlers{{
    {"AppleAbout", &App::_AppleAbout_Action},
    {"FileNewTerm", &App::_FileNewTerm_Action},
    {"FilePreferences", &App::_FilePreferences_Action},
    {"FileOpen", &App::_FileOpen_Action},
    {"HelpHelp", &App::_HelpHelp_Action},
    {"HelpDonate", &App::_HelpDonate_Action},
    {"HelpVisitWebsite", &App::_HelpVisitWebsite_Action},
    {"HelpCheckforUpdate", &App::_HelpCheckforUpdate_Action},
    {"FileCloseAll", &App::_FileCloseAll_Action},
    {"SessionOpenSession", &App::_SessionOpenSession_Action},
    {"SessionSaveSession", &App::_SessionSaveSession_Action},
    {"SessionSaveSessionAs", &App::_SessionSaveSessionAs_Action},
    {"SessionShowSessionLocation", &App::_SessionShowSessionLocation_Action},
}};

QAction* item(QMenuBar* bar, const char* name)
{
    return bar ? bar->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

void setEnabled(QAction* a, bool on)
{
    if (a)
        a->setEnabled(on);
}

} // namespace

QStringList App::applicationMenuItems()
{
    QStringList names;
    for (const MenuHandler& h : kMenuHandlers)
        names << QLatin1String(h.item);
    return names;
}

bool App::HandleMenuCommand(const QString& itemName)
{
    for (const MenuHandler& h : kMenuHandlers)
        if (itemName == QLatin1String(h.item))
            return (this->*h.handler)();
    return false;
}

bool App::_AppleAbout_Action()
{
    MyMessageDialog d;
    d.Title = QStringLiteral("About Quillmar");
    d.Message = QStringLiteral("Quillmar");
    d.Explanation = VersionString(true);
    d.ShowModal();
    return true;
}

bool App::_FilePreferences_Action()
{
    ExpertMode = seams().keyboard().alt();
    return true;
}

bool App::_HelpHelp_Action()
{
    DoHelp(QString());
    return true;
}

bool App::_HelpDonate_Action()
{
    seams().desktop().openUrl(DonationUrl);
    return true;
}

bool App::_HelpVisitWebsite_Action()
{
    seams().desktop().openUrl(WebsiteUrl);
    return true;
}

bool App::_HelpCheckforUpdate_Action()
{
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
    if (!SessionDocument.isEmpty())
        Globals::Reveal(SessionDocument);
    return true;
}

void App::Event_EnableMenuItems(QMenuBar* bar)
{
    if (QAction* recent = item(bar, "FileOpenRecent"); recent && recent->menu() && mRecentFiles)
        mRecentFiles->GenerateMenu(recent->menu());
    if (!Globals::Windows().isEmpty())
        setEnabled(item(bar, "FileCloseAll"), true);
    // The remote-control socket is not set up by this program yet: its items read "Disabled".
    if (QAction* status = item(bar, "RemoteStatus")) {
        status->setText(QStringLiteral("Disabled"));
        status->setEnabled(false);
    }
    setEnabled(item(bar, "RemoteDisconnect"), false);
    setEnabled(item(bar, "SessionSaveSession"), true);
    if (!SessionDocument.isEmpty())
        setEnabled(item(bar, "SessionShowSessionLocation"), true);
}

void App::ShowRemoteMenu(bool visible)
{
    m_remoteMenuVisible = visible;
    for (winTerm* w : Globals::Terminals())
        TerminalLink::SetRemoteMenuVisible(w, visible);
}

void App::Event_AppearanceChanged()
{
    for (QWidget* w : Globals::Windows())
        if (qobject_cast<winTerm*>(w) || w->inherits("WinConnOptions"))
            w->update();
}

void App::UpdateDockIcon()
{
    Globals::setDockBadgeLabel(QStringLiteral("build %1").arg(NonReleaseVersion));
}

QString App::ResourcesFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    if (QFileInfo(beside).isDir())
        return beside;
    return QStringLiteral(QUILLMAR_SOURCE_RESOURCES);
}

QString App::HelpFile()
{
    return ResourcesFolder() + QStringLiteral("/Help/index.html");
}

void App::DoHelp(const QString& topic)
{
    const QString file = HelpFile();
    if (!QFileInfo::exists(file))
        return;
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(topic.isNull() ? QString(QLatin1String("")) : topic);
    // The built-in help viewer is not there yet: both choices open the page in the browser.
    seams().desktop().openUrl(url);
}

bool App::event(QEvent* e)
{
    if (e->type() == QEvent::ApplicationPaletteChange)
        Event_AppearanceChanged();
    return QApplication::event(e);
}
