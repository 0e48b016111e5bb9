// MainMenuTable: the one table of the main menu bar: every item of the nine menus, in menu
// order, each menu or sub-menu before its items. Everything that lists the items is
// generated from it: the bar every terminal window builds, the help window's reduced bar,
// and the window's item accessors (winTerm::FileSave() and the rest).
//
// Each row is E(ctx, kind, name, parent, caption, shortcut, enabling, shown, helpBar):
//   kind      Menu, SubMenu, Item, CheckItem (carries a check mark), Separator,
//             IndexedSeparator (carries the index 1), AboutItem, PreferencesItem, QuitItem,
//             WindowItem (the Window menu's first item)
//   parent    the menu or sub-menu it is in; Root for a menu of the bar
//   caption   "&" before the mnemonic letter
//   shortcut  modifiers Ctrl, Alt, Shift and a key joined by "+"; "" for none
//   enabling  Auto: enabled at every menu update; Manual: disabled at every update unless
//             an enabling handler enables it
//   shown     Shown or Hidden when built
//   helpBar   MainOnly, or Both: also in the help window's bar (BothAuto: there with Auto)
//
// QM_MAIN_MENU_ITEM_NAMES(X) runs X(name) for every item that has an accessor of its own
// name: all but the indexed separator and the Window menu's first item, whose accessors
// take an index or give the Window-menu item class.
#pragma once

