/*
 * Turns one snapshot of a terminal window's state into a list of changes for its menu bar, without
 * touching a widget. The rules run from File to View and collect in Items, which keeps one entry
 * per item name, so separate rules can fill different fields of the same item. A field that no
 * rule sets tells the menu update to keep what the item has. A bound dialog takes its own short
 * path, which switches items off and skips the other rules. TerminalCommands::enableMenuItems
 * looks each name up in the bar and applies the entry.
 */
#include "terminal/frame/MenuEnabling.h"

namespace {

// An item by name; by default one the window switches off.
MenuItemState namedItem(const QString& name, MenuEnable enable = MenuEnable::Off)
{
    MenuItemState item;
    item.name = name;
    item.enable = enable;
    return item;
}

class Items {
public:
    // Finds the entry or appends one. A new entry starts at Leave, so a rule that only sets a
    // caption or a tick does not change whether the item is enabled. Use the reference at once: a
    // later append may move the list's storage.
    MenuItemState& operator[](const char* name)
    {
        const QString key = QLatin1String(name);
        for (MenuItemState& item : m_items)
            if (item.name == key)
                return item;
        m_items.append(namedItem(key, MenuEnable::Leave));
        return m_items.last();
    }
    // A false condition still creates the entry but leaves it at Leave, so the item keeps the
    // state it had before these rules were applied.
    void enable(const char* name, bool on = true)
    {
        MenuItemState& item = (*this)[name];
        if (on)
            item.enable = MenuEnable::On;
    }
    // Moves the list out, so call it last.
    QList<MenuItemState> take() { return std::move(m_items); }

private:
    QList<MenuItemState> m_items;
};

const QString kCopy = QStringLiteral("&Copy");

}  // namespace

