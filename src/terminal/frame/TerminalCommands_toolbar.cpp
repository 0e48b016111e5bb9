// The toolbar side of TerminalCommands: the catalogue of buttons (one table: name, label,
// style, picture, state at creation and click command), the drop-down menus and their
// commands, the layout from ToolbarConfig, and the updates that keep every catalogue button
// in step with the window's state, on the bar or not.
#include "terminal/frame/TerminalCommands.h"

#include "controls/BetterMenuItem.h"
#include "controls/BetterToolBar.h"
#include "controls/BetterToolBarModule.h"
#include "controls/BetterToolbarButton.h"
#include "controls/Resources.h"
#include "menus/ApplicationMenu.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppServices.h"
#include "terminal/settings/FrameSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QMenu>

namespace {

using ToolbarClick = void (*)(CommandsHost&, BetterToolbarButton&, bool again);

// One catalogue button. The order of the rows is the order of creation and of toolbarButtonNames.
// The name is the key by which clicks find their row and the update methods find their button, so
// a renamed row needs the same change in those methods.
struct ToolbarButtonRow {
    const char* name;
    const char* label;
    int style;  // 0 push button, 3 with a drop-down menu
    // A function instead of a picture, so the picture is fetched when initializeToolButtons runs
    // and not while the static table is being set up.
    PicturePtr (*picture)();
    // Just a starting value; for the buttons they handle, the update methods replace it with the
    // window's real state as soon as initializeToolbar runs.
    bool enabled;  // at creation
    ToolbarClick click;  // null: acts only through its menu (or is the macro button)
};

// Stores the wrap setting in any view. In mode 0 it also switches to mode 0 again and refreshes,
// so the change reaches the view on show; in the other modes the stored value is all that changes.
void setWrapFromToolbar(CommandsHost& h, bool wrap)
{
    h.viewSettings().WrapPlainText = wrap;
    if (h.viewSettings().ViewerMode == 0) {
        h.switchViewerMode(0);
        h.refresh();
    }
}

// clang-format off
const ToolbarButtonRow kToolbarButtons[] = {
    {"New", "New", 0, Resources::_x_icon_new, true, [](CommandsHost&, BetterToolbarButton&, bool) { ApplicationMenu::handle(QStringLiteral("FileNewTerm")); }},
    {"Open", "Open", 0, Resources::_x_icon_open, true, [](CommandsHost&, BetterToolbarButton&, bool) { ApplicationMenu::handle(QStringLiteral("FileOpen")); }},
    {"Save", "Save", 0, Resources::_x_icon_save, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.save(); }},
    {"Print", "Print", 0, Resources::_x_icon_print, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.print(); }},
    {"ConnectionToggle", "Connect", 0, Resources::_x_icon_connect, true, [](CommandsHost& h, BetterToolbarButton&, bool) { if (h.toolbarState().portOpen) h.disconnectPort(); else h.connectPort(); }},
    {"Connect", "Connect", 0, Resources::_x_icon_connect, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.connectPort(); }},
    {"Disconnect", "Disconnect", 0, Resources::_x_icon_disconnect, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.disconnectPort(); }},
    {"PortMenu", "Port Actions", 3, Resources::_x_icon_port_commands, true, nullptr},
    {"Reset", "Reset Port", 0, Resources::_x_icon_port_reset, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.resetPort(); }},
    {"Break", "Send Break", 0, Resources::_x_icon_port_break, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.sendBreak(); }},
    {"Flush", "Flush Port", 0, Resources::_x_icon_port_flush, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.flushPort(); }},
    {"Options", "Options", 0, Resources::_x_icon_options, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.openOptions(); }},
    {"SendString", "Send String", 0, Resources::_x_icon_send_line, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.openSendString(); }},
    {"SendFiles", "Send Files", 0, Resources::_x_icon_send_file, false, [](CommandsHost& h, BetterToolbarButton&, bool again) { h.sendFiles(again); }},
    {"ReceiveFiles", "Receive Files", 0, Resources::_x_icon_receive_file, false, [](CommandsHost& h, BetterToolbarButton&, bool again) { h.receiveFiles(again); }},
    {"CaptureMenu", "Capture", 3, Resources::_x_icon_file_capture, true, nullptr},
    {"CaptureStart", "Start Capture", 0, Resources::_x_icon_record_start, true, [](CommandsHost& h, BetterToolbarButton& b, bool) { if (b.Label == QLatin1String("Start Capture")) h.startCapture(); else h.resumeCapture(); }},
    {"CapturePause", "Pause Capture", 0, Resources::_x_icon_record_pause, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.pauseCapture(); }},
    {"CaptureStop", "Stop Capture", 0, Resources::_x_icon_record_stop, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.stopCapture(); }},
    {"ViewMenu", "View", 3, Resources::_x_icon_views, true, nullptr},
    {"ViewToggle", "View Hex", 0, Resources::_x_icon_hex, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.switchViewerMode((h.viewSettings().ViewerMode + 1) % 3); }},
    {"ViewPlain", "View Plain", 0, Resources::_x_icon_ascii, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.switchViewerMode(0); }},
    {"ViewHex", "View Hex", 0, Resources::_x_icon_hex, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.switchViewerMode(1); }},
    {"ViewChart", "View Chart", 0, Resources::_x_icon_chart, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.switchViewerMode(2); }},
    {"WrapToggle", "Disable Wrap", 0, Resources::_x_icon_wrap_off, true, [](CommandsHost& h, BetterToolbarButton&, bool) { setWrapFromToolbar(h, !h.viewSettings().WrapPlainText); }},
    {"WrapTextOn", "Enable Wrap", 0, Resources::_x_icon_wrap_on, false, [](CommandsHost& h, BetterToolbarButton&, bool) { setWrapFromToolbar(h, true); }},
    {"WrapTextOff", "Disable Wrap", 0, Resources::_x_icon_wrap_off, true, [](CommandsHost& h, BetterToolbarButton&, bool) { setWrapFromToolbar(h, false); }},
    {"PauseToggle", "Pause", 0, Resources::_x_icon_display_pause, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.pauseDisplay(!h.toolbarState().displayPaused); }},
    {"PauseOn", "Pause", 0, Resources::_x_icon_display_pause, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.pauseDisplay(true); }},
    {"PauseOff", "Unpause", 0, Resources::_x_icon_display_resume, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.pauseDisplay(false); }},
    {"TimestampsToggle", "Enable TS", 0, Resources::_x_icon_timestamps_on, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.setTimeStamps(!h.receiveSettings().RXDataTimeStamp); }},
    {"TimestampsOn", "Enable TS", 0, Resources::_x_icon_timestamps_on, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.setTimeStamps(true); }},
    {"TimestampsOff", "Disable TS", 0, Resources::_x_icon_timestamps_off, false, [](CommandsHost& h, BetterToolbarButton&, bool) { h.setTimeStamps(false); }},
    {"Clear", "Clear Data", 0, Resources::_x_icon_clear_data, true, [](CommandsHost& h, BetterToolbarButton&, bool) { h.clearData(); }},
    {"MacrosMenu", "Macros", 3, Resources::_x_icon_macros, true, nullptr},  // its click rebuilds its menu
    {"Help", "Help", 0, Resources::_x_icon_help, true, nullptr},  // opens the help
};

