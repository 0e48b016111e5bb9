// The menu enabling rules as plain values: a table of window states and what each item
// gets (enabled, left alone, shown, caption), the bound dialog that switches the window's
// commands off, and the icons and shortcuts that follow the state.
#include "TestRegistry.h"

#include "terminal/frame/MenuEnabling.h"

#include <QtTest>

namespace {

// Checks menuItemStates(), which turns a MenuState value into a list of MenuItemState entries,
// without building a menu. A test sets the fields its case is about, on a default state or on
// serialOpen(), and itemOf() finds the entry by its exact name. A null result means the rules said
// nothing about that item, which is a valid outcome the table can expect. The pointer leads into
// the list passed in, so that list must live for as long as the entry is read.
const MenuItemState* itemOf(const QList<MenuItemState>& items, const char* name)
{
    for (const MenuItemState& item : items)
        if (item.name == QLatin1String(name))
            return &item;
    return nullptr;
}

// Returned by value, so each row can change its own copy, for example by setting flowControlCTS,
// without affecting the others.
MenuState serialOpen()
{
    MenuState s;
    s.portOpen = true;
    // These two flags make the state a serial one. The TCP rows set portOpen alone and get the TCP
    // flush caption and hidden line items.
    s.modemLines = s.baudRate = true;
    return s;
}

}  // namespace

class tst_MenuItemStates : public QObject {
    Q_OBJECT
private slots:
    void rules();
    void boundDialogSwitchesCommandsOff();
    void lineIconsAndCopyShortcut();
};