// clang-format off
#define QM_MAIN_MENU_TABLE(E, ctx)                                                                                     \
    E(ctx, Menu,            FileMenu,                    Root,                        "&File",                 "",                 Manual, Shown,  Both)     \
    E(ctx, Item,            FileNewTerm,                 FileMenu,                    "&New",                  "Ctrl+N",           Auto,   Shown,  MainOnly) \
    E(ctx, Item,            FileOpen,                    FileMenu,                    "&Open...",              "Ctrl+O",           Auto,   Shown,  MainOnly) \
    E(ctx, SubMenu,         FileOpenRecent,              FileMenu,                    "Open &Recent",          "",                 Manual, Shown,  MainOnly) \
    E(ctx, Item,            FileCloseWindow,             FileMenu,                    "&Close Window",         "Ctrl+W",           Manual, Shown,  Both)     \
    E(ctx, Item,            FileCloseAll,                FileMenu,                    "Close A&ll",            "Ctrl+Alt+W",       Manual, Shown,  Both)     \
    E(ctx, Separator,       UntitledSeparator0,          FileMenu,                    "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            FileSave,                    FileMenu,                    "&Save",                 "Ctrl+S",           Manual, Shown,  MainOnly) \
    E(ctx, Item,            FileSaveAs,                  FileMenu,                    "Save &As...",           "Ctrl+Shift+S",     Manual, Shown,  MainOnly) \
    E(ctx, Item,            FileSaveAsDefault,           FileMenu,                    "Save As &Default",      "",                 Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledMenu4,               FileMenu,                    "-",                     "",                 Manual, Shown,  Both)     \
    E(ctx, Item,            FileOpenSettingsLocation,    FileMenu,                    "S&how File Location",   "",                 Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator7,          FileMenu,                    "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            FilePrint,                   FileMenu,                    "&Print...",             "Ctrl+P",           Manual, Shown,  BothAuto) \
    E(ctx, Item,            FilePageSetup,               FileMenu,                    "Page Set&up...",        "Ctrl+Shift+P",     Manual, Shown,  Both)     \
    E(ctx, Separator,       UntitledSeparator6,          FileMenu,                    "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, PreferencesItem, FilePreferences,             FileMenu,                    "Pr&eferences...",       "Ctrl+,",           Auto,   Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator1,          FileMenu,                    "-",                     "",                 Auto,   Shown,  Both)     \
    E(ctx, QuitItem,        FileQuit,                    FileMenu,                    "E&xit",                 "",                 Auto,   Shown,  Both)     \
                                                                                                                                                                \
    E(ctx, Menu,            SessionMenu,                 Root,                        "&Session",              "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            SessionOpenSession,          SessionMenu,                 "&Open Session...",      "Ctrl+Alt+O",       Auto,   Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator12,         SessionMenu,                 "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            SessionSaveSession,          SessionMenu,                 "&Save Session",         "Ctrl+Alt+S",       Manual, Shown,  MainOnly) \
    E(ctx, Item,            SessionSaveSessionAs,        SessionMenu,                 "Save Session &As...",   "Ctrl+Alt+Shift+S", Auto,   Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator13,         SessionMenu,                 "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            SessionShowSessionLocation,  SessionMenu,                 "S&how Session Location", "",                Manual, Shown,  MainOnly) \
                                                                                                                                                                \
    E(ctx, Menu,            EditMenu,                    Root,                        "&Edit",                 "",                 Manual, Shown,  Both)     \
    E(ctx, Item,            EditUndo,                    EditMenu,                    "&Undo",                 "Ctrl+Z",           Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledMenu2,               EditMenu,                    "-",                     "",                 Manual, Shown,  MainOnly) \
    E(ctx, Item,            EditCut,                     EditMenu,                    "Cu&t",                  "Ctrl+X",           Manual, Shown,  MainOnly) \
    E(ctx, Item,            EditCopy,                    EditMenu,                    "&Copy",                 "Ctrl+C",           Manual, Shown,  Both)     \
    E(ctx, Item,            EditPaste,                   EditMenu,                    "&Paste",                "Ctrl+V",           Auto,   Shown,  MainOnly) \
    E(ctx, Item,            EditClear,                   EditMenu,                    "&Delete",               "",                 Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledMenu1,               EditMenu,                    "-",                     "",                 Manual, Shown,  Both)     \
    E(ctx, Item,            EditSelectAll,               EditMenu,                    "Select &All",           "Ctrl+A",           Auto,   Shown,  Both)     \
    E(ctx, Separator,       UntitledSeparator9,          EditMenu,                    "-",                     "",                 Auto,   Shown,  Both)     \
    E(ctx, SubMenu,         EditFind,                    EditMenu,                    "Find",                  "",                 Manual, Shown,  Both)     \
    E(ctx, Item,            FindFind,                    EditFind,                    "Find...",               "Ctrl+F",           Manual, Shown,  Both)     \
    E(ctx, Item,            FindFindNext,                EditFind,                    "Find Next",             "Ctrl+G",           Manual, Shown,  Both)     \
                                                                                                                                                                \
    E(ctx, Menu,            ConnectionMenu,              Root,                        "&Connection",           "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ConnectionConnect,           ConnectionMenu,              "&Connect",              "Ctrl+K",           Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator5,          ConnectionMenu,              "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ConnectionOptions,           ConnectionMenu,              "&Options...",           "Ctrl+I",           Manual, Shown,  MainOnly) \
    E(ctx, IndexedSeparator, UntitledSeparator,          ConnectionMenu,              "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ConnectionResetPort,         ConnectionMenu,              "&Reset Port",           "",                 Manual, Shown,  MainOnly) \
    E(ctx, Item,            ConnectionSendBreak,         ConnectionMenu,              "Send Serial &Break",    "Ctrl+B",           Manual, Shown,  MainOnly) \
    E(ctx, Item,            ConnectionFlushSerialPort,   ConnectionMenu,              "&Flush Serial Port",    "Ctrl+Shift+F",     Manual, Shown,  MainOnly) \
    E(ctx, Separator,       sepToggleLineStates,         ConnectionMenu,              "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ConnectionToggleRTS,         ConnectionMenu,              "Toggle RTS",            "Ctrl+Alt+Shift+R", Manual, Shown,  MainOnly) \
    E(ctx, Item,            ConnectionToggleDTR,         ConnectionMenu,              "Toggle DTR",            "Ctrl+Alt+Shift+D", Manual, Shown,  MainOnly) \
    E(ctx, Item,            ConnectionToggleBreak,       ConnectionMenu,              "Toggle Break State",    "Ctrl+Alt+Shift+B", Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator8,          ConnectionMenu,              "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ConnectionSendString,        ConnectionMenu,              "Send &String...",       "Ctrl+T",           Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator15,         ConnectionMenu,              "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ConnectionSendFiles,         ConnectionMenu,              "Send File(s)...",       "Ctrl+Shift+T",     Manual, Shown,  MainOnly) \
    E(ctx, Item,            ConnectionSendAgain,         ConnectionMenu,              "Send Again",            "Ctrl+Alt+Shift+T", Manual, Shown,  MainOnly) \
    E(ctx, Item,            ConnectionReceiveFiles,      ConnectionMenu,              "Receive File(s)...",    "Ctrl+Shift+R",     Manual, Shown,  MainOnly) \
    E(ctx, Item,            ConnectionReceiveAgain,      ConnectionMenu,              "Receive Again",         "Ctrl+Alt+Shift+R", Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator14,         ConnectionMenu,              "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, SubMenu,         ConnectionCapturetoTextfile, ConnectionMenu,              "File C&apture",         "",                 Manual, Shown,  MainOnly) \
    E(ctx, Item,            CapturetoTextfileStart,      ConnectionCapturetoTextfile, "&Start...",             "Ctrl+R",           Manual, Shown,  MainOnly) \
    E(ctx, Item,            CapturetoTextFileAppend,     ConnectionCapturetoTextfile, "Append...",             "",                 Manual, Shown,  MainOnly) \
    E(ctx, Item,            CapturetoTextfilePause,      ConnectionCapturetoTextfile, "&Pause",                "Ctrl+Alt+R",       Manual, Shown,  MainOnly) \
    E(ctx, Item,            CapturetoTextfileStop,       ConnectionCapturetoTextfile, "S&top",                 "Ctrl+R",           Manual, Shown,  MainOnly) \
                                                                                                                                                                \
    E(ctx, Menu,            MacrosMenu,                  Root,                        "&Macros",               "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            MacrosManageMacros,          MacrosMenu,                  "Manage Macros...",      "",                 Manual, Shown,  MainOnly) \
    E(ctx, Separator,       MacroSeparator,              MacrosMenu,                  "-",                     "",                 Auto,   Shown,  MainOnly) \
                                                                                                                                                                \
    E(ctx, Menu,            ViewMenu,                    Root,                        "&View",                 "",                 Auto,   Shown,  MainOnly) \
    E(ctx, CheckItem,       ViewPlainText,               ViewMenu,                    "&Plain Text",           "",                 Manual, Shown,  MainOnly) \
    E(ctx, CheckItem,       ViewHex,                     ViewMenu,                    "&Hex",                  "",                 Manual, Shown,  MainOnly) \
    E(ctx, CheckItem,       ViewChart,                   ViewMenu,                    "&Chart",                "",                 Manual, Shown,  MainOnly) \
    E(ctx, Separator,       sepView,                     ViewMenu,                    "-",                     "",                 Auto,   Hidden, MainOnly) \
    E(ctx, CheckItem,       ViewWrapText,                ViewMenu,                    "&Wrap Text",            "Ctrl+Shift+W",     Manual, Shown,  MainOnly) \
    E(ctx, SubMenu,         ViewZoomChart,               ViewMenu,                    "Zoom Chart",            "",                 Manual, Hidden, MainOnly) \
    E(ctx, Item,            ZoomChartZoominX,            ViewZoomChart,               "Zoom in X",             "Ctrl+=",           Manual, Shown,  MainOnly) \
    E(ctx, Item,            ZoomChartZoomoutX,           ViewZoomChart,               "Zoom out X",            "Ctrl+-",           Manual, Shown,  MainOnly) \
    E(ctx, Item,            ZoomChartZoominY,            ViewZoomChart,               "Zoom in Y",             "Ctrl+Shift+=",     Manual, Shown,  MainOnly) \
    E(ctx, Item,            ZoomChartZoomoutY,           ViewZoomChart,               "Zoom out Y",            "Ctrl+Shift+-",     Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator10,         ViewZoomChart,               "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ZoomChartZoomAll,            ViewZoomChart,               "Zoom to fit",           "Ctrl+Alt+-",       Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator11,         ViewMenu,                    "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, CheckItem,       ViewScroll,                  ViewMenu,                    "Pause &Display",        "Ctrl+Shift+A",     Manual, Shown,  MainOnly) \
    E(ctx, CheckItem,       ViewTimeStamps,              ViewMenu,                    "Add &Timestamps",       "Ctrl+Alt+T",       Manual, Shown,  MainOnly) \
    E(ctx, Separator,       UntitledSeparator4,          ViewMenu,                    "-",                     "",                 Auto,   Shown,  MainOnly) \
    E(ctx, Item,            ViewRXBuffer,                ViewMenu,                    "Rcv Buffer: 0% full",   "",                 Manual, Shown,  MainOnly) \
    E(ctx, Item,            EditClearData,               ViewMenu,                    "C&lear Data",           "Ctrl+Shift+DEL",   Manual, Shown,  MainOnly) \
                                                                                                                                                                \
    E(ctx, Menu,            RemoteMenu,                  Root,                        "&Remote",               "",                 Auto,   Hidden, MainOnly) \
    E(ctx, Item,            RemoteStatus,                RemoteMenu,                  "Disconnected",          "",                 Manual, Shown,  MainOnly) \
    E(ctx, Item,            RemoteDisconnect,            RemoteMenu,                  "Disconnect",            "",                 Manual, Shown,  MainOnly) \
                                                                                                                                                                \
    E(ctx, Menu,            WindowMenu,                  Root,                        "&Window",               "",                 Manual, Shown,  Both)     \
    E(ctx, WindowItem,      wNon,                        WindowMenu,                  "No open windows",       "",                 Manual, Shown,  Both)     \
                                                                                                                                                                \
    E(ctx, Menu,            HelpMenu,                    Root,                        "&Help",                 "",                 Auto,   Shown,  Both)     \
    E(ctx, Item,            HelpHelp,                    HelpMenu,                    "&Help...",              "",                 Auto,   Shown,  Both)     \
    E(ctx, Separator,       UntitledSeparator2,          HelpMenu,                    "-",                     "",                 Auto,   Shown,  Both)     \
    E(ctx, Item,            HelpCheckforUpdate,          HelpMenu,                    "&Check for Update...",  "",                 Auto,   Shown,  Both)     \
    E(ctx, Item,            HelpDonate,                  HelpMenu,                    "&Donate...",            "",                 Auto,   Shown,  Both)     \
    E(ctx, Item,            HelpVisitWebsite,            HelpMenu,                    "&Visit Website...",     "",                 Auto,   Shown,  Both)     \
    E(ctx, Separator,       UntitledSeparator3,          HelpMenu,                    "-",                     "",                 Auto,   Shown,  Both)     \
    E(ctx, AboutItem,       AppleAbout,                  HelpMenu,                    "&About Quillmar...",    "",                 Auto,   Shown,  Both)