// One entry of a drop-down menu. Entries are appended in table order, and the update methods
// address them by position, so inserting, removing or moving a PortMenu or CaptureMenu row shifts
// the indexes used in updateConnButtons and updateCaptureButtons.
struct ToolbarMenuRow {
    const char* button;
    // Both the caption at creation and the key that toolbarMenuAction compares with the clicked
    // entry's current text.
    const char* text;
    bool enabled;  // at creation
    void (*choose)(CommandsHost&);  // null: a separator line or an entry with its own action
};

// "View Raster" is added only when Shift is held while the catalogue is built.
const ToolbarMenuRow kToolbarMenus[] = {
    {"PortMenu", "Reset Port", false, [](CommandsHost& h) { h.resetPort(); }},
    {"PortMenu", "Send Break", false, [](CommandsHost& h) { h.sendBreak(); }},
    {"PortMenu", "Flush Port", true, [](CommandsHost& h) { h.flushPort(); }},
    {"CaptureMenu", "Start...", true, [](CommandsHost& h) { h.startCapture(); }},
    {"CaptureMenu", "PauseOn", false, [](CommandsHost& h) { h.pauseCapture(); }},
    {"CaptureMenu", "Resume", false, [](CommandsHost& h) { h.resumeCapture(); }},  // the first entry's other text
    {"CaptureMenu", "Stop", false, [](CommandsHost& h) { h.stopCapture(); }},
    {"ViewMenu", "View Plain", true, [](CommandsHost& h) { h.switchViewerMode(0); }},
    {"ViewMenu", "View Hex", true, [](CommandsHost& h) { h.switchViewerMode(1); }},
    {"ViewMenu", "View Chart", true, [](CommandsHost& h) { h.switchViewerMode(2); }},
    {"ViewMenu", "View Raster", true, [](CommandsHost& h) { h.switchViewerMode(3); }},
    {"MacrosMenu", "Manage Macros...", true, [](CommandsHost& h) { h.openMacroManager(); }},
    {"MacrosMenu", "-", true, nullptr},
};
// clang-format on