// One loop checks the whole table, and the row's label goes into the failure message so that a
// broken rule can be found by name.
void tst_MenuItemStates::rules()
{
    using E = MenuEnable;
    struct Row {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing. The state is
        // built anew when the row is run.
        MenuState (*state)();
        const char* item;
        E enable;
        const char* text;  // null: not checked; "": the rules set no caption
        int visible;       // -1: not checked
    };
    // clang-format off
    const Row rows[] = {
        {"closed TCP: Connect", [] { return MenuState{}; }, "ConnectionConnect", E::On, "&Connect", -1},
        {"connect under way", [] { MenuState s; s.connectPending = true; return s; }, "ConnectionConnect", E::Leave, "&Connect", -1},
        {"open: Disconnect", [] { return serialOpen(); }, "ConnectionConnect", E::On, "&Disconnect", -1},
        {"TCP hides line items", [] { MenuState s; s.portOpen = true; return s; }, "ConnectionToggleRTS", E::Leave, nullptr, 0},
        {"TCP flush caption", [] { MenuState s; s.portOpen = true; return s; }, "ConnectionFlushSerialPort", E::On, "&Flush TCP Connection", -1},
        {"serial flush caption", [] { return serialOpen(); }, "ConnectionFlushSerialPort", E::On, "&Flush Serial Port", -1},
        {"closed flush", [] { MenuState s; s.modemLines = s.baudRate = true; return s; }, "ConnectionFlushSerialPort", E::Leave, nullptr, -1},
        {"serial shows separator", [] { return serialOpen(); }, "sepToggleLineStates", E::Leave, nullptr, 1},
        {"CTS flow keeps RTS", [] { MenuState s = serialOpen(); s.flowControlCTS = true; return s; }, "ConnectionToggleRTS", E::Leave, nullptr, 1},
        {"CTS flow leaves DTR", [] { MenuState s = serialOpen(); s.flowControlCTS = true; return s; }, "ConnectionToggleDTR", E::On, nullptr, 1},
        {"closed serial break", [] { MenuState s; s.modemLines = s.baudRate = true; return s; }, "ConnectionSendBreak", E::Leave, nullptr, 1},
        {"send again needs files", [] { return serialOpen(); }, "ConnectionSendAgain", E::Leave, nullptr, -1},
        {"send again", [] { MenuState s = serialOpen(); s.sendAgainFilesExist = true; return s; }, "ConnectionSendAgain", E::On, nullptr, -1},
        {"send again needs the port", [] { MenuState s; s.sendAgainFilesExist = true; return s; }, "ConnectionSendAgain", E::Leave, nullptr, -1},
        {"receive again", [] { MenuState s = serialOpen(); s.receiveAgainTargetExists = true; return s; }, "ConnectionReceiveAgain", E::On, nullptr, -1},
        {"no capture: Start", [] { return MenuState{}; }, "CapturetoTextfileStart", E::On, "Start...", -1},
        {"no capture: Append", [] { return MenuState{}; }, "CapturetoTextFileAppend", E::On, nullptr, -1},
        {"no capture: Stop untouched", [] { return MenuState{}; }, "CapturetoTextfileStop", E::Leave, "", -1},
        {"paused: Resume", [] { MenuState s; s.captureOpen = true; return s; }, "CapturetoTextfileStart", E::On, "Resume", -1},
        {"paused: no Pause", [] { MenuState s; s.captureOpen = true; return s; }, "CapturetoTextfilePause", E::Leave, nullptr, -1},
        {"running: no Resume", [] { MenuState s; s.captureOpen = s.captureRunning = true; return s; }, "CapturetoTextfileStart", E::Leave, "Resume", -1},
        {"running: Pause", [] { MenuState s; s.captureOpen = s.captureRunning = true; return s; }, "CapturetoTextfilePause", E::On, nullptr, -1},
        {"running: no Append", [] { MenuState s; s.captureOpen = s.captureRunning = true; return s; }, "CapturetoTextFileAppend", E::Leave, nullptr, -1},
        {"plain copy needs a selection", [] { return MenuState{}; }, "EditCopy", E::Leave, "&Copy", -1},
        {"plain copy", [] { MenuState s; s.plainSelection = true; return s; }, "EditCopy", E::On, "&Copy", -1},
        {"hex copy", [] { MenuState s; s.viewerMode = 1; s.hexSelection = true; return s; }, "EditCopy", E::On, "&Copy", -1},
        {"hex copy ignores the plain selection", [] { MenuState s; s.viewerMode = 1; s.plainSelection = true; return s; }, "EditCopy", E::Leave, "&Copy", -1},
        {"raster copy never", [] { MenuState s; s.viewerMode = 3; s.plainSelection = true; return s; }, "EditCopy", E::Leave, "&Copy", -1},
        {"empty chart: copy untouched", [] { MenuState s; s.viewerMode = 2; s.chartTraces = 1; return s; }, "EditCopy", E::Leave, "", -1},
        {"chart copy with Shift", [] { MenuState s; s.viewerMode = 2; s.chartTraces = 1; s.chartHasPoints = true; s.shiftHeld = true; return s; }, "EditCopy", E::On, "&Copy with Time Stamps", -1},
        {"no find in the chart", [] { MenuState s; s.viewerMode = 2; return s; }, "FindFindNext", E::Leave, nullptr, -1},
        {"find in hex", [] { MenuState s; s.viewerMode = 1; return s; }, "EditFind", E::On, nullptr, -1},
        {"chart hides wrap", [] { MenuState s; s.viewerMode = 2; return s; }, "ViewWrapText", E::Leave, nullptr, 0},
        {"plain wraps", [] { return MenuState{}; }, "ViewWrapText", E::On, nullptr, 1},
        {"raster hides the separator", [] { MenuState s; s.viewerMode = 3; return s; }, "sepView", E::Leave, nullptr, 0},
        {"chart zoom", [] { MenuState s; s.viewerMode = 2; return s; }, "ViewZoomChart", E::On, nullptr, 1},
        {"zoom in X needs traces", [] { MenuState s; s.viewerMode = 2; s.chartXAutoLimits = true; return s; }, "ZoomChartZoominX", E::Leave, nullptr, -1},
        {"zoom in Y", [] { MenuState s; s.viewerMode = 2; s.chartTraces = 1; s.chartYAutoLimits = true; return s; }, "ZoomChartZoominY", E::On, nullptr, -1},
        {"zoom out X needs a zoom", [] { MenuState s; s.viewerMode = 2; s.chartTraces = 1; s.chartXAutoLimits = true; return s; }, "ZoomChartZoomoutX", E::Leave, nullptr, -1},
        {"zoom out X", [] { MenuState s; s.viewerMode = 2; s.chartZoomLevelX = 2; s.chartXAutoLimits = true; return s; }, "ZoomChartZoomoutX", E::On, nullptr, -1},
        {"zoom out Y needs auto limits", [] { MenuState s; s.viewerMode = 2; s.chartZoomLevelY = 2; return s; }, "ZoomChartZoomoutY", E::Leave, nullptr, -1},
        {"no zoom outside the chart", [] { MenuState s; s.chartTraces = 1; s.chartXAutoLimits = true; return s; }, "ZoomChartZoominX", E::Leave, nullptr, -1},
        {"settings location needs a document", [] { return MenuState{}; }, "FileOpenSettingsLocation", E::Leave, nullptr, -1},
        {"settings location", [] { MenuState s; s.hasDocument = true; return s; }, "FileOpenSettingsLocation", E::On, nullptr, -1},
        {"buffer level never enabled", [] { MenuState s; s.bufferPercent = 42; return s; }, "ViewRXBuffer", E::Leave, "Rcv Buffer: 42% full", -1},
    };
    // clang-format on
    const QStringList commands = {QStringLiteral("ConnectionConnect")};
    // Collects the item names from the results of all rows, for the check after the loop. Without
    // it a misspelled name in a row that expects an untouched item would pass, since an unknown
    // name and an untouched item both give null.
    QSet<QString> seen;
    for (const Row& row : rows) {
        // Kept in a local because the pointer from itemOf() leads into this list and is read until
        // the end of the pass.
        const QList<MenuItemState> items = menuItemStates(row.state(), commands);
        const MenuItemState* item = itemOf(items, row.item);
        const QByteArray label = row.label;
        // Must run before the null check below, whose continue would otherwise skip the names of
        // this row.
        for (const MenuItemState& named : items)
            seen << named.name;
        if (!item) {  // untouched
            // A missing entry is accepted only if the row expects nothing of it: Leave, no caption
            // and visible -1. "no capture: Stop untouched" passes here with its empty caption,
            // while a row expecting On or a real caption fails.
            QVERIFY2(row.enable == E::Leave && (!row.text || !*row.text) && row.visible < 0, label);
            continue;
        }
        QVERIFY2(item->enable == row.enable, label);
        // Three cases: a null text checks nothing, an empty one demands that the caption is unset,
        // and any other must match exactly. A mismatch prints the caption found, or "none" if it
        // was unset.
        if (row.text && !*row.text)
            QVERIFY2(!item->text, label);
        else if (row.text)
            QVERIFY2(item->text == QLatin1String(row.text), label + ": " + item->text.value_or(QStringLiteral("none")).toUtf8());
        // The optional must be set before its value counts, so a row with 0 demands an explicit
        // "hidden" and an entry without visibility fails. The -1 rows skip this.
        if (row.visible >= 0)
            QVERIFY2(item->visible && *item->visible == bool(row.visible), label);
    }
    // Every item of the table is one the rules name in some state.
    for (const Row& row : rows)
        QVERIFY2(seen.contains(QLatin1String(row.item)), row.item);
}

