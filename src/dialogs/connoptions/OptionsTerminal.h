// OptionsTerminal: what the connection options dialog needs of the terminal window it edits.
// The dialog shows the window's settings, edits a copy of them and hands the copy back on OK
// through assignSettings, which puts it in place and then applies what the settings alone do
// not (fonts, toolbar, refresh timer, terminal mode, the connection's transport, an open
// port's options), in one fixed order. The rest are the few pieces of the window's run state the
// dialog shows or binds, and the operations it calls. WinTermOptions (terminal/window) adapts a real winTerm;
// tests hand the dialog a fake that records the calls.
//
//   TerminalSettings edited = t.settings();
//   edited.BaudRate = 115200;
//   t.assignSettings(edited, {.portSettingsChanged = true});
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class BetterToolbarButton;
class QWidget;
struct TerminalSettings;

// What the dialog saw change besides the values themselves.
struct OptionsAssignment {
    bool displayRefresh = false;       // a display option changed: the view is redrawn
    bool portSettingsChanged = false;  // the port, rate or framing was touched
};

class OptionsTerminal {
public:
    virtual ~OptionsTerminal() = default;

    // ---- The settings ----
    virtual const TerminalSettings& settings() = 0;
    // Makes `edited` the window's settings and applies it: the port's lost state is forgotten
    // when the port changed, then fonts, toolbar, refresh interval, status labels, the changed
    // mark, staying on top, the display, terminal mode, the connection's transport for the
    // port name and the options of an open port that has a baud rate, in that order.
    void assignSettings(const TerminalSettings& edited, const OptionsAssignment& how);

    // ---- The window ----
    // The terminal window itself: the dialog's parent and the target of stay-on-top.
    virtual QWidget* widget() = 0;
    // The window's name: its title without the unsaved mark "*", trimmed.
    virtual QString windowName() = 0;
    // The names of the open terminal windows, in window order (this one included).
    virtual QStringList terminalNames() = 0;
    virtual void setChanged(bool changed) = 0;

    // ---- Run state the dialog shows or binds ----
    virtual bool portOpen() = 0;
    virtual QString customPortName() = 0;
    // The rates the window offers (after GetBaudRates); a custom rate joins them.
    virtual QList<int> baudRates() = 0;
    virtual void setCustomBaudrate(int rate) = 0;
    // The options dialog open over the window (null: none) and the window bound to it.
    virtual void setOptionsDialog(QWidget* dialog) = 0;
    virtual QWidget* optionsDialog() = 0;
    virtual void setBoundWindow(QWidget* window) = 0;
    // The page shown last, and whether the advanced page is offered.
    virtual int lastOptionsPage() = 0;
    virtual void setLastOptionsPage(int page) = 0;
    virtual bool expertMode() = 0;
    virtual void setExpertMode(bool on) = 0;
    // Every button the toolbar can hold (also those not on it).
    virtual QList<BetterToolbarButton*> toolbarButtons() = 0;
    // The macro manager opened over the dialog changes the window's macros at once, not on OK.
    virtual void setMacros(const QStringList& records) = 0;

    // ---- Operations ----
    virtual void GetBaudRates() = 0;  // rebuilds the rates from the application's list
    // Gives the receive buffer a new capacity, keeping its newest bytes, and the window's
    // RXBufferSize with it; false when the memory cannot be had (the old capacity stays).
    // receiveBufferSize() reads it back.
    virtual bool resizeReceiveBuffer(qint64 size) = 0;
    virtual qint64 receiveBufferSize() = 0;
    virtual void pauseDisplay(bool pause) = 0;
    // The items the toolbar holds now, in toolbar order (also while it is hidden).
    virtual QList<BetterToolbarButton*> toolbarItems() = 0;
    virtual void hideInvisibleCanvas() = 0;

protected:
    // The steps of assignSettings.
    virtual void replaceSettings(const TerminalSettings& edited) = 0;
    virtual void forgetLostPort() = 0;
    virtual void ApplyFontSettings() = 0;
    virtual void setToolbarShown(bool show) = 0;
    virtual void initializeToolbar() = 0;
    virtual void setRefreshInterval(int ms) = 0;  // also re-times the connection timer
    virtual void showStatus() = 0;
    virtual void SetTerminalMode(int mode) = 0;
    // The connection's transport for the port name (DataConnection::usePortName), and
    // whether it runs at a baud rate, so that the serial settings apply to it.
    virtual void usePortName(const QString& name) = 0;
    virtual bool portHasBaudRate() = 0;
    // Puts the serial settings into force on the open port and resets it.
    virtual void setPortOptions() = 0;
};