bool toolbarMenuEntryIsBuilt(const ToolbarMenuRow& row, bool shiftHeld)
{
    // "Resume" gets no entry of its own: its row exists so that toolbarMenuAction finds a command
    // once updateCaptureButtons has renamed the first entry. Leaving it out also keeps "Stop" at
    // index 2, where that method expects it.
    if (qstrcmp(row.text, "Resume") == 0)
        return false;
    if (qstrcmp(row.text, "View Raster") == 0)
        return shiftHeld;
    return true;
}

// Gives null for a name outside the catalogue, which toolbarAction takes as a click that is not
// its own.
const ToolbarButtonRow* toolbarRowOf(const QString& name)
{
    for (const ToolbarButtonRow& row : kToolbarButtons)
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

// Null when the button is missing, has no menu or has fewer entries, because QList::value returns
// a default value for an index out of range. Callers test the result instead of checking the count
// first.
QAction* toolbarMenuEntry(BetterToolbarButton* b, int index)
{
    QMenu* menu = b ? b->menu<QMenu*>() : nullptr;
    return menu ? menu->actions().value(index) : nullptr;
}

}  // namespace

QStringList TerminalCommands::toolbarButtonNames()
{
    QStringList names;
    for (const ToolbarButtonRow& row : kToolbarButtons)
        names << QLatin1String(row.name);
    return names;
}

// Searches toolBarButtons alone, so initializeToolButtons must have filled that list before any
// update method can have an effect.
BetterToolbarButton* TerminalCommands::toolButton(const QString& name) const
{
    return BetterToolBarModule::GetToolButton(name, toolBarButtons);
}

