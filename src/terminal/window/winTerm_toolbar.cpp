// The terminal window's toolbar: its catalogue of buttons (one table: name, label, style,
// picture, state at creation and click command), the drop-down menus and their commands,
// the layout from ToolbarConfig, and the updates that keep every catalogue button in step
// with the window's state, on the bar or not.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/BetterMenuItem.h"
#include "controls/BetterToolBar.h"
#include "controls/BetterToolBarModule.h"
#include "controls/BetterToolbarButton.h"
#include "controls/Resources.h"
#include "menus/ApplicationMenu.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"

#include <QMenu>

namespace {

using ToolbarClick = void (*)(winTerm&, BetterToolbarButton&, bool again);

// One catalogue entry. The name is the key by which toolButton and toolbarRowOf find a button, so
// it must be unique and match the names used in the Update methods. Label and enabled are only
// starting values: the Update methods change them as the window's state changes.
struct ToolbarButtonRow {
    const char* name;
    const char* label;
    int style;  // 0 push button, 3 with a drop-down menu
    PicturePtr (*picture)();
    bool enabled;  // at creation
    ToolbarClick click;  // null: acts only through its menu
};

// The setting is stored in every viewer mode, but only mode 0 is switched and refreshed at once.
// It is written first so that both calls already work with the new value.
void setWrapFromToolbar(winTerm& w, bool wrap)
{
    w.settings().WrapPlainText = wrap;
    if (w.settings().ViewerMode == 0) {
        w.SwitchViewerMode(0);
        w.DoRefresh();
    }
}

// clang-format off
const ToolbarButtonRow kToolbarButtons[] = {
    {"New", "New", 0, Resources::_x_icon_new, true, [](winTerm&, BetterToolbarButton&, bool) { ApplicationMenu::handle(QStringLiteral("FileNewTerm")); }},
    {"Open", "Open", 0, Resources::_x_icon_open, true, [](winTerm&, BetterToolbarButton&, bool) { ApplicationMenu::handle(QStringLiteral("FileOpen")); }},
    {"Save", "Save", 0, Resources::_x_icon_save, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoSave(); }},
    {"Print", "Print", 0, Resources::_x_icon_print, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoPrint(true); }},
    {"ConnectionToggle", "Connect", 0, Resources::_x_icon_connect, true, [](winTerm& w, BetterToolbarButton&, bool) { if (w.PortOpen) w.DoDisconnect(); else w.DoConnect(); }},
    {"Connect", "Connect", 0, Resources::_x_icon_connect, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoConnect(); }},
    {"Disconnect", "Disconnect", 0, Resources::_x_icon_disconnect, false, [](winTerm& w, BetterToolbarButton&, bool) { w.DoDisconnect(); }},
    {"PortMenu", "Port Actions", 3, Resources::_x_icon_port_commands, true, nullptr},
    {"Reset", "Reset Port", 0, Resources::_x_icon_port_reset, false, [](winTerm& w, BetterToolbarButton&, bool) { w.DoReset(); }},
    {"Break", "Send Break", 0, Resources::_x_icon_port_break, false, [](winTerm& w, BetterToolbarButton&, bool) { w.SendBreak(0); }},
    {"Flush", "Flush Port", 0, Resources::_x_icon_port_flush, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoFlush(); }},
    {"Options", "Options", 0, Resources::_x_icon_options, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoOptions(false); }},
    {"SendString", "Send String", 0, Resources::_x_icon_send_line, true, [](winTerm& w, BetterToolbarButton&, bool) { w.OpenSendString(); }},
    {"SendFiles", "Send Files", 0, Resources::_x_icon_send_file, false, [](winTerm& w, BetterToolbarButton&, bool again) { w.DoSendFiles(again); }},
    {"ReceiveFiles", "Receive Files", 0, Resources::_x_icon_receive_file, false, [](winTerm& w, BetterToolbarButton&, bool again) { w.DoReceiveFiles(again); }},
    {"CaptureMenu", "Capture", 3, Resources::_x_icon_file_capture, true, nullptr},
    {"CaptureStart", "Start Capture", 0, Resources::_x_icon_record_start, true, [](winTerm& w, BetterToolbarButton& b, bool) { if (b.Label == QLatin1String("Start Capture")) w.DoStartCapture(); else w.ResumeCapture(); }},
    {"CapturePause", "Pause Capture", 0, Resources::_x_icon_record_pause, false, [](winTerm& w, BetterToolbarButton&, bool) { w.PauseCapture(); }},
    {"CaptureStop", "Stop Capture", 0, Resources::_x_icon_record_stop, false, [](winTerm& w, BetterToolbarButton&, bool) { w.StopCapture(); }},
    {"ViewMenu", "View", 3, Resources::_x_icon_views, true, nullptr},
    {"ViewToggle", "View Hex", 0, Resources::_x_icon_hex, true, [](winTerm& w, BetterToolbarButton&, bool) { w.SwitchViewerMode((w.settings().ViewerMode + 1) % 3); }},
    {"ViewPlain", "View Plain", 0, Resources::_x_icon_ascii, false, [](winTerm& w, BetterToolbarButton&, bool) { w.SwitchViewerMode(0); }},
    {"ViewHex", "View Hex", 0, Resources::_x_icon_hex, true, [](winTerm& w, BetterToolbarButton&, bool) { w.SwitchViewerMode(1); }},
    {"ViewChart", "View Chart", 0, Resources::_x_icon_chart, true, [](winTerm& w, BetterToolbarButton&, bool) { w.SwitchViewerMode(2); }},
    {"WrapToggle", "Disable Wrap", 0, Resources::_x_icon_wrap_off, true, [](winTerm& w, BetterToolbarButton&, bool) { setWrapFromToolbar(w, !w.settings().WrapPlainText); }},
    {"WrapTextOn", "Enable Wrap", 0, Resources::_x_icon_wrap_on, false, [](winTerm& w, BetterToolbarButton&, bool) { setWrapFromToolbar(w, true); }},
    {"WrapTextOff", "Disable Wrap", 0, Resources::_x_icon_wrap_off, true, [](winTerm& w, BetterToolbarButton&, bool) { setWrapFromToolbar(w, false); }},
    {"PauseToggle", "Pause", 0, Resources::_x_icon_display_pause, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoPauseDisplay(!w.PauseDisplay()); }},
    {"PauseOn", "Pause", 0, Resources::_x_icon_display_pause, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoPauseDisplay(true); }},
    {"PauseOff", "Unpause", 0, Resources::_x_icon_display_resume, false, [](winTerm& w, BetterToolbarButton&, bool) { w.DoPauseDisplay(false); }},
    {"TimestampsToggle", "Enable TS", 0, Resources::_x_icon_timestamps_on, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoTimestamps(!w.settings().RXDataTimeStamp); }},
    {"TimestampsOn", "Enable TS", 0, Resources::_x_icon_timestamps_on, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DoTimestamps(true); }},
    {"TimestampsOff", "Disable TS", 0, Resources::_x_icon_timestamps_off, false, [](winTerm& w, BetterToolbarButton&, bool) { w.DoTimestamps(false); }},
    {"Clear", "Clear Data", 0, Resources::_x_icon_clear_data, true, [](winTerm& w, BetterToolbarButton&, bool) { w.DisplayON = true; w.DoClear(); }},
    {"MacrosMenu", "Macros", 3, Resources::_x_icon_macros, true, [](winTerm& w, BetterToolbarButton&, bool) { w.UpdateMacroButton(); }},
    {"Help", "Help", 0, Resources::_x_icon_help, true, [](winTerm&, BetterToolbarButton&, bool) { if (AppServices* app = AppServices::current()) app->DoHelp(QString()); }},
};

