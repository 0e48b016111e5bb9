#include "menus/MainMenuDefinition.h"

#include "menus/WinMenuItem.h"

#include <QHash>
#include <QMenu>
#include <QMenuBar>

namespace {
using E = MainMenuEntry;

const QList<MainMenuEntry> kEntries = {
    {"FileMenu", nullptr, E::Menu, "&File", ""},
    {"FileNewTerm", "FileMenu", E::Item, "&New", "Ctrl+N"},
    {"FileOpen", "FileMenu", E::Item, "&Open...", "Ctrl+O"},
    {"FileOpenRecent", "FileMenu", E::SubMenu, "Open &Recent", ""},
    {"FileCloseWindow", "FileMenu", E::Item, "&Close Window", "Ctrl+W"},
    {"FileCloseAll", "FileMenu", E::Item, "Close &All", "Ctrl+Alt+W"},
    {"UntitledSeparator0", "FileMenu", E::Separator, "-", ""},
    {"FileSave", "FileMenu", E::Item, "&Save", "Ctrl+S"},
    {"FileSaveAs", "FileMenu", E::Item, "Save &As...", "Ctrl+Shift+S"},
    {"FileSaveAsDefault", "FileMenu", E::Item, "Save As &Default", ""},
    {"UntitledMenu4", "FileMenu", E::Separator, "-", ""},
    {"FileOpenSettingsLocation", "FileMenu", E::Item, "S&how File Location", ""},
    {"UntitledSeparator7", "FileMenu", E::Separator, "-", ""},
    {"FilePrint", "FileMenu", E::Item, "&Print...", "Ctrl+P"},
    {"FilePageSetup", "FileMenu", E::Item, "Page Set&up...", "Ctrl+Shift+P"},
    {"UntitledSeparator6", "FileMenu", E::Separator, "-", ""},
    {"FilePreferences", "FileMenu", E::PreferencesItem, "&Preferences...", "Ctrl+,"},
    {"UntitledSeparator1", "FileMenu", E::Separator, "-", ""},
    {"FileQuit", "FileMenu", E::QuitItem, "E&xit", ""},

    {"SessionMenu", nullptr, E::Menu, "&Session", ""},
    {"SessionOpenSession", "SessionMenu", E::Item, "&Open Session...", "Ctrl+Alt+O"},
    {"UntitledSeparator12", "SessionMenu", E::Separator, "-", ""},
    {"SessionSaveSession", "SessionMenu", E::Item, "&Save Session", "Ctrl+Alt+S"},
    {"SessionSaveSessionAs", "SessionMenu", E::Item, "Save Session &As...", "Ctrl+Alt+Shift+S"},
    {"UntitledSeparator13", "SessionMenu", E::Separator, "-", ""},
    {"SessionShowSessionLocation", "SessionMenu", E::Item, "S&how Session Location", ""},

    {"EditMenu", nullptr, E::Menu, "&Edit", ""},
    {"EditUndo", "EditMenu", E::Item, "&Undo", "Ctrl+Z"},
    {"UntitledMenu2", "EditMenu", E::Separator, "-", ""},
    {"EditCut", "EditMenu", E::Item, "Cu&t", "Ctrl+X"},
    {"EditCopy", "EditMenu", E::Item, "&Copy", "Ctrl+C"},
    {"EditPaste", "EditMenu", E::Item, "&Paste", "Ctrl+V"},
    {"EditClear", "EditMenu", E::Item, "&Delete", ""},
    {"UntitledMenu1", "EditMenu", E::Separator, "-", ""},
    {"EditSelectAll", "EditMenu", E::Item, "Select &All", "Ctrl+A"},
    {"UntitledSeparator9", "EditMenu", E::Separator, "-", ""},
    {"EditFind", "EditMenu", E::SubMenu, "Find", ""},
    {"FindFind", "EditFind", E::Item, "Find...", "Ctrl+F"},
    {"FindFindNext", "EditFind", E::Item, "Find Next", "Ctrl+G"},

    {"ConnectionMenu", nullptr, E::Menu, "&Connection", ""},
    {"ConnectionConnect", "ConnectionMenu", E::Item, "&Connect", "Ctrl+K"},
    {"UntitledSeparator5", "ConnectionMenu", E::Separator, "-", ""},
    {"ConnectionOptions", "ConnectionMenu", E::Item, "&Options...", "Ctrl+I"},
    {"UntitledSeparator", "ConnectionMenu", E::Separator, "-", "", 1},
    {"ConnectionResetPort", "ConnectionMenu", E::Item, "&Reset Port", ""},
    {"ConnectionSendBreak", "ConnectionMenu", E::Item, "Send Serial &Break", "Ctrl+B"},
    {"ConnectionFlushSerialPort", "ConnectionMenu", E::Item, "&Flush Serial Port", "Ctrl+Shift+F"},
    {"sepToggleLineStates", "ConnectionMenu", E::Separator, "-", ""},
    {"ConnectionToggleRTS", "ConnectionMenu", E::Item, "Toggle RTS", "Ctrl+Alt+Shift+R"},
    {"ConnectionToggleDTR", "ConnectionMenu", E::Item, "Toggle DTR", "Ctrl+Alt+Shift+D"},
    {"ConnectionToggleBreak", "ConnectionMenu", E::Item, "Toggle Break State", "Ctrl+Alt+Shift+B"},
    {"UntitledSeparator8", "ConnectionMenu", E::Separator, "-", ""},
    {"ConnectionSendString", "ConnectionMenu", E::Item, "Send &String...", "Ctrl+T"},
    {"UntitledSeparator15", "ConnectionMenu", E::Separator, "-", ""},
    {"ConnectionSendFiles", "ConnectionMenu", E::Item, "Send File(s)...", "Ctrl+Shift+T"},
    {"ConnectionSendAgain", "ConnectionMenu", E::Item, "Send Again", "Ctrl+Alt+Shift+T"},
    {"ConnectionReceiveFiles", "ConnectionMenu", E::Item, "Receive File(s)...", "Ctrl+Shift+R"},
    {"ConnectionReceiveAgain", "ConnectionMenu", E::Item, "Receive Again", "Ctrl+Alt+Shift+R"},
    {"UntitledSeparator14", "ConnectionMenu", E::Separator, "-", ""},
    {"ConnectionCapturetoTextfile", "ConnectionMenu", E::SubMenu, "File C&apture", ""},
    {"CapturetoTextfileStart", "ConnectionCapturetoTextfile", E::Item, "&Start...", "Ctrl+R"},
    {"CapturetoTextFileAppend", "ConnectionCapturetoTextfile", E::Item, "Append...", ""},
    {"CapturetoTextfilePause", "ConnectionCapturetoTextfile", E::Item, "&Pause", "Ctrl+Alt+R"},
    {"CapturetoTextfileStop", "ConnectionCapturetoTextfile", E::Item, "S&top", "Ctrl+R"},

    {"MacrosMenu", nullptr, E::Menu, "Macros", ""},
    {"MacrosManageMacros", "MacrosMenu", E::Item, "Manage Macros...", ""},
    {"MacroSeparator", "MacrosMenu", E::Separator, "-", ""},

    {"ViewMenu", nullptr, E::Menu, "&View", ""},
    {"ViewPlainText", "ViewMenu", E::Item, "&Plain Text", ""},
    {"ViewHex", "ViewMenu", E::Item, "&Hex", ""},
    {"ViewChart", "ViewMenu", E::Item, "&Chart", ""},
    {"sepView", "ViewMenu", E::Separator, "-", "", -1, true},
    {"ViewWrapText", "ViewMenu", E::Item, "&Wrap Text", "Ctrl+Shift+W"},
    {"ViewZoomChart", "ViewMenu", E::SubMenu, "Zoom Chart", "", -1, true},
    {"ZoomChartZoominX", "ViewZoomChart", E::Item, "Zoom in X", "Ctrl+="},
    {"ZoomChartZoomoutX", "ViewZoomChart", E::Item, "Zoom out X", "Ctrl+-"},
    {"ZoomChartZoominY", "ViewZoomChart", E::Item, "Zoom in Y", "Ctrl+Shift+="},
    {"ZoomChartZoomoutY", "ViewZoomChart", E::Item, "Zoom out Y", "Ctrl+Shift+-"},
    {"UntitledSeparator10", "ViewZoomChart", E::Separator, "-", ""},
    {"ZoomChartZoomAll", "ViewZoomChart", E::Item, "Zoom to fit", "Ctrl+Alt+-"},
    {"UntitledSeparator11", "ViewMenu", E::Separator, "-", ""},
    {"ViewScroll", "ViewMenu", E::Item, "&Pause Display", "Ctrl+Shift+A"},
    {"ViewTimeStamps", "ViewMenu", E::Item, "Add &Timestamps", "Ctrl+Alt+T"},
    {"UntitledSeparator4", "ViewMenu", E::Separator, "-", ""},
    {"ViewRXBuffer", "ViewMenu", E::StatusItem, "Rcv Buffer: 0% full", ""},
    {"EditClearData", "ViewMenu", E::Item, "C&lear Data", "Ctrl+Shift+Del"},

    {"RemoteMenu", nullptr, E::Menu, "Remote", "", -1, true},
    {"RemoteStatus", "RemoteMenu", E::StatusItem, "Disconnected", ""},
    {"RemoteDisconnect", "RemoteMenu", E::Item, "Disconnect", ""},

    {"WindowMenu", nullptr, E::Menu, "&Window", ""},
    {"wNon", "WindowMenu", E::WindowItem, "No open windows", ""},

    {"HelpMenu", nullptr, E::Menu, "&Help", ""},
    {"HelpHelp", "HelpMenu", E::Item, "&Help...", ""},
    {"UntitledSeparator2", "HelpMenu", E::Separator, "-", ""},
    {"HelpCheckforUpdate", "HelpMenu", E::Item, "&Check for Update...", ""},
    {"HelpDonate", "HelpMenu", E::Item, "&Donate...", ""},
    {"HelpVisitWebsite", "HelpMenu", E::Item, "&Visit Website...", ""},
    {"UntitledSeparator3", "HelpMenu", E::Separator, "-", ""},
    {"AppleAbout", "HelpMenu", E::AboutItem, "&About Quillmar...", ""},
};
}  // namespace