// Creates the whole catalogue with the host's widget as parent, whether or not a button will be
// placed on the bar. It appends without clearing the list, so it is meant to run once, ahead of
// initializeToolbar; a second call would add a second set of buttons with the same names.
void TerminalCommands::initializeToolButtons()
{
    QWidget* parent = m_host->commandsWidget();
    for (const ToolbarButtonRow& row : kToolbarButtons) {
        auto* b = new BetterToolbarButton(QLatin1String(row.name), parent);
        b->setButtonStyle(row.style);
        b->Label = QLatin1String(row.label);
        if (!row.enabled)
            b->setEnabled(false);
        // The light and dark icons come from the program's shared set when first shown.
        b->setGlyph(row.picture());
        if (row.style == 3) {
            auto* menu = new QMenu(parent);
            for (const ToolbarMenuRow& entry : kToolbarMenus) {
                // The menu table is one flat list for all buttons; this picks out the rows of the
                // button being built.
                if (b->Name() != QLatin1String(entry.button))
                    continue;
                // Shift is read from the keyboard at the moment the View menu is built.
                if (!toolbarMenuEntryIsBuilt(entry, seams().keyboard().shift()))
                    continue;
                auto* item = new BetterMenuItem(QLatin1String(entry.text), menu);
                // The "-" row becomes a separator line. Having no command, it is also passed over
                // by toolbarMenuAction.
                item->setSeparator(qstrcmp(entry.text, "-") == 0);
                item->setEnabled(entry.enabled);
                menu->addAction(item);
            }
            b->setMenu(menu);
        }
        toolBarButtons.append(b);
    }
}

// Finds the row by the button's name and runs its click command. The buttons without one are
// handled by name: MacrosMenu refills its menu and Help asks the services, if there are any. For
// PortMenu, CaptureMenu and ViewMenu nothing happens here, as their commands come through
// toolbarMenuAction.
void TerminalCommands::toolbarAction(QAction* item)
{
    // qobject_cast gives null for a null item as well as for an action of another class, so both
    // end at the row test below.
    auto* button = qobject_cast<BetterToolbarButton*>(item);
    const ToolbarButtonRow* row = button ? toolbarRowOf(button->Name()) : nullptr;
    if (!row)
        return;
    // Shift is read at the moment of the click and passed to every command, but only SendFiles and
    // ReceiveFiles make use of it.
    if (row->click)
        row->click(*m_host, *button, seams().keyboard().shift());
    else if (qstrcmp(row->name, "MacrosMenu") == 0)
        updateMacroButton();
    else if (qstrcmp(row->name, "Help") == 0 && m_services)
        m_services->DoHelp(QString());
}

// Looks up the command by button name and the entry's present text, not by position. When a
// capture is open the first capture entry reads "Resume" and so reaches resumeCapture, while the
// same entry reading "Start..." reaches startCapture. An entry that matches no row, such as one
// the host has put into the macros menu, is ignored here.
void TerminalCommands::toolbarMenuAction(QAction* item, QAction* menuItem)
{
    auto* button = qobject_cast<BetterToolbarButton*>(item);
    if (!button || !menuItem)
        return;
    for (const ToolbarMenuRow& row : kToolbarMenus) {
        if (row.choose && button->Name().compare(QLatin1String(row.button), Qt::CaseInsensitive) == 0
            && menuItem->text().compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0) {
            row.choose(*m_host);
            return;
        }
    }
}

void TerminalCommands::showToolbar(bool show)
{
    // The setting is stored even when the window has no toolbar to show or hide.
    m_host->frameSettings().ShowToolbar = show;
    if (BetterToolBar* bar = m_host->commandsToolBar())
        bar->setVisible(show);
}

// Lays out the bar first and then refreshes the states. The refresh runs without a bar too, since
// the buttons exist independently of it. The macro button needs no call of its own because
// updateConnButtons ends by updating it.
void TerminalCommands::initializeToolbar()
{
    if (BetterToolBar* bar = m_host->commandsToolBar()) {
        bar->InitializeButtons(m_host->frameSettings().ToolbarConfig, toolBarButtons);
        bar->UpdateButtons(m_host->frameSettings().ShowToolbarButtonLabels);
    }
    updateConnButtons();
    updateCaptureButtons();
    updateViewButtons();
    updateTimeStampButtons();
    updatePauseButtons();
}

// Label keeps the text even when captions are switched off, and only the visible caption is
// emptied. Other code relies on this: updateToolButtonPair and updateViewButtons copy labels from
// button to button, and the CaptureStart click compares its Label to choose between start and
// resume.
void TerminalCommands::setToolButtonLabel(BetterToolbarButton* b, const QString& label)
{
    b->Label = label;
    b->setCaption(m_host->frameSettings().ShowToolbarButtonLabels ? label : QString());
}