// One drop-down entry. Button and text together are the key by which a chosen entry finds its
// command, and the order of the rows sets the positions that UpdateConnButtons and
// UpdateCaptureButtons address by number. A new row in the middle of a menu therefore needs those
// numbers adjusted.
struct ToolbarMenuRow {
    const char* button;
    const char* text;
    bool enabled;  // at creation
    void (*choose)(winTerm&);  // null: a separator line or an entry with its own action
};

// "View Raster" is added only when Shift is held while the catalogue is built.
const ToolbarMenuRow kToolbarMenus[] = {
    {"PortMenu", "Reset Port", false, [](winTerm& w) { w.DoReset(); }},
    {"PortMenu", "Send Break", false, [](winTerm& w) { w.SendBreak(0); }},
    {"PortMenu", "Flush Port", true, [](winTerm& w) { w.DoFlush(); }},
    {"CaptureMenu", "Start...", true, [](winTerm& w) { w.DoStartCapture(); }},
    {"CaptureMenu", "PauseOn", false, [](winTerm& w) { w.PauseCapture(); }},
    {"CaptureMenu", "Resume", false, [](winTerm& w) { w.ResumeCapture(); }},  // the first entry's other text
    {"CaptureMenu", "Stop", false, [](winTerm& w) { w.StopCapture(); }},
    {"ViewMenu", "View Plain", true, [](winTerm& w) { w.SwitchViewerMode(0); }},
    {"ViewMenu", "View Hex", true, [](winTerm& w) { w.SwitchViewerMode(1); }},
    {"ViewMenu", "View Chart", true, [](winTerm& w) { w.SwitchViewerMode(2); }},
    {"ViewMenu", "View Raster", true, [](winTerm& w) { w.SwitchViewerMode(3); }},
    {"MacrosMenu", "Manage Macros...", true, [](winTerm& w) { w.OpenMacroManager(); }},
    {"MacrosMenu", "-", true, nullptr},
};
// clang-format on