const QList<MainMenuEntry>& mainMenuDefinition()
{
    return kEntries;
}

void buildMainMenu(QMenuBar* bar)
{
    QHash<QString, QMenu*> menus;
    for (const MainMenuEntry& e : kEntries) {
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        QMenu* parent = e.parent ? menus.value(QString::fromLatin1(e.parent)) : nullptr;
        QAction* action = nullptr;
        if (e.kind == MainMenuEntry::Menu || e.kind == MainMenuEntry::SubMenu) {
            QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            action = menu->menuAction();
        } else if (e.kind == MainMenuEntry::Separator) {
            action = parent->addSeparator();
        } else {
            action = e.kind == MainMenuEntry::WindowItem ? new WinMenuItem(caption, parent) : new QAction(caption, parent);
            parent->addAction(action);
            switch (e.kind) {
            case MainMenuEntry::AboutItem: action->setMenuRole(QAction::AboutRole); break;
            case MainMenuEntry::PreferencesItem: action->setMenuRole(QAction::PreferencesRole); break;
            case MainMenuEntry::QuitItem: action->setMenuRole(QAction::QuitRole); break;
            default: action->setMenuRole(QAction::NoRole); break;
            }
            if (e.kind == MainMenuEntry::StatusItem)
                action->setEnabled(false);
            if (*e.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        }
        action->setObjectName(name);
        if (e.index >= 0)
            action->setProperty("index", e.index);
        if (e.hidden)
            action->setVisible(false);
    }
}