// Brings an on button, an off button and their toggle into line with one state. The toggle
// presents the action that a click would perform: with the port open, Connect is disabled,
// Disconnect is enabled and the toggle reads "Disconnect". When usable is false all three are
// disabled, but the toggle's label and icon still follow the state.
void TerminalCommands::updateToolButtonPair(bool state, const char* on, const char* off, const char* toggle, bool usable)
{
    BetterToolbarButton* bOn = toolButton(QLatin1String(on));
    BetterToolbarButton* bOff = toolButton(QLatin1String(off));
    BetterToolbarButton* bToggle = toolButton(QLatin1String(toggle));
    // All three buttons are needed, since the toggle borrows from the other two; if one is
    // missing, nothing is changed.
    if (!bOn || !bOff || !bToggle)
        return;
    bOn->setEnabled(usable && !state);
    bOff->setEnabled(usable && state);
    bToggle->setEnabled(usable);
    setToolButtonLabel(bToggle, state ? bOff->Label : bOn->Label);
    // The icons of the pair are renewed before the toggle copies one of them. In the reverse order
    // the toggle would take over the previous icon.
    bOff->setIcon(bOff->appearanceIcon());
    bOn->setIcon(bOn->appearanceIcon());
    bToggle->setIcon(state ? bOff->Icon() : bOn->Icon());
}

// Applies the connection state to the connect buttons, the port commands, the file transfers and
// the port menu, then refreshes the macros menu.
void TerminalCommands::updateConnButtons()
{
    const ToolbarState s = m_host->toolbarState();
    updateToolButtonPair(s.portOpen, "Connect", "Disconnect", "ConnectionToggle", true);
    // No second connect while one is under way.
    if (s.connectPending)
        if (BetterToolbarButton* b = toolButton(QStringLiteral("Connect")))
            b->setEnabled(false);
    // Reset and Break need modem lines as well as an open port. Flush and the file transfers need
    // the open port alone.
    const bool serialOpen = s.portOpen && s.modemLines;
    for (const char* name : {"Reset", "Break"})
        if (BetterToolbarButton* b = toolButton(QLatin1String(name)))
            b->setEnabled(serialOpen);
    for (const char* name : {"Flush", "SendFiles", "ReceiveFiles"})
        if (BetterToolbarButton* b = toolButton(QLatin1String(name)))
            b->setEnabled(s.portOpen);
    BetterToolbarButton* portMenu = toolButton(QStringLiteral("PortMenu"));
    // Entries 0 and 1 are "Reset Port" and "Send Break", entry 2 is "Flush Port". With an open
    // port that has no modem lines, the first two are disabled and the third is enabled, the same
    // as the separate buttons.
    for (int i = 0; i < 3; ++i)
        if (QAction* entry = toolbarMenuEntry(portMenu, i))
            entry->setEnabled(i < 2 ? serialOpen : s.portOpen);
    updateMacroButton();
}