bool toolbarMenuEntryIsBuilt(const ToolbarMenuRow& row, bool shiftHeld)
{
    // The row exists only for the lookup in mWinTermToolBar_DropDownMenuAction, once
    // UpdateCaptureButtons has renamed the first capture entry to "Resume". Built as an entry of
    // its own it would push "Stop" from position 2 to 3, and the update would then enable or
    // disable the wrong entry.
    if (qstrcmp(row.text, "Resume") == 0)
        return false;
    if (qstrcmp(row.text, "View Raster") == 0)
        return shiftHeld;
    return true;
}

// Compares without regard to case and gives null for a name outside the catalogue, which the
// caller has to check.
const ToolbarButtonRow* toolbarRowOf(const QString& name)
{
    for (const ToolbarButtonRow& row : kToolbarButtons)
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

PicturePtr toolbarIconOf(BetterToolbarButton* b)
{
    return b->appearanceIcon();
}

// Finds an entry by its position among the actions built, counted from 0 with separators included.
// A missing button, a button without a menu and a position past the end all give null, since
// QList::value returns a default value instead of failing, so callers need just one check.
QAction* toolbarMenuEntry(BetterToolbarButton* b, int index)
{
    QMenu* menu = b ? b->menu<QMenu*>() : nullptr;
    return menu ? menu->actions().value(index) : nullptr;
}

}  // namespace

// The names come in catalogue order and do not include the entries of the drop-down menus.
QStringList winTerm::toolbarButtonNames()
{
    QStringList names;
    for (const ToolbarButtonRow& row : kToolbarButtons)
        names << QLatin1String(row.name);
    return names;
}

// Searches the window's own list, not the contents of the bar, so a button that the layout leaves
// out is found too. The list is empty until InitializeToolButtons has run.
BetterToolbarButton* winTerm::toolButton(const QString& name) const
{
    return BetterToolBarModule::GetToolButton(name, ToolBarButtons);
}