// A bound dialog overrides the other rules: the port and the capture are open here, which would
// otherwise enable items and set captions.
void tst_MenuItemStates::boundDialogSwitchesCommandsOff()
{
    MenuState s = serialOpen();
    s.dialogBound = true;
    s.captureOpen = true;
    const QStringList commands = {QStringLiteral("FileSave"), QStringLiteral("ZoomChartZoomInY")};
    const QList<MenuItemState> items = menuItemStates(s, commands);
    QStringList off;
    for (const MenuItemState& item : items) {
        // Off is not the same as Leave: it switches the item off, where Leave makes no statement
        // about it.
        QVERIFY(item.enable == MenuEnable::Off);
        // The entries carry no caption, visibility or check mark, so binding a dialog changes
        // nothing but the enabling.
        QVERIFY(!item.text && !item.visible && !item.checked);
        // Gathered in list order, so the comparison also fixes that the given commands come first,
        // then the extra items, with none missing or doubled.
        off << item.name;
    }
    // The command names as bound, and the items the bar names otherwise.
    QCOMPARE(off, QStringList({"FileSave", "ZoomChartZoomInY", "ZoomChartZoominY", "EditFind",
                               "ConnectionCapturetoTextfile", "ViewZoomChart"}));
}

// One state is taken step by step from closed to open to break set, and the icon is read anew
// after each change.
void tst_MenuItemStates::lineIconsAndCopyShortcut()
{
    MenuState s;
    s.modemLines = s.baudRate = true;
    // The list is a temporary that lives until the end of the full expression, so the entry is
    // read here and its pointer is not stored.
    QCOMPARE(*itemOf(menuItemStates(s, {}), "ConnectionToggleBreak")->icon, MenuIcon::BreakDisabled);
    s.portOpen = true;
    QCOMPARE(*itemOf(menuItemStates(s, {}), "ConnectionToggleBreak")->icon, MenuIcon::BreakOff);
    s.breakSet = true;
    QCOMPARE(*itemOf(menuItemStates(s, {}), "ConnectionToggleBreak")->icon, MenuIcon::BreakOn);
    // The line items get a light icon, where the break item has one icon for each of its three
    // states.
    QCOMPARE(*itemOf(menuItemStates(s, {}), "ConnectionToggleRTS")->icon, MenuIcon::RtsLight);
    QCOMPARE(*itemOf(menuItemStates(s, {}), "ConnectionToggleDTR")->icon, MenuIcon::DtrLight);

    MenuState chart;
    chart.viewerMode = 2;
    chart.chartTraces = 1;
    // Needed for Copy to be set up at all: the "empty chart" row above has a trace but no points,
    // and its caption stays unset.
    chart.chartHasPoints = true;
    QCOMPARE(*itemOf(menuItemStates(chart, {}), "EditCopy")->shortcut, QStringLiteral("Ctrl+C"));
    // Shift changes the shortcut along with the caption, which the table checks as "&Copy with
    // Time Stamps".
    chart.shiftHeld = true;
    QCOMPARE(*itemOf(menuItemStates(chart, {}), "EditCopy")->shortcut, QStringLiteral("Ctrl+Shift+C"));
    QVERIFY(*itemOf(menuItemStates(chart, {}), "ViewChart")->checked);
    // The star reads the optional, so ViewHex is expected to carry an explicit false and not
    // merely to lack a check mark.
    QVERIFY(!*itemOf(menuItemStates(chart, {}), "ViewHex")->checked);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_MenuItemStates)
#include "tst_MenuItemStates.moc"
