// SettingsDocument: a terminal window's settings as text and as a document on disk. It writes
// the settings text through the key table and applies one (each key's effect on the window
// right after the key), saves and loads settings files (the default settings merged in, then
// the port check with its questions, the automatic capture, connect and macro), stores the
// window in the session, keeps the baud rates the window offers and writes the error log.
// It owns the document's path (DocumentState); what it needs of the window goes through
// SettingsHost, which the window implements.
//
//   SettingsDocument doc(std::make_unique<MyHost>(...));
//   doc.saveSettings(name, false, false);   // asks for a file while there is no document
//   doc.LoadSettings(file, false);          // false: the file could not be read, nothing changed
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class DataConnection;
enum class SettingEffect;
class QWidget;
struct TerminalSettings;

// The document's run state; the window reaches it under these names.
struct DocumentState {
    QString Document;  // the settings file; empty: none
};

class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    virtual TerminalSettings& settings() = 0;
    // The window: its title and geometry, the parent of questions and the context of deferred
    // calls. A question's event loop may delete it, and this part with it.
    virtual QWidget* window() = 0;
    // Automation drives the window: no message boxes.
    virtual bool scripted() = 0;
    virtual bool changed() = 0;
    virtual void setChanged(bool changed) = 0;
    // The rates the window offers and its custom rate (the connection's).
    virtual QList<int>& baudRates() = 0;
    virtual int& customBaudrate() = 0;

    // ---- what keys do to the window ----
    virtual int maxTXHistorySize() = 0;
    virtual void resetTXHistoryIndex() = 0;
    // The receive buffer (made when missing) takes the capacity; false when it cannot.
    virtual bool setReceiveBufferCapacity(qint64 bytes) = 0;
    virtual qint64 receiveBufferCapacity() = 0;
    virtual void showToolbar(bool show) = 0;
    virtual void refreshInterval(int ms) = 0;
    virtual void applyWindowPosition() = 0;
    // After a settings text: what the values alone do not set (the hex columns, staying on
    // top, the view, the terminal mode, fonts, the timer, the toolbar), in that order.
    virtual void settingsApplied() = 0;

    // ---- loading a document ----
    virtual DataConnection* connection() = 0;
    virtual QString& customPortName() = 0;
    virtual bool& lostPort() = 0;
    // The connection options dialog (modal: its answer is in when this returns).
    virtual void openOptions(bool modal) = 0;
    virtual void startAutoCapture(bool defaultSettings) = 0;
    virtual void checkLineStates() = 0;
    virtual void connectPort() = 0;
    virtual void runMacroRecord(const QString& record) = 0;

    // ---- the error log ----
    virtual void logToView(const QByteArray& line) = 0;
    virtual void logToCapture(const QByteArray& line) = 0;
};

class SettingsDocument : public DocumentState {
public:
    explicit SettingsDocument(std::unique_ptr<SettingsHost> host);
    ~SettingsDocument();

    static const QString& extension();  // ".QuillmarSettings"

    // ---- the settings text ----
    QString RetrieveSettings(bool excludeWindowPos, bool excludePort);
    // An empty text resets every key to its default.
    void ApplySettings(const QString& text);
    // A key the written text has a line for (an empty macro list counts as none).
    bool ParameterExists(const QString& key);

    // ---- files and sessions ----
    // Saves to the document, or (none yet, or saveAs) to a file the user picks, or as the
    // default settings in the preferences folder; false when nothing was written.
    bool saveSettings(const QString& name, bool saveAs, bool asDefault);
    // Saves to file, which then becomes the document and names the window; false, with the
    // document and the title as they were, when it could not be written.
    bool saveSettingsTo(const QString& file);
    // Loads the default settings and then the file over them, unless defaultSettings; false
    // when the file could not be read (the settings and the document stay as they were).
    bool LoadSettings(const QString& file, bool defaultSettings);
    // The window's title without the changed mark.
    QString windowName();
    // A session's unsaved window: "_Temp" in the preferences folder.
    static bool IsATempDocument(const QString& file);
    void StoreSession();

    // ---- baud rates ----
    void GetBaudRates();
    int GetSerialBaudRate(int baudRate);
    QString baudRateText(int baudRate);
    int baudRateFromText(const QString& text);

    void logError(const QString& title, const QString& message, const QString& detail);

private:
    TerminalSettings& settings();
    void applyEffect(SettingEffect effect);
    // Writes the settings text (the default settings' when asDefault) to target; a failure
    // is shown unless scripted.
    bool writeSettings(const QString& target, bool asDefault);
    void confirmDefaultSaved(const QString& target);

    std::unique_ptr<SettingsHost> m_host;
};