// Builds every catalogue button and its menu. It appends to ToolBarButtons without clearing it, so
// it must run once per window, and before InitializeToolbar, which hands that list to the bar. The
// menus are children of the window and are deleted with it.
void winTerm::InitializeToolButtons()
{
    for (const ToolbarButtonRow& row : kToolbarButtons) {
        auto* b = new BetterToolbarButton(QLatin1String(row.name), this);
        b->setButtonStyle(row.style);
        b->Label = QLatin1String(row.label);
        if (!row.enabled)
            b->setEnabled(false);
        // The light and dark icons come from the program's shared set when first shown.
        b->setGlyph(row.picture());
        if (row.style == 3) {
            auto* menu = new QMenu(this);
            // The rows of all menus share one table, so each menu picks out those that carry its
            // button's name and keeps their order.
            for (const ToolbarMenuRow& entry : kToolbarMenus) {
                if (b->Name() != QLatin1String(entry.button))
                    continue;
                // Shift is read from the keyboard at the moment the View menu is built.
                if (!toolbarMenuEntryIsBuilt(entry, seams().keyboard().shift()))
                    continue;
                // The menu is the entry's parent and so owns it; addAction by itself would not
                // take ownership.
                auto* item = new BetterMenuItem(QLatin1String(entry.text), menu);
                item->setSeparator(qstrcmp(entry.text, "-") == 0);
                item->setEnabled(entry.enabled);
                menu->addAction(item);
            }
            b->setMenu(menu);
        }
        ToolBarButtons.append(b);
    }
}

// Runs the click command of the row with the button's name. The Shift state is passed as "again",
// which only the SendFiles and ReceiveFiles rows use. An item that is not a catalogue button, or a
// row without a command such as PortMenu, is ignored.
void winTerm::mWinTermToolBar_Action(BetterToolBar*, QAction* item)
{
    auto* button = qobject_cast<BetterToolbarButton*>(item);
    const ToolbarButtonRow* row = button ? toolbarRowOf(button->Name()) : nullptr;
    if (row && row->click)
        row->click(*this, *button, seams().keyboard().shift());
}

// Finds the command by the text the entry shows at the moment of the choice. The same first entry
// of CaptureMenu thus starts a capture while it reads "Start..." and resumes one while it reads
// "Resume". An entry that matches no row with a command does nothing here.
void winTerm::mWinTermToolBar_DropDownMenuAction(BetterToolBar*, QAction* item, QAction* menuItem)
{
    auto* button = qobject_cast<BetterToolbarButton*>(item);
    if (!button || !menuItem)
        return;
    for (const ToolbarMenuRow& row : kToolbarMenus) {
        if (row.choose && button->Name().compare(QLatin1String(row.button), Qt::CaseInsensitive) == 0
            && menuItem->text().compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0) {
            row.choose(*this);
            // The search must end here because the command can change the entry. Once "Start..."
            // has opened a capture, an update may rename it to "Resume"; a continued loop would
            // then match that later row as well and run a second command.
            return;
        }
    }
}

bool winTerm::ShowToolbar() const
{
    return settings().ShowToolbar;
}

// Changes the stored setting and the visible bar together, so the getter above agrees with what
// this call last applied.
void winTerm::ShowToolbar(bool show)
{
    settings().ShowToolbar = show;
    mWinTermToolBar()->setVisible(show);
}

// Lays out the bar from the catalogue and then brings the buttons up to date. The updates come
// last because the table's starting values describe one state only: with a port already open,
// "Disconnect" would stay disabled without UpdateConnButtons. That call also covers the macros
// menu.
void winTerm::InitializeToolbar()
{
    mWinTermToolBar()->InitializeButtons(settings().ToolbarConfig, ToolBarButtons);
    mWinTermToolBar()->UpdateButtons(settings().ShowToolbarButtonLabels);
    UpdateConnButtons();
    UpdateCaptureButtons();
    UpdateViewButtons();
    UpdateTimeStampButtons();
    UpdatePauseButtons();
}