// clang-format on

#define QM_MAIN_MENU_NAME_OF(X, kind, name, ...) QM_MAIN_MENU_NAME_OF_##kind(X, name)
// One macro per kind, chosen by pasting the row's kind onto the common prefix. The FileMenu row
// becomes QM_MAIN_MENU_NAME_OF(X, Menu, FileMenu, ...), then QM_MAIN_MENU_NAME_OF_Menu(X,
// FileMenu), then X(FileMenu); the six columns after the name fall into the "..." and are dropped.
// A kind newly used in the table needs a macro here as well as an enumerator in
// MainMenuEntry::Kind, or the pasted name stays in the output unexpanded. Hidden plays no part:
// RemoteMenu starts hidden and still yields its name.
#define QM_MAIN_MENU_NAME_OF_Menu(X, name) X(name)
// Sub-menus need their own macro because pasting matches the exact kind; nothing here groups them
// with Menu as MainMenuEntry::isMenu() does. A name such as FileOpenRecent or EditFind stands for
// the sub-menu's menuAction(), which buildMenuRows gives the same object name as the QMenu, so a
// search for a QAction finds it. The two kinds part at the first enabling: FileMenu is Manual yet
// starts enabled as a menu of the bar, while the Manual sub-menu FileOpenRecent starts disabled
// until something enables it.
#define QM_MAIN_MENU_NAME_OF_SubMenu(X, name) X(name)
// The name goes through exactly as the row spells it, case included: CapturetoTextFileAppend has a
// capital F where CapturetoTextfileStart has a small one, and code that looks the item up must
// follow. The prefix of a name does not decide where the item sits: EditClearData is in ViewMenu
// because its parent column says so. Renaming a row therefore renames what X generates and the
// object name used for lookups, so string uses such as setMainMenuItemText and
// ApplicationMenu::handle have to change along with it.
#define QM_MAIN_MENU_NAME_OF_Item(X, name) X(name)
// The check mark makes no difference to the name: the ViewHex row gives X(ViewHex), just as an
// Item row would. Changing a row between Item and CheckItem thus keeps the generated name and
// alters what buildMenuRows does, which makes the action checkable for CheckItem alone. The mark
// itself is not a column of the table; a row says that an item can carry one, not whether it is
// set when the bar is built, and a freshly made QAction starts unchecked.
#define QM_MAIN_MENU_NAME_OF_CheckItem(X, name) X(name)
// Separators yield names too, so code can reach one like an item, for instance sepView, which is
// built hidden. They share the caption "-", so the name is what tells them apart and has to be
// unique in the table: a repeated name would run X twice with the same argument and make the
// lookup by name ambiguous. The kind column decides, not the name: UntitledMenu1, UntitledMenu2
// and UntitledMenu4 are separators as well and come through this macro.
#define QM_MAIN_MENU_NAME_OF_Separator(X, name) X(name)
// AppleAbout reaches X like an ordinary item. Its separate kind matters in buildMenuRows, which
// gives the action QAction::AboutRole, with which Qt can move the item to the application menu on
// macOS. The name is independent of that role, so lookups go on using "AppleAbout". The same name
// stands in QM_GLOBAL_MENU_ITEMS, whose accessor takes the item from the application's bar; a
// rename of the row has to be made in that list too, since it is written by hand and not generated
// from this table.
#define QM_MAIN_MENU_NAME_OF_AboutItem(X, name) X(name)
// FilePreferences is the row of this kind, and it gives X(FilePreferences). Its shortcut "Ctrl+,"
// shows why the columns may hold commas: the preprocessor does not split arguments inside a string
// literal, so the row still has nine arguments and the name stays in third place. A comma outside
// quotes would shift the later columns. As with the about item, the kind serves buildMenuRows,
// which sets QAction::PreferencesRole, and has no effect on the name that is generated.
#define QM_MAIN_MENU_NAME_OF_PreferencesItem(X, name) X(name)
// FileQuit gives X(FileQuit), so the item has a name of its own although its action is already
// wired: buildMenuRows connects this kind to ApplicationMenu::quit() when it makes the action. A
// second connection made through the name would run in addition to that one, not in its place. The
// row is marked Both, so the help window's bar gets a quit item with the same name and the same
// connection, and a lookup has to start from the bar that is meant.
#define QM_MAIN_MENU_NAME_OF_QuitItem(X, name) X(name)
// Expands to nothing, so the UntitledSeparator row adds no X(...) to the list. The empty macro is
// still needed: without it the pasted name QM_MAIN_MENU_NAME_OF_IndexedSeparator(X,
// UntitledSeparator) would be left standing in the generated code. X would be given a bare name
// with no place for the index, which is 1 for this kind and which buildMenuRows stores as the
// property "index". Names such as UntitledSeparator0 are different tokens of kind Separator and
// are not affected.
#define QM_MAIN_MENU_NAME_OF_IndexedSeparator(X, name)
// Empty as well, so wNon yields no X(...). buildMenuRows makes this one item as a WinMenuItem
// where other items are plain QActions, and an X that declares a function returning QAction* would
// give the wrong type for it. Such a declaration could not stand beside one with the same name and
// parameters that returns the item class either, because C++ does not overload on the return type
// alone. The row itself is still in the table and is built into both kinds of bar.
#define QM_MAIN_MENU_NAME_OF_WindowItem(X, name)
// Runs the table with QM_MAIN_MENU_NAME_OF as E and hands X along in the ctx column, which is how
// X reaches the macros above. X must be a macro taking one argument. The Remote menu, for example,
// becomes X(RemoteMenu) X(RemoteStatus) X(RemoteDisconnect), in table order with nothing in
// between, so X has to bring its own semicolon or comma. X cannot use QM_MAIN_MENU_TABLE inside
// its own expansion, as the preprocessor does not expand a macro again within itself.
#define QM_MAIN_MENU_ITEM_NAMES(X) QM_MAIN_MENU_TABLE(QM_MAIN_MENU_NAME_OF, X)
