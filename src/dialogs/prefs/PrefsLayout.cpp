// The preferences window's rows with their tooltips. Tooltips are a title line, an empty line
// and the body, lines separated by the platform's line end.
#include "dialogs/prefs/PrefsLayout.h"

#include <iterator>

namespace prefs_layout {

using K = DialogKind;
namespace F = DialogFlag;

// Neither the right nor the bottom edge is followed, so a widened window leaves these rows where
// they are and as wide as designed. The check boxes in the Misc. Settings group use this set.
constexpr quint32 LT = F::AnchorLeft | F::AnchorTop;
// Following both side edges stretches a row. When the window goes from 525 to 625, the page grows
// by 100 and GroupUpdate on it from 341 to 441.
constexpr quint32 LTR = LT | F::AnchorRight;
// Used by the page list, which keeps its width of 132 while the pages take the extra room. Its
// lower edge, 14 + 383 = 397, lines up with that of the buttons, 377 + 20.
constexpr quint32 LTB = LT | F::AnchorBottom;
// The pages need the four edges: rows inside a page follow the page and not the window, so if a
// page did not widen, its LTR and TR rows would stay as they are too.
constexpr quint32 LTRB = LTR | F::AnchorBottom;
// Keeps the width and moves with the right edge. In the proxy group the address field ends at 15 +
// 246 = 261 and the port field starts at 273; the first stretches while the second moves, so the
// gap of 12 stays.
constexpr quint32 TR = F::AnchorTop | F::AnchorRight;
// OK and Cancel use this set and so move by the same amount. OK ends at 425 + 80 = 505, 20 short
// of the window's 525, and Cancel ends at 413, 12 to the left of OK.
constexpr quint32 RB = F::AnchorRight | F::AnchorBottom;
// Keeps the left position and the width, measured from the bottom. The window's height is fixed
// once it opens, so for a user dragging the side edge such a row behaves like an LT row.
constexpr quint32 LB = F::AnchorLeft | F::AnchorBottom;
// Stretches like LTR but holds its distance to the bottom. GroupFormat ends at 262 + 88 = 350 on a
// page 361 high, which leaves 11 below it.
constexpr quint32 LRB = F::AnchorLeft | F::AnchorRight | F::AnchorBottom;

// The title line repeats the check box's label, and nothing links the two strings, so a new
// wording has to go into both. This choice matters only after OK: the Check now button does not
// read it.
constexpr const char* kUpdateCheckTip =
    "Check for updates at startup\n\nIf checked, Quillmar will check for updates when the applications starts.";
// Unlike the startup choice, this one already counts before OK: btnCheckUpdate_Action lends the
// box's current state to the check it starts.
constexpr const char* kUpdateCheckBetaTip =
    "Include development releases\n\nIf checked, development releases will be included when checking for available updates.";
// Shared by the rows of the proxy group except the group box itself and the "Port:" label, so one
// edit changes nine tooltips. These rows are placed from the page, not from the group: chkUseProxy
// at 172 sits 28 below the group's top at 144.
constexpr const char* kProxyTip =
    "Proxy Settings\n\nIf required for the local network, necessary proxy settings to allow Quillmar to check for updates "
    "can be configured here. ";
// OK acts on this choice in the middle of storing: GetGUI turns the shortcuts off or on as soon as
// the first kShortcutRows rows are copied.
constexpr const char* kDisableShortcutsTip =
    "Disable Menu Shortcuts\n\nDisables the menu short cuts in order to be able to send CTRL characters via the terminal.";
// The choice between F-keys and numeric shortcuts must be stored before the menu shortcuts are
// switched, so its row has to stay among the first kShortcutRows of prefRows().
constexpr const char* kTxMacroUseFkeysTip =
    "Assign Macros to F-Keys\n\nIf enabled, F-Keys will automatically be assigned to any defined macros. If disabled, "
    "numeric keyboard shortcuts will be assigned.";
// Ticking the box does not affect this window's own Help button until OK stores it, since
// btnHelp_Action passes on a topic and nothing else.
constexpr const char* kHelpUseBrowserTip =
    "Use web browser to display help\n\nIf enabled, the systems default web browser will be used to display the help "
    "topics. Otherwise, a built in help viewer will be used.";
constexpr const char* kRestorePreviousSessionsTip =
    "Restore previous session\n\nIf checked, Quillmar will try to restore the all open terminal windows from the previous "
    "session at startup.";
// Stored by OK like the other check boxes; GetGUI then asks the open terminals to apply the new
// preferences, so they are told without being reopened.
constexpr const char* kUseScrollKeysTip =
    "Use Home/End/PgUp/PgDown to scroll\n\nIf checked, pressing the Home, End, Page Up, or Page Down keys will scroll the "
    "window contents. If unchecked, Quillmar will send the respective keystrokes via the serial port.";
// SetGUI hides this check box and moves chkDisableShortcuts into its place, so the text is not on
// view. The box still carries its value: SetGUI loads it and GetGUI stores it back unchanged.
constexpr const char* kAvoidUIFlickerTip =
    "Avoid Plain Text Flicker\n\nIf checked, avoids flicker in Plain Text View Mode on certain Linux platforms (such as "
    "e.g. Raspberry Pi) by only appending new data rather than refreshing the text display with the entrire receive buffer "
    "contents.\nNOTE: This may cause certain Special Character Handling options (such as e.g. handing BS or DEL characters "
    "and filtering/handling of ANSI escape sequences, etc) to not function properly.";
constexpr const char* kSmartPauseTip =
    "Smart Display Pausing\n\nIf enabled, the terminal display can be paused simply by scrolling up. Scrolling back to the "
    "bottom unpauses the display.";
// The same check box also enables the Test button next to it, at once and without OK.
constexpr const char* kAllowNotificationsTip =
    "Enable Notifications\n\nIf checked, Quillmar will generate notifications for certain evens, such as the addition or "
    "removal of serial ports from the system.";
// The setting behind this box is an Integer and not a Boolean: 1 shows as checked, and OK stores 1
// or 0. A stored 2 therefore shows unchecked and becomes 0 on OK.
constexpr const char* kPrintModeTip =
    "Print plain text as styled text\n\nIf checked, Quillmar will print the plain text view contents in styled fashion as "
    "they are show. This is useful when keyword formatting or ANSI control sequence formatting is enabled.\nIf unchecked, "
    "standard plain text printing will be used.";
// The three paragraphs follow the order of the pop-up's rows, whose index is what gets stored. A
// further format would need a menu entry, a paragraph here and a higher kDateFormatCount, or
// dateFormatRow would show it as row 0.
constexpr const char* kDateFormatTip =
    "Timestamp Format\n\nSQL Date/Time:\nIf selected, timestamps use the YYYY-MM-DD HH:MM:SS formats for date and time."
    "\n\nLocal System Format, long:\nIf selected, timestamps use the format as determined by the user's local system "
    "settings. Includes time zone information.\n\nLocal System Format, short:\nIf selected, timestamps use the format as "
    "determined by the user's local system settings. No time zone information.";
// Belongs to the preview label under the pop-up and not to the pop-up itself, and describes the
// two local formats as one. The label follows the pop-up's current row, so a format can be seen
// before OK.
constexpr const char* kDateTimeTip =
    "Timestamp Format\n\nSQL Date/Time:\nIf selected, timestamps use the YYYY-MM-DD HH:MM:SS formats for date and time."
    "\n\nLocal System Format:\nIf selected, timestamps use the format as determined by the user's local system settings.";
// This box sits on page 4, which gets its row in the page list only in expert mode. Outside expert
// mode the value is still loaded and stored with the rest.
constexpr const char* kSkipPortEnumerationTip =
    "Skip automatic Serial Port Enumeration\n\nIf checked, automatic serial port enumeration  will be skipped. This will "
    "result in none of the discoverable serial ports will be listed in the Connection Options. Only valid ports contained "
    "in the 'ports.ini' will be listed.";
// On page 4 with the other expert settings, although the socket it concerns is set up on the
// Scripting page. GetGUI stores it before it calls InitializeRemoteSocket.
constexpr const char* kRemoteSocketUsePollTimerTip =
    "Use Remote Control Socket Poll Timer\n\nIf checked, Quillmar will poll the Remote Control Socket every 1ms. This will "
    "minimize the response time of the Remote Control Socket which can be helpful for timing-critical applications. "
    "However, enabling this option will also increase Quillmars CPU load.";
// Shared by the check box, the port label and the port field, so it has to read well on each. OK
// stores the switch and the port first and then initializes the socket.
constexpr const char* kRemoteSocketTip =
    "Enable Remote Control Socket\n\nIf enabled, Quillmar listens for commands (compliant with the Quillmar Remote Control "
    "Socket Protocol) on the specified port.";
// SetGUI hides the check box that carries this text, yet its value is loaded and stored like any
// other, so OK keeps the preference as it was.
constexpr const char* kAppleScriptTip = "Enable Applescript\n\nIf enabled, Quillmar will listen to Applescript Events.";
// Shared by the HTTP check box, its port label and its port field. The local IP the text speaks of
// is shown beside the field, in labLocalIP_2, which SetGUI fills.
constexpr const char* kHTTPPortTip =
    "Enable HTTP Server\n\nIf enabled, Quillmar will run a HTTP server at the specified port. A web browser can be directed "
    "to the local IP at the specified port to access and execute many of Quillmar's functions.";
// The title is quoted word for word in kAutoSaveTip, so a new wording here has to be carried over
// there.
constexpr const char* kSkipSaveTip =
    "Skip save Prompt for unsaved Settings\n\nIf checked, Quillmar will not ask whether or not to save unsaved settings "
    "when closing terminal windows.";
constexpr const char* kAutoRefreshSerialPortsTip =
    "Refresh Serial ports on opening Options\n\nWhen enabled, the list of serial ports is refreshed automatically when the "
    "Connection Options are opened.";
// Has two paragraphs after the title, the second a note. The box is indented to 36, against 15 for
// the "Saving Settings as Default:" label above it, to show that it belongs to that label.
constexpr const char* kIncludePortTip =
    "Include Port Selection\n\nIf checked, the port selection will be saved in the default settings.\n\nNote that it is "
    "recommend to disable this setting unless the selected serial port is always available.";
// One Boolean, Pref_DefaultIncludeWindowPos, covers both position and size; they can't be chosen
// separately.
constexpr const char* kIncludeWindowTip =
    "Include Window Position and Size\n\nIf checked, the window position and size will be saved in the default settings, "
    "and new terminal windows will open in the same location with the same size.\nIf unchecked, the OS will place new "
    "windows according to its default behavior.";
// Names the other check box by its title, hence the escaped quotes. The indent to 36 places this
// box under that one, but the window copies the two independently and does not enable one from the
// other.
constexpr const char* kAutoSaveTip =
    "Automatically save unsaved Settings\n\nWhen enabled, and \"Skip save Prompt for unsaved Settings\" is turned, "
    "Quillmar will attempt to automatically save the current settings.\n\nNOTE: if the current settings have not "
    "previously been saved to a settings file, Quillmar can't automatically save the settings.";

// clang-format off
constexpr DialogRow kRows[] = {
    {K::PageList, "lbPages", -1, "", 20, 14, 132, 383, 0, "", LTB, "", "Misc. Settings|Conn. Options|Scripting|Updates", -1, 0, 0, "Pages"},
    {K::PushButton, "btnOK", -1, "", 425, 377, 80, 20, 7, "OK", RB | F::DefaultButton},
    {K::PushButton, "btnCancel", -1, "", 333, 377, 80, 20, 6, "Cancel", RB | F::CancelButton},
    // page 3, Updates
    {K::Page, "cvSettings", 3, "", 533, 9, 351, 361, 4, "", LTRB},
    {K::GroupBox, "GroupUpdate", -1, "cvSettings$3", 5, 5, 341, 127, 0, "Check for Updates", LTR},
    {K::CheckBox, "chkUpdateCheck", -1, "GroupUpdate", 15, 97, 325, 20, 0, "Check for updates at startup", LTR, kUpdateCheckTip},
    {K::PushButton, "btnCheckUpdate", -1, "GroupUpdate", 70, 32, 110, 20, 1, "Check now", LT},
    {K::CheckBox, "chkUpdateCheckBeta", -1, "GroupUpdate", 15, 65, 325, 20, 2, "Include development releases", LTR, kUpdateCheckBetaTip},
    {K::GroupBox, "GroupProxy", -1, "cvSettings$3", 5, 144, 341, 198, 1, "Proxy Settings", LTR},
    {K::Label, "labProxyPassword", -1, "GroupProxy", 229, 285, 100, 20, 5, "Password:", TR, kProxyTip},
    {K::TextField, "txtProxyPassword", -1, "GroupProxy", 229, 306, 100, 22, 9, "", TR | F::Password, kProxyTip},
    {K::CheckBox, "chkUseProxy", -1, "GroupProxy", 15, 172, 290, 20, 0, "Use HTTP Proxy", 0, kProxyTip},
    {K::TextField, "txtProxyUsername", -1, "GroupProxy", 15, 306, 202, 22, 8, "", LTR, kProxyTip},
    {K::Label, "labProxyUsername", -1, "GroupProxy", 15, 285, 100, 20, 7, "Username:", 0, kProxyTip},
    {K::CheckBox, "chkUseProxyAuth", -1, "GroupProxy", 15, 256, 325, 20, 6, "Proxy Server requires Authentication", LTR, kProxyTip},
    {K::TextField, "txtProxyPort", -1, "GroupProxy", 273, 222, 56, 22, 4, "", TR, kProxyTip, "", -1, 0, 0, "Proxy Port"},
    {K::Label, "LabProxyPort", -1, "GroupProxy", 273, 201, 56, 20, 3, "Port:", TR},
    {K::TextField, "txtProxyIP", -1, "GroupProxy", 15, 222, 246, 22, 2, "", LTR, kProxyTip},
    {K::Label, "LabProxyIP", -1, "GroupProxy", 15, 201, 100, 20, 1, "Proxy Server:", 0, kProxyTip},
    // page 0, Misc. Settings
    {K::Page, "cvSettings", 0, "", 159, 9, 351, 361, 3, "", LTRB},
    {K::GroupBox, "GroupMisc", -1, "cvSettings$0", 5, 5, 341, 245, 0, "Misc. Settings", LTRB},
    {K::CheckBox, "chkDisableShortcuts", -1, "GroupMisc", 15, 210, 290, 20, 4, "Disable Menu Shortcuts", LT, kDisableShortcutsTip},
    {K::CheckBox, "chkTxMacroUseFkeys", -1, "GroupMisc", 15, 93, 290, 20, 6, "Assign Macros to F-Keys", LT, kTxMacroUseFkeysTip},
    {K::CheckBox, "chkHelpUseBrowser", -1, "GroupMisc", 15, 119, 290, 20, 7, "Use web browser to display help", LT, kHelpUseBrowserTip},
    {K::CheckBox, "chkRestorePreviousSessions", -1, "GroupMisc", 15, 29, 290, 20, 8, "Restore previous session", LT, kRestorePreviousSessionsTip},
    {K::CheckBox, "chkUseScrollKeys", -1, "GroupMisc", 15, 145, 319, 20, 9, "Use Home/End/PgUp/PgDown to scroll", LT, kUseScrollKeysTip},
    {K::CheckBox, "chkAvoidUIFlicker", -1, "GroupMisc", 15, 223, 297, 20, 10, "Avoid Plain Text Flicker", LT, kAvoidUIFlickerTip},
    {K::CheckBox, "chkSmartPause", -1, "GroupMisc", 15, 197, 290, 20, 11, "Smart Display Pausing", LT, kSmartPauseTip},
    {K::CheckBox, "chkAllowNotifications", -1, "GroupMisc", 15, 55, 219, 20, 12, "Enable Notifications", LT, kAllowNotificationsTip},
    {K::Label, "labLibNotInstalled", -1, "GroupMisc", 15, 76, 325, 16, 13, "Library not installed", LT | F::SmallFont | F::AlignRight | F::Red},
    {K::PushButton, "btnTest", -1, "GroupMisc", 246, 55, 80, 20, 14, "Test", LT | F::SmallFont},
    {K::CheckBox, "chkPrintMode", -1, "GroupMisc", 15, 171, 297, 20, 15, "Print plain text as styled text", LT, kPrintModeTip},
    {K::GroupBox, "GroupFormat", -1, "cvSettings$0", 5, 262, 341, 88, 2, "Timestamp Format", LRB},
    {K::PopupMenu, "pDateFormat", -1, "GroupFormat", 15, 291, 248, 20, 1, "", LT, kDateFormatTip, "SQL Date/Time|Local System Format, long|Local System Format, short", 0},
    {K::Label, "labDateTime", -1, "GroupFormat", 20, 321, 311, 20, 2, "Current Time and Date", LT, kDateTimeTip},
    // page 4, Advanced
    {K::Page, "cvSettings", 4, "", 886, 9, 351, 361, 5, "", LTRB},
    {K::GroupBox, "GroupAdvanced", -1, "cvSettings$4", 5, 5, 341, 170, 0, "Advanced Settings", LTR},
    {K::CheckBox, "chkSkipPortEnumeration", -1, "GroupAdvanced", 15, 35, 325, 20, 0, "Skip automatic Serial Port Enumeration", LTR, kSkipPortEnumerationTip},
    {K::PushButton, "btnRevealPreferences", -1, "GroupAdvanced", 25, 105, 301, 20, 1, "Reveal Application Support Folder", LRB},
    {K::CheckBox, "chkRemoteSocketUsePollTimer", -1, "GroupAdvanced", 15, 67, 325, 20, 2, "Use Remote Control Socket Poll Timer", LTR, kRemoteSocketUsePollTimerTip},
    {K::PushButton, "btnRevealApp", -1, "GroupAdvanced", 25, 137, 301, 20, 3, "Reveal Application Folder", LRB},
    // page 2, Scripting
    {K::Page, "cvSettings", 2, "", -365, 9, 351, 361, 8, "", LTRB},
    {K::GroupBox, "GroupScripting", -1, "cvSettings$2", 5, 5, 341, 198, 0, "Remote Control and Scripting", LTR},
    {K::CheckBox, "chkRemoteSocket", -1, "GroupScripting", 15, 32, 325, 20, 0, "Enable Remote Control Socket", LTR, kRemoteSocketTip},
    {K::Label, "labPort", -1, "GroupScripting", 15, 58, 51, 20, 1, "Port:", LT, kRemoteSocketTip},
    {K::TextField, "txtPort", -1, "GroupScripting", 70, 58, 77, 22, 2, "", LT, kRemoteSocketTip, "", -1, 0, 0, "Remote Control Port"},
    {K::CheckBox, "chkAppleScript", -1, "GroupScripting", 15, 166, 325, 20, 3, "Enable AppleScript", LTR, kAppleScriptTip},
    {K::TextField, "txtHTTPPort", -1, "GroupScripting", 70, 125, 77, 22, 4, "", LT, kHTTPPortTip, "", -1, 0, 0, "HTTP Server Port"},
    {K::Label, "labHTTPPort", -1, "GroupScripting", 15, 125, 51, 20, 5, "Port:", LT, kHTTPPortTip},
    {K::CheckBox, "chkHTTPSocket", -1, "GroupScripting", 15, 99, 325, 20, 6, "Enable HTTP Server", LTR, kHTTPPortTip},
    {K::Label, "labLocalIP_1", -1, "GroupScripting", 159, 59, 154, 20, 10, "Local IP: 127.0.0.1", LT | F::SmallFont | F::Italic},
    {K::Label, "labLocalIP_2", -1, "GroupScripting", 159, 126, 154, 20, 11, "Local IP: 127.0.0.1", LT | F::SmallFont | F::Italic},
    {K::PushButton, "btnHelp", -1, "", 164, 377, 80, 20, 9, "Help...", LB},
    // page 1, Conn. Options
    {K::Page, "cvSettings", 1, "", 159, 627, 351, 361, 10, "", LTRB},
    {K::GroupBox, "GroupConnectionSettings", -1, "cvSettings$1", 5, 5, 341, 192, 2, "Connection Options Settings", LTR},
    {K::CheckBox, "chkSkipSave", -1, "GroupConnectionSettings", 15, 65, 325, 20, 0, "Skip save Prompt for unsaved Settings", LB, kSkipSaveTip},
    {K::CheckBox, "chkAutoRefreshSerialPorts", -1, "GroupConnectionSettings", 15, 33, 325, 20, 1, "Refresh Serial Ports when opening Options", LTR, kAutoRefreshSerialPortsTip},
    {K::Label, "labDefault", -1, "GroupConnectionSettings", 15, 122, 206, 20, 2, "Saving Settings as Default:", LB},
    {K::CheckBox, "chkIncludePort", -1, "GroupConnectionSettings", 36, 147, 185, 20, 3, "Include Port Selection", LB, kIncludePortTip},
    {K::CheckBox, "chkIncludeWindow", -1, "GroupConnectionSettings", 36, 170, 271, 20, 4, "Include Window Position and Size", LB, kIncludeWindowTip},
    {K::CheckBox, "chkAutoSave", -1, "GroupConnectionSettings", 36, 90, 298, 20, 5, "Automatically save unsaved Settings", LTR, kAutoSaveTip},
};
// clang-format on

} // namespace prefs_layout

// The order of the rows matters to callers: a group box or page must come before the rows that
// name it as their parent, and "cvSettings$3" means the page with index 3. A new row goes after
// its container.
const DialogRow* prefsControlDesigns()
{
    // Points into a constant array that lives as long as the program, so the caller neither frees
    // it nor copies it.
    return prefs_layout::kRows;
}

// Goes with prefsControlDesigns(): the bare pointer does not carry its length, and
// WinPrefs::CreateControls joins the two into a span.
int prefsControlDesignCount()
{
    // Taken from the array itself, so a row added to or removed from the table needs no other
    // change here.
    return int(std::size(prefs_layout::kRows));
}