// Tells three situations apart by two flags. With no capture, only starting is possible; while one
// runs, pause and stop are; when one is open but paused, the start button reads "Resume Capture"
// and is enabled together with stop, while pause is disabled.
void TerminalCommands::updateCaptureButtons()
{
    const ToolbarState s = m_host->toolbarState();
    const bool open = s.captureOpen;
    const bool running = s.captureRunning;
    if (BetterToolbarButton* b = toolButton(QStringLiteral("CaptureStart"))) {
        // This text also decides what a click does: the CaptureStart command starts a capture only
        // while the label is exactly "Start Capture" and resumes otherwise.
        setToolButtonLabel(b, open ? QStringLiteral("Resume Capture") : QStringLiteral("Start Capture"));
        b->setEnabled(!running);
    }
    if (BetterToolbarButton* b = toolButton(QStringLiteral("CapturePause")))
        b->setEnabled(running);
    if (BetterToolbarButton* b = toolButton(QStringLiteral("CaptureStop")))
        b->setEnabled(open);
    BetterToolbarButton* menu = toolButton(QStringLiteral("CaptureMenu"));
    if (QAction* first = toolbarMenuEntry(menu, 0)) {
        // Both texts must stay equal to the texts of their rows in kToolbarMenus, or
        // toolbarMenuAction would find no command for the entry.
        first->setText(open ? QStringLiteral("Resume") : QStringLiteral("Start..."));
        first->setEnabled(!running);
    }
    if (QAction* pause = toolbarMenuEntry(menu, 1))
        pause->setEnabled(running);
    if (QAction* stop = toolbarMenuEntry(menu, 2))
        stop->setEnabled(open);
}

void TerminalCommands::updateViewButtons()
{
    // Indexed by viewer mode: the button that stands for the current view, which is disabled
    // below, and the one whose look the toggle takes on.
    static const char* const current[] = {"ViewPlain", "ViewHex", "ViewChart", "ViewPlain"};
    // Has to agree with the ViewToggle command, which goes to (mode + 1) % 3: mode 2 leads to 0,
    // ViewPlain, and mode 3 leads to 1, ViewHex.
    static const char* const next[] = {"ViewHex", "ViewChart", "ViewPlain", "ViewHex"};
    const ViewSettings& vs = m_host->viewSettings();
    // Keeps the index inside the two four-entry tables whatever the settings hold: a mode of 7 is
    // treated as 3, and -1 as 0.
    const int mode = qBound(0, vs.ViewerMode, 3);
    BetterToolbarButton* nextButton = toolButton(QLatin1String(next[mode]));
    if (BetterToolbarButton* toggle = toolButton(QStringLiteral("ViewToggle")); toggle && nextButton) {
        setToolButtonLabel(toggle, nextButton->Label);
        // The help tag moves along with the label and icon, so the toggle's help fits the view it
        // will switch to.
        toggle->setHelpTag(nextButton->HelpTag());
        toggle->setIcon(nextButton->appearanceIcon());
    }
    for (const char* name : {"ViewPlain", "ViewHex", "ViewChart"})
        if (BetterToolbarButton* b = toolButton(QLatin1String(name)))
            b->setEnabled(qstrcmp(name, current[mode]) != 0);
    // Wrapping concerns the plain view, so all three wrap buttons are disabled unless the mode is
    // 0, though the toggle goes on showing the stored setting.
    updateToolButtonPair(vs.WrapPlainText, "WrapTextOn", "WrapTextOff", "WrapToggle", vs.ViewerMode == 0);
}

// Reads the receive setting itself, so it has to be called after that setting changes for the
// buttons to follow.
void TerminalCommands::updateTimeStampButtons()
{
    updateToolButtonPair(m_host->receiveSettings().RXDataTimeStamp, "TimestampsOn", "TimestampsOff", "TimestampsToggle", true);
}

// The state is the display pause from the host's toolbar state, which is separate from the capture
// pause handled in updateCaptureButtons.
void TerminalCommands::updatePauseButtons()
{
    updateToolButtonPair(m_host->toolbarState().displayPaused, "PauseOn", "PauseOff", "PauseToggle", true);
}

// Hands the button's menu to the host to be filled, together with whether the macro items take
// shortcuts. It runs on a click on the button and at the end of updateConnButtons.
void TerminalCommands::updateMacroButton()
{
    BetterToolbarButton* b = toolButton(QStringLiteral("MacrosMenu"));
    QMenu* menu = b ? b->menu<QMenu*>() : nullptr;
    // Without the button or its menu, as before initializeToolButtons has run, there is nothing to
    // fill.
    if (!menu)
        return;
    m_host->buildMacrosMenu(menu, macroShortcutsOn());
}