QList<MenuItemState> menuItemStates(const MenuState& s, const QStringList& commandNames)
{
    Items items;

    // While a dialog is bound to the window none of its commands is offered. Item names
    // are matched exactly here: ZoomChartZoominY is named on its own.
    if (s.dialogBound) {
        QList<MenuItemState> off;
        for (const QString& name : commandNames)
            off.append(namedItem(name));
        // The first name differs in case from its row in the command table, and the bar is
        // searched by exact name. The other three are not commands, so the loop above does not
        // cover them.
        for (const char* name : {"ZoomChartZoominY", "EditFind", "ConnectionCapturetoTextfile", "ViewZoomChart"})
            off.append(namedItem(QLatin1String(name)));
        return off;
    }

    // File
    for (const char* name : {"FileCloseWindow", "FileSave", "FileSaveAs", "FileSaveAsDefault", "FilePrint", "FilePageSetup"})
        items.enable(name);
    items.enable("FileOpenSettingsLocation", s.hasDocument);

    // Copy, by view; the raster view's hidden text is not offered.
    if (s.viewerMode == 1) {
        items.enable("EditCopy", s.hexSelection);
        items["EditCopy"].text = kCopy;
        items["EditCopy"].shortcut = QStringLiteral("Ctrl+C");
    } else if (s.viewerMode == 2) {
        // Without points neither caption nor shortcut is set, and the item keeps those it has.
        if (s.chartTraces > 0 && s.chartHasPoints) {
            items.enable("EditCopy");
            items["EditCopy"].text = s.shiftHeld ? QStringLiteral("&Copy with Time Stamps") : kCopy;
            items["EditCopy"].shortcut = s.shiftHeld ? QStringLiteral("Ctrl+Shift+C") : QStringLiteral("Ctrl+C");
        }
    } else {
        items.enable("EditCopy", s.viewerMode == 0 && s.plainSelection);
        items["EditCopy"].text = kCopy;
        items["EditCopy"].shortcut = QStringLiteral("Ctrl+C");
    }

    // Find
    if (s.viewerMode != 2)
        for (const char* name : {"EditFind", "FindFind", "FindFindNext"})
            items.enable(name);

    // Connect; no second connect while one is under way
    items["ConnectionConnect"].text = s.portOpen ? QStringLiteral("&Disconnect") : QStringLiteral("&Connect");
    items.enable("ConnectionConnect", !s.connectPending);
    items.enable("ConnectionOptions");

    // Serial line controls
    const char* const lineItems[] = {"ConnectionSendBreak", "ConnectionResetPort", "ConnectionToggleRTS",
                                     "ConnectionToggleDTR", "ConnectionToggleBreak", "sepToggleLineStates"};
    if (s.modemLines) {
        items.enable("ConnectionSendBreak", s.portOpen);
        items.enable("ConnectionResetPort", s.portOpen);
        // With CTS flow control the handshake drives RTS, so switching it by hand is not offered;
        // DTR follows the same rule.
        items.enable("ConnectionToggleRTS", s.portOpen && !s.flowControlCTS);
        items.enable("ConnectionToggleDTR", s.portOpen && !s.flowControlDTR);
        items.enable("ConnectionToggleBreak", s.portOpen);
    }
    // Set in both cases, so items hidden for a TCP connection come back for a serial port.
    for (const char* name : lineItems)
        items[name].visible = s.modemLines;
    items["ConnectionToggleRTS"].icon = MenuIcon::RtsLight;
    items["ConnectionToggleDTR"].icon = MenuIcon::DtrLight;
    items["ConnectionToggleBreak"].icon = !s.portOpen ? MenuIcon::BreakDisabled
                                          : s.breakSet ? MenuIcon::BreakOn
                                                       : MenuIcon::BreakOff;

    // Flush
    items["ConnectionFlushSerialPort"].text =
        s.modemLines ? QStringLiteral("&Flush Serial Port") : QStringLiteral("&Flush TCP Connection");
    items.enable("ConnectionFlushSerialPort", s.portOpen);

    // Sending and receiving
    items.enable("ConnectionSendString");
    items.enable("ConnectionSendFiles", s.portOpen);
    items.enable("ConnectionSendAgain", s.portOpen && s.sendAgainFilesExist);
    items.enable("ConnectionReceiveFiles", s.portOpen);
    items.enable("ConnectionReceiveAgain", s.portOpen && s.receiveAgainTargetExists);

    // File capture
    items.enable("ConnectionCapturetoTextfile");
    if (s.captureOpen) {
        // TerminalCommands::captureStart reads this caption to choose between starting and
        // resuming.
        items["CapturetoTextfileStart"].text = QStringLiteral("Resume");
        items.enable("CapturetoTextfileStop");
        items.enable(s.captureRunning ? "CapturetoTextfilePause" : "CapturetoTextfileStart");
    } else {
        items["CapturetoTextfileStart"].text = QStringLiteral("Start...");
        items.enable("CapturetoTextfileStart");
        items.enable("CapturetoTextFileAppend");
    }

    // Macros (the menu itself is rebuilt by the caller)
    items.enable("MacrosManageMacros");

    // View
    items["ViewPlainText"].checked = s.viewerMode == 0;
    items["ViewHex"].checked = s.viewerMode == 1;
    items["ViewChart"].checked = s.viewerMode == 2;
    for (const char* name : {"ViewPlainText", "ViewHex", "ViewChart"})
        items.enable(name);
    items["sepView"].visible = s.viewerMode == 0 || s.viewerMode == 2;
    items["ViewWrapText"].visible = s.viewerMode == 0;
    items["ViewZoomChart"].visible = s.viewerMode == 2;
    items.enable("ViewWrapText", s.viewerMode == 0);
    if (s.viewerMode == 2) {
        const bool traces = s.chartTraces > 0;
        items.enable("ViewZoomChart");
        items.enable("ZoomChartZoomAll", traces);
        items.enable("ZoomChartZoominX", traces && s.chartXAutoLimits);
        // Zooming out needs a level above 1: at level 2 it is offered if the axis has automatic
        // limits, at level 1 it is not.
        items.enable("ZoomChartZoomoutX", s.chartZoomLevelX > 1 && s.chartXAutoLimits);
        items.enable("ZoomChartZoominY", traces && s.chartYAutoLimits);
        items.enable("ZoomChartZoomoutY", s.chartZoomLevelY > 1 && s.chartYAutoLimits);
    }
    items["ViewWrapText"].checked = s.wrapPlainText;
    items["ViewScroll"].checked = s.displayPaused;
    items.enable("ViewScroll");
    items["ViewTimeStamps"].checked = s.timeStamps;
    items.enable("ViewTimeStamps");
    // Clear Data is offered whenever the window's commands are.
    items.enable("EditClearData");

    // Receive-buffer level: a read-only line, never enabled.
    items["ViewRXBuffer"].text = QStringLiteral("Rcv Buffer: %1% full").arg(s.bufferPercent);

    return items.take();
}
