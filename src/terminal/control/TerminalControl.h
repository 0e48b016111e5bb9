// TerminalControl: what the application core and the automation commands ask of a terminal
// window, without knowing the window's class. The terminal window implements it with
// one-line forwarders (terminal/window/winTerm_control.cpp); tests may implement it with a
// plain object. It hands out the parts a caller works on directly (settings, connection,
// receive buffer) and names the window operations they run.
//
//   if (TerminalControl* t = TerminalControl::of(registry.windowWithId(id)))
//       t->startCapture(path, false);
//   for (TerminalControl* t : TerminalControl::openTerminals()) ...
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CircularStringBuffer;
class DataConnection;
class QObject;
class TerminalConnection;
struct TerminalSettings;

// Declared with the settings groups (terminal/settings/SettingsGroup.h).
template <class Group>
Group& settingsGroup(TerminalSettings& s);

class TerminalControl {
public:
    // The control of a terminal window; nullptr for none or any other object.
    static TerminalControl* of(QObject* window);
    // The registered terminal windows of the application's registry, in the order they
    // registered; none without a registry.
    static QList<TerminalControl*> openTerminals();

    // The window itself (show, close, title, stacking).
    virtual QWidget* widget() = 0;

    // ---- Window ----
    // Closes the window; appQuitting tells the close check that the application quits.
    // False when it stays open.
    virtual bool closeWindow(bool appQuitting) = 0;
    // The window is being closed (its close has been accepted).
    virtual bool closing() const = 0;
    // The window the user opened over this one (its options, a sub-dialog, the macros, the
    // find or chart dialogs) that keeps a close nobody can be asked about until the user
    // closes it; none when no such window is up (a question or a progress window is none).
    virtual QWidget* closeHeldByUser() = 0;
    // The title without the unsaved mark, trimmed.
    virtual QString windowName() = 0;
    // The window's mark that an automation command runs on it: operations ask nothing.
    virtual bool scripted() const = 0;
    virtual void setScripted(bool scripted) = 0;
    virtual void logError(const QString& title, const QString& message, const QString& detail) = 0;
    // Prints the received data without asking; false when nothing was printed.
    virtual bool printData() = 0;
    virtual void pauseDisplay(bool pause) = 0;
    virtual void refreshViews() = 0;
    // Toolbar labels and buttons, and the chart, taken again after an appearance change.
    virtual void appearanceChanged() = 0;
    // Rebuilds the macro items of the window's own Macros menu and its toolbar's macro button.
    virtual void rebuildMacrosMenu(bool withShortcuts) = 0;
    virtual void updateMacroButton() = 0;

    // ---- Settings and document ----
    virtual TerminalSettings& terminalSettings() = 0;
    // One group of the settings, for a caller that includes only that group's header:
    //   t->settings<ConnectionSettings>().PortName = name;
    template <class Group>
    Group& settings()
    {
        return settingsGroup<Group>(terminalSettings());
    }
    // The settings file the window was loaded from or last saved to; empty when never saved.
    virtual QString document() const = 0;
    virtual void setDocument(const QString& path) = 0;
    virtual bool tempDocument() const = 0;
    // The settings are changed and not saved.
    virtual bool settingsChanged() const = 0;
    // Reads the settings file into the window (empty path: the default settings); false
    // when the file cannot be read.
    virtual bool loadSettingsFile(const QString& path) = 0;
    virtual bool saveSettingsFile(const QString& name, bool saveAs, bool asDefault) = 0;
    // Saves to path, which becomes the document once written; false, the document and the
    // title as they were, when it could not be.
    virtual bool saveSettingsTo(const QString& path) = 0;
    virtual QString settingsText(bool excludeWindowPos, bool excludePort) = 0;
    virtual void applySettingsText(const QString& text) = 0;
    virtual bool hasParameter(const QString& key) = 0;
    // Hands the serial settings to an open port.
    virtual void applyPortOptions() = 0;