// Label holds the button's text even while captions are switched off; only the caption is emptied
// then. The difference matters because Label is also read as data: the CaptureStart command
// compares it, and updateToolButtonPair and UpdateViewButtons copy it to the toggle buttons.
void winTerm::setToolButtonLabel(BetterToolbarButton* b, const QString& label)
{
    b->Label = label;
    b->setCaption(settings().ShowToolbarButtonLabels ? label : QString());
}

// Keeps an on button, an off button and their toggle in step. The toggle shows the action a click
// would take, not the current state: with PortOpen true, "Connect" is disabled, "Disconnect" is
// enabled and the toggle reads "Disconnect". If usable is false all three are disabled, though
// label and icon still follow the state. If one of the three is missing, none is changed.
void winTerm::updateToolButtonPair(bool state, const char* on, const char* off, const char* toggle, bool usable)
{
    BetterToolbarButton* bOn = toolButton(QLatin1String(on));
    BetterToolbarButton* bOff = toolButton(QLatin1String(off));
    BetterToolbarButton* bToggle = toolButton(QLatin1String(toggle));
    if (!bOn || !bOff || !bToggle)
        return;
    bOn->setEnabled(usable && !state);
    bOff->setEnabled(usable && state);
    bToggle->setEnabled(usable);
    setToolButtonLabel(bToggle, state ? bOff->Label : bOn->Label);
    // Both icons are renewed before the toggle copies one of them; in the other order the toggle
    // would get the icon from before this update.
    bOff->setIcon(toolbarIconOf(bOff));
    bOn->setIcon(toolbarIconOf(bOn));
    bToggle->setIcon(state ? bOff->Icon() : bOn->Icon());
}

// Sets everything that depends on the connection. The shared pair update has to come first,
// because it enables "Connect" whenever the port is closed and would undo the exception for a
// pending connect.
void winTerm::UpdateConnButtons()
{
    updateToolButtonPair(PortOpen, "Connect", "Disconnect", "ConnectionToggle", true);
    // No second connect while one is under way.
    if (ConnectPending())
        if (BetterToolbarButton* b = toolButton(QStringLiteral("Connect")))
            b->setEnabled(false);
    // Reset and Break need an open serial port, so over TCP they stay disabled, while Flush and
    // the file transfers need just an open port. The connection pointer is tested before its type
    // is asked.
    const bool serialOpen = PortOpen && tPort() && tPort()->ConnectionType() == DataConnection::Serial;
    for (const char* name : {"Reset", "Break"})
        if (BetterToolbarButton* b = toolButton(QLatin1String(name)))
            b->setEnabled(serialOpen);
    for (const char* name : {"Flush", "SendFiles", "ReceiveFiles"})
        if (BetterToolbarButton* b = toolButton(QLatin1String(name)))
            b->setEnabled(PortOpen);
    BetterToolbarButton* portMenu = toolButton(QStringLiteral("PortMenu"));
    // Positions 0 and 1 are "Reset Port" and "Send Break", which follow the serial rule; position
    // 2 is "Flush Port", which follows the open port. They match the order of the PortMenu rows.
    for (int i = 0; i < 3; ++i)
        if (QAction* entry = toolbarMenuEntry(portMenu, i))
            entry->setEnabled(i < 2 ? serialOpen : PortOpen);
    UpdateMacroButton();
}

