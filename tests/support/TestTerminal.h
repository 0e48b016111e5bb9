// Terminal windows for tests that reach them through the window's interfaces
// (TerminalControl, DialogTerminal) and the few calls below. Only TestTerminal.cpp includes
// the window's class, so a test written on this is not recompiled when that class changes.
//
//   TestTerminal w;                        // a new window, deleted with w unless gone before
//   w->applySettingsText(text);            // TerminalControl
//   TestTerminal::connectionTick(w.control());
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class TerminalChart;
class CaptureFile;
class CircularStringBuffer;
class DialogTerminal;
class NewEditField;
class PlainView;
class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class QTimer;
class TerminalControl;
class multiModem;
class winTerm;

class TestTerminal {
public:
    // A new terminal window, not shown; it joins the application's window registry.
    TestTerminal();
    ~TestTerminal();
    TestTerminal(const TestTerminal&) = delete;
    TestTerminal& operator=(const TestTerminal&) = delete;

    // A new window owned by the caller (delete control->widget()).
    static TerminalControl* create();

    TerminalControl* control() const { return m_control; }
    TerminalControl* operator->() const { return m_control; }
    // The window itself; nullptr once it has been deleted.
    QWidget* widget() const { return m_widget; }
    DialogTerminal* dialogs() const;
    // The window as the application's calls take it (declared only: pass it on).
    static winTerm* window(TerminalControl* t);

    // ---- Chart ----
    // The chart view's part (drawing, zoom, the figure's events and menu, export).
    static TerminalChart& chart(TerminalControl* t);
    // Sets or clears the window's mark that it is closing.
    static void setClosing(TerminalControl* t, bool closing);

    // ---- What the interfaces do not hand out ----
    // The plain view's text field in use (wrapping or not, by the settings).
    static QWidget* plainTextField(TerminalControl* t);
    static NewEditField* textField(TerminalControl* t);  // the same, as its class
    // The window's content area (below the menu bar and toolbar).
    static QWidget* content(TerminalControl* t);
    // The window with that ID in the application (nullptr for none), and its ID.
    static TerminalControl* withId(qint64 id);
    static int windowId(TerminalControl* t);
    // The application's untouched start-up window (nullptr for none), and forgetting it.
    static TerminalControl* firstInstance();
    static void forgetFirstInstance();
    // The window's timers: the connection tick and the device monitor.
    static QTimer* connectionTimer(TerminalControl* t);
    static QTimer* deviceMonitor(TerminalControl* t);
    // One tick of each, as their timers run them.
    static void connectionTick(TerminalControl* t);
    static void deviceMonitorTick(TerminalControl* t, bool closedByError);
    // The status bar's labels, set from the settings and the connection.
    static void setStatusLabels(TerminalControl* t);
    static QLabel* statusLabel(TerminalControl* t, int index);
    // The rates the window offers for its port.
    static const QList<int>& baudRates(TerminalControl* t);
    // The window's mark that its port is open, set without opening one.
    static void markPortOpen(TerminalControl* t, bool open);
    // The receive buffer, made at the settings' size when the window has none yet.
    static CircularStringBuffer* receiveBufferMade(TerminalControl* t);
    // The files of the last send (set by a send or setSentFiles).
    static QStringList sentFiles(TerminalControl* t);
    // The running or last transfer's task (nullptr when none) and its receive target.
    static multiModem* transfer(TerminalControl* t);
    static QString receiveTarget(TerminalControl* t);
    // The message of the last connection error; empty for none.
    static QString lastConnectionError(TerminalControl* t);
    // Marks the window as closing (its close accepted), so that what it still owns goes quietly.
    static void markClosing(TerminalControl* t);
    // Opens the connection options over the window; the options dialog while it is open.
    static void openOptions(TerminalControl* t, bool modal);
    static QWidget* optionsDialog(TerminalControl* t);
    // Shows or hides the toolbar; switches the view (0 plain, 1 hex, 2 chart, 3 raster).
    static void showToolbar(TerminalControl* t, bool show);
    static void switchView(TerminalControl* t, int view);
    // Marks the settings changed (as an edit does).
    static void setChanged(TerminalControl* t, bool changed);
    // Draws what was received now, and forgets when it last drew (the next bytes draw at once).
    static void flushDisplay(TerminalControl* t);
    static void resetDisplayClock(TerminalControl* t);
    // The plain view's model; its whole text and its selected text.
    static PlainView& plainView(TerminalControl* t);
    static QString plainWholeText(TerminalControl* t);
    static QString plainSelectedText(TerminalControl* t);
    // Home (the buffer's start), Copy, and Find from the position held with the search text.
    static void homeDisplay(TerminalControl* t);
    static void copy(TerminalControl* t);
    static void setSearchText(TerminalControl* t, const QString& text);
    static int& findPos(TerminalControl* t);
    static void find(TerminalControl* t);
    static void setSearchFormat(TerminalControl* t, int format);  // 0 text, 1 hex
    // The hex view: its table, a cell's text, bytes per row and the selected bytes (first, last).
    static QTableWidget* hexTable(TerminalControl* t);
    static QString hexCellText(TerminalControl* t, int row, int column);
    static int hexBytesPerRow(TerminalControl* t);
    static QList<int>& hexSelection(TerminalControl* t);
    // Whether the display is paused (by the user or by the smart pause).
    static bool displayPaused(TerminalControl* t);
    // The menu bar's enabling brought up to date; the Edit menu's Copy and Select All.
    static void updateMenuBar(TerminalControl* t);
    static QAction* editCopy(TerminalControl* t);
    static QAction* editSelectAll(TerminalControl* t);
    // The plain and hex views' context menus, built into base; an item of the plain one run.
    static bool plainContextMenu(TerminalControl* t, QMenu* base);
    static void plainContextMenuAction(TerminalControl* t, QAction* item);
    static bool hexContextMenu(TerminalControl* t, QMenu* base);
    // The close event's questions and saving; true keeps the window open.
    static bool cancelClose(TerminalControl* t, bool appQuitting);
    // The window's capture.
    static CaptureFile& capture(TerminalControl* t);
    // Prints the view in use, asking with the print dialog or not.
    static bool print(TerminalControl* t, bool showDialog);
    // Where a styled printout's page is written.
    static QString styledPrintFileName();

private:
    TerminalControl* m_control = nullptr;
    QPointer<QWidget> m_widget;
};
