// DialogTerminal: what the dialogs and small windows a terminal window opens over itself ask
// of it (find, macros, send string, send progress, custom port, TCP configuration, capture
// file name, transfer protocol, chart and trace properties). The terminal window implements
// it; a dialog holds its opener as a QWidget and asks `DialogTerminal::of(opener)` each time,
// which is null once the window is gone or is being destroyed. The accessors returning
// references give the window's own fields, which a dialog reads when it opens and writes
// when it closes.
//
//   if (DialogTerminal* t = DialogTerminal::of(opener()))
//       t->customPortName() = txtPort()->text();
#pragma once

#include "dialogs/FindTarget.h"
#include "terminal/settings/SettingsGroup.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class DataConnection;
class TransmitThread;
struct TerminalSettings;

class DialogTerminal : public FindTarget {
public:
    static DialogTerminal* of(QWidget* window) { return dynamic_cast<DialogTerminal*>(window); }

    // ---- The window ----
    virtual QWidget* widget() = 0;  // the dialogs' parent; its title names them
    virtual TerminalSettings& terminalSettings() = 0;
    // One group of the settings: t->settings<ChartSettings>().ChartTitle.
    template <class Group>
    Group& settings()
    {
        return settingsGroup<Group>(terminalSettings());
    }
    virtual void setChanged(bool changed) = 0;  // the unsaved mark
    // The dialog bound to the window (a modal one shown over it); dialogs release it on close.
    virtual QPointer<QWidget>& boundDialog() = 0;
    // Shows a dialog over the window, modally or not (a nested event loop when modal).
    virtual void showOverTerminal(QWidget* dialog, bool modal) = 0;
    virtual bool closing() const = 0;  // the window has started closing
    virtual void hideInvisibleCanvas() = 0;
    virtual void refreshViews() = 0;  // redraws the view from the settings (the chart's too)
    // Zooms the chart by `step`, taking the automatic limits back when asked.
    virtual void zoomChart(int step, bool restoreAutoLimits) = 0;

    // ---- Values the sub-dialogs fill in ----
    virtual QString& customPortName() = 0;
    virtual QString& customCaptureName() = 0;
    virtual bool& fileXferAbort() = 0;  // true unless the transfer dialog ended with OK

    // ---- Find (hex) ----
    virtual int searchFormat() = 0;  // 0 text, 1 hex
    // Finds `text` from the top in that format.
    virtual void findInFormat(const QString& text, int format) = 0;

    // ---- Macros ----
    virtual void updateMacroButton() = 0;

    // ---- Sending ----
    virtual bool portOpen() const = 0;
    // The text with its line endings turned into the window's Enter sequence.
    virtual QByteArray enterKeyBytes(const QByteArray& text) = 0;
    virtual void send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress,
                      bool raw) = 0;
    virtual QList<QPointer<QWidget>>& sendStringWindows() = 0;
    virtual QPointer<QWidget>& sendProgressWindow() = 0;
    virtual TransmitThread* transmitThread() = 0;  // null when none runs
    virtual DataConnection* connection() = 0;

protected:
    ~DialogTerminal() = default;
};