// Tells three states apart. With no stream only starting is possible; with a stream and
// CaptureEnabled set, pausing and stopping are; with a stream but CaptureEnabled off the capture
// is paused, and resuming and stopping are.
void winTerm::UpdateCaptureButtons()
{
    const bool open = bool(CaptureStream);
    const bool running = open && CaptureEnabled;
    if (BetterToolbarButton* b = toolButton(QStringLiteral("CaptureStart"))) {
        // The wording is more than display: the button's click command starts a new capture only
        // if Label is exactly "Start Capture" and resumes otherwise. Both places have to change
        // together.
        setToolButtonLabel(b, open ? QStringLiteral("Resume Capture") : QStringLiteral("Start Capture"));
        b->setEnabled(!running);
    }
    if (BetterToolbarButton* b = toolButton(QStringLiteral("CapturePause")))
        b->setEnabled(running);
    if (BetterToolbarButton* b = toolButton(QStringLiteral("CaptureStop")))
        b->setEnabled(open);
    BetterToolbarButton* menu = toolButton(QStringLiteral("CaptureMenu"));
    if (QAction* first = toolbarMenuEntry(menu, 0)) {
        // These texts must equal the ones in kToolbarMenus, by which the chosen entry finds its
        // command.
        first->setText(open ? QStringLiteral("Resume") : QStringLiteral("Start..."));
        first->setEnabled(!running);
    }
    if (QAction* pause = toolbarMenuEntry(menu, 1))
        pause->setEnabled(running);
    if (QAction* stop = toolbarMenuEntry(menu, 2))
        stop->setEnabled(open);
}

// Both tables are indexed by viewer mode, and next has to agree with the ViewToggle command, which
// goes to (mode + 1) % 3. Mode 2 gives 0, plain; mode 3, the raster view, gives 4 % 3 = 1, hex,
// just as next[3] says.
void winTerm::UpdateViewButtons()
{
    static const char* const current[] = {"ViewPlain", "ViewHex", "ViewChart", "ViewPlain"};
    static const char* const next[] = {"ViewHex", "ViewChart", "ViewPlain", "ViewHex"};
    // Keeps the index inside the four-element tables whatever the settings hold: a stored 7 is
    // read as 3 and a stored -1 as 0.
    const int mode = qBound(0, settings().ViewerMode, 3);
    BetterToolbarButton* nextButton = toolButton(QLatin1String(next[mode]));
    if (BetterToolbarButton* toggle = toolButton(QStringLiteral("ViewToggle")); toggle && nextButton) {
        // The toggle borrows label, help tag and icon from the button of the view it leads to, so
        // it has no texts of its own to maintain.
        setToolButtonLabel(toggle, nextButton->Label);
        toggle->setHelpTag(nextButton->HelpTag());
        toggle->setIcon(toolbarIconOf(nextButton));
    }
    for (const char* name : {"ViewPlain", "ViewHex", "ViewChart"})
        if (BetterToolbarButton* b = toolButton(QLatin1String(name)))
            b->setEnabled(qstrcmp(name, current[mode]) != 0);
    // Wrapping concerns viewer mode 0 only, so in the others all three wrap buttons are disabled
    // while the toggle's label still follows the setting.
    updateToolButtonPair(settings().WrapPlainText, "WrapTextOn", "WrapTextOff", "WrapToggle", settings().ViewerMode == 0);
}

void winTerm::UpdateTimeStampButtons()
{
    updateToolButtonPair(settings().RXDataTimeStamp, "TimestampsOn", "TimestampsOff", "TimestampsToggle", true);
}

void winTerm::UpdatePauseButtons()
{
    updateToolButtonPair(PauseDisplay(), "PauseOn", "PauseOff", "PauseToggle", true);
}

// Rebuilds the macros menu in place, and does nothing if the button or its menu does not exist
// yet.
void winTerm::UpdateMacroButton()
{
    BetterToolbarButton* b = toolButton(QStringLiteral("MacrosMenu"));
    QMenu* menu = b ? b->menu<QMenu*>() : nullptr;
    if (!menu)
        return;
    const AppPrefs* app = AppPrefs::current();
    // Shortcuts are left out in one case only: preferences exist, Pref_DisableShortCuts is set and
    // Pref_TxMacroUseFkeys is not. Function keys for macros thus override the general switch, and
    // without preferences the shortcuts are on.
    BuildMacrosMenu(menu, !app || app->Pref_TxMacroUseFkeys || !app->Pref_DisableShortCuts);
}
