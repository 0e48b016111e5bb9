// OptionsTerminal: what the connection options dialog needs of the terminal window it edits.
// The settings are the window's own fields, reached by concern (the same structs winTerm
// inherits, so every field keeps its name); the rest are the few computed properties and
// operations the dialog calls when it opens, on OK and when it closes. WinTermOptions adapts
// a real winTerm; tests hand the dialog a fake that records the calls.
//
//   OptionsTerminal& t = ...;
//   t.connection().BaudRate = 115200;
//   if (t.connection().PortOpen) t.SetPortOptions();
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class BetterToolbarButton;
class QWidget;
struct CaptureState;
struct ConnectionState;
struct ReceiveState;
struct TransmitState;
struct ViewState;
struct WindowState;

class OptionsTerminal {
public:
    virtual ~OptionsTerminal() = default;

    // ---- The settings ----
    virtual ConnectionState& connection() = 0;
    virtual TransmitState& transmit() = 0;
    virtual ReceiveState& receive() = 0;
    virtual ViewState& view() = 0;
    virtual CaptureState& capture() = 0;
    virtual WindowState& window() = 0;

    // ---- The window ----
    // The terminal window itself: the dialog's parent and the target of stay-on-top.
    virtual QWidget* widget() = 0;
    // The window's name: its title without the unsaved mark "*", trimmed.
    virtual QString WindowTitle() = 0;
    // The names of the open terminal windows, in window order (this one included).
    virtual QStringList terminalNames() = 0;
    virtual void Changed(bool changed) = 0;

    // ---- Computed properties ----
    virtual bool ShowToolbar() = 0;
    virtual void ShowToolbar(bool show) = 0;
    virtual int RefreshInterval() = 0;
    virtual void RefreshInterval(int ms) = 0;  // also re-times the connection timer
    virtual void PauseDisplay(bool pause) = 0;

    // ---- Operations ----
    virtual void GetBaudRates() = 0;  // rebuilds BaudRates from the application's list
    // Gives the receive buffer a new capacity, keeping its newest bytes; false when the
    // memory cannot be had (the old capacity stays). receiveBufferSize() reads it back.
    virtual bool resizeReceiveBuffer(qint64 size) = 0;
    virtual qint64 receiveBufferSize() = 0;
    virtual void SetTerminalMode(int mode) = 0;
    virtual void setConnectionType(int type) = 0;  // 0 serial, 1 TCP, 2 NULL
    // Puts the serial settings into force on the open port and resets it.
    virtual void SetPortOptions() = 0;
    virtual void SetStatusLabels() = 0;
    virtual void ApplyFontSettings() = 0;
    virtual void InitializeToolbar() = 0;
    // The items the toolbar holds now, in toolbar order (also while it is hidden).
    virtual QList<BetterToolbarButton*> toolbarItems() = 0;
    virtual void HideInvisibleCanvas() = 0;
};