    // ---- Connection ----
    // The window's connection; none while it has not made one.
    virtual DataConnection* connection() = 0;
    virtual bool portOpen() const = 0;
    // A TCP client's ping or connect is under way; the part signals its end
    // (TerminalConnection::connectEnded).
    virtual bool connectPending() const = 0;
    virtual TerminalConnection* connectionPart() = 0;
    virtual void connectPort() = 0;
    virtual void disconnectPort() = 0;
    // Stops the connection timer: no more polling, receiving or error processing.
    virtual void stopPolling() = 0;
    // Closes the connection, leaving portOpen() false.
    virtual void stopConnection() = 0;
    virtual int lastSerialError() const = 0;
    virtual void flushPort() = 0;
    virtual void resetPort() = 0;
    // A break of seconds (0: 1.2 character times), ended by the window's timer.
    virtual void sendTimedBreak(double seconds) = 0;
    virtual void setBreak(bool on) = 0;
    virtual bool breakSet() const = 0;
    enum class Line { DTR, RTS, CTS, DSR, DCD, RI };
    virtual bool lineState(Line line) = 0;
    // DTR and RTS only.
    virtual void setLineState(Line line, bool on) = 0;

    // ---- Data ----
    // Sends what the user would: macros, pacing and local echo apply. False when the
    // connection cannot send now (none, closed, or a server still waiting for its client):
    // the data then goes nowhere.
    virtual bool sendData(const QByteArray& data) = 0;
    virtual QByteArray enterKeyBytes(const QByteArray& text) = 0;
    virtual qint64 bytesLeftToSend() const = 0;
    // Takes in what the connection holds.
    virtual void readReceived() = 0;
    // Hands data to the receive path as if it had arrived.
    virtual void injectReceived(const QByteArray& data) = 0;
    // The same for a script's text, which may be large: behind what was read before it,
    // through the receive path a piece a pass of the event loop, the first at once. Ends once
    // all of it went through, or it was dropped (nothing may be received now), or the window
    // went.
    virtual QCoro::Task<> receiveInTurn(QByteArray data) = 0;
    // The receive buffer the views draw from; none before the window made it.
    virtual CircularStringBuffer* receiveBuffer() = 0;
    virtual void clearData() = 0;
    // Appends text to the plain view (an empty text settles keyword formatting).
    virtual void appendViewText(const QByteArray& text) = 0;
    // A script's text for the plain view (appendViewText, keyword formatting settled), behind
    // the texts handed in before it: a small one at once while none waits, else drawn with the
    // others waiting, a slice a pass of the event loop (DisplayTextQueue). Only the plain view
    // takes text: in another it is dropped. Ends once it was drawn or dropped, or the window went.
    virtual QCoro::Task<> showTextInTurn(QByteArray text) = 0;
    virtual void clearViews() = 0;
    virtual void setDisplayOn(bool on) = 0;

    // ---- Capture and files ----
    virtual bool startCapture(const QString& file, bool append) = 0;
    virtual void stopCapture() = 0;
    virtual void pauseCapture() = 0;
    virtual void resumeCapture() = 0;
    // The paths of the latest send, which Send Again repeats.
    virtual void setSentFiles(const QStringList& files) = 0;
    // Sends a text file through the window's queue, as its menu does (TransmitQueue): true
    // once the file was handed on to be sent, false when it was refused, or let go at Cancel,
    // a closed connection or the window's end before that.
    virtual QCoro::Task<bool> sendTextFile(const QString& file) = 0;
    virtual bool transferRunning() const = 0;
    virtual void sendFiles(const QStringList& files, int mode) = 0;
    // The target of the latest receive, which Receive Again repeats.
    virtual void setReceiveTarget(const QString& target) = 0;
    virtual void receiveFiles(const QString& target, int mode) = 0;
    // The latest transfer's status code; 0 without one.
    virtual qint64 transferStatus() const = 0;

protected:
    ~TerminalControl() = default;
};

// A TerminalControl that reads as null once its window is destroyed, as a QPointer does:
// for holding a window across an event loop or an await.
class TerminalPointer {
public:
    TerminalPointer() = default;
    TerminalPointer(TerminalControl* control) : m_control(control), m_window(control ? control->widget() : nullptr) {}

    TerminalControl* get() const { return m_window ? m_control : nullptr; }
    TerminalControl* operator->() const { return get(); }
    operator TerminalControl*() const { return get(); }

private:
    TerminalControl* m_control = nullptr;
    QPointer<QWidget> m_window;
};
