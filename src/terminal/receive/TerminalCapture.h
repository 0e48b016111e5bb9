// TerminalCapture: a terminal window's capture commands over its CaptureFile (which it
// owns): start with the error it reports, stop, pause, resume, the two file dialogs
// ("Capture to Text File" and "Select Capture File") and the automatic start from the
// settings (the file name made from them, the question when none is given, the optional
// name dialog). The window makes it with a TerminalCaptureHost and the application
// preferences (the capture folder, the date format) and services (error messages) it uses;
// none: the defaults and no messages.
//
//   capture.chooseAndStart();      // asks for a new file, then captures to it
//   capture.file().write(chunk, label, atOnce);
//   capture.stop();
//
// The dialogs run nested event loops: the window may be gone when one returns, and with it
// this part; each checks the window before it goes on.
#pragma once

#include "terminal/receive/CaptureFile.h"
#include "terminal/receive/ReceiveStages.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

struct AppPrefs;
class AppServices;
class QWidget;
struct CaptureSettings;
struct ReceiveSettings;

class TerminalCaptureHost {
public:
    virtual ~TerminalCaptureHost() = default;
    virtual const CaptureSettings& captureSettings() const = 0;
    virtual const ReceiveSettings& receiveSettings() const = 0;
    // The window: the dialogs' parent; gone (null through a QPointer) after a nested loop
    // that deleted it.
    virtual QWidget* window() = 0;
    virtual QString windowName() = 0;
    // Automation drives the window: no message boxes.
    virtual bool scriptIsRunning() = 0;
    virtual bool isClosing() = 0;
    // The window's settings file; empty: none.
    virtual QString document() = 0;
    virtual int hexBytesPerLine() const = 0;
    // The options of the Plain format's special-character filter.
    virtual SpecialCharOptions plainOptions() const = 0;
    // Started, stopped, paused or resumed: the menu item and buttons follow.
    virtual void stateChanged(bool stopped) = 0;
    // The options dialog on its capture page.
    virtual void openCaptureOptions() = 0;
    // The automatic capture's name dialog, when the window has one: it edits
    // CustomCaptureName and returns once it closed (the window may be gone then). Modal
    // within the window alone, or for the whole application.
    virtual bool hasCaptureNameDialog() = 0;
    virtual void askCaptureName(bool withinWindow) = 0;
};

class TerminalCapture : public CaptureSink {
public:
    TerminalCapture(std::unique_ptr<TerminalCaptureHost> host, AppPrefs* prefs, AppServices* services);
    ~TerminalCapture() override;

    CaptureFile& file() { return *m_file; }
    const CaptureFile& file() const { return *m_file; }

    // Starts capturing to file; a file that cannot be opened is reported (unless a script
    // runs) and the running capture, if any, goes on. Its failures, and the later ones of a
    // capture it starts, are reported modal within the window unless the user asked for the
    // start.
    bool start(const QString& path, bool append);
    void stop()
    {
        m_beforeChange();
        m_file->stop();
    }
    void pause()
    {
        m_beforeChange();
        m_file->pause();
    }
    void resume()
    {
        m_beforeChange();
        m_file->resume();
    }
    // Called before the capture starts, stops, pauses or resumes: the bytes received before
    // go where the capture stood when they came.
    void setBeforeChange(std::function<void()> before) { m_beforeChange = std::move(before); }
    bool write(const QByteArray& data, const QString& label, bool atOnce) override { return m_file->write(data, label, atOnce); }

    // Asks for a new file (suggesting a name with the window's title and the time) and
    // captures to it.
    void chooseAndStart();
    // Asks for an existing file and appends to it.
    void chooseAndAppend();
    // The automatic start: the folder and name from the settings (default settings: the
    // "Default" name). Its questions and errors are modal within the window unless the user
    // asked for the start.
    void startAuto(bool defaultSettings);

    // "YYYY-MM-DD HH-MM-SS-mmm" of now, as the suggested and automatic names carry it.
    static QString nameStamp();

private:
    class FileHost;
    bool startReporting(const QString& path, bool append, bool within);
    QString startFolder() const;
    void rememberFolder(const QString& file);

    std::unique_ptr<TerminalCaptureHost> m_host;
    AppPrefs* const m_prefs;
    AppServices* const m_services;
    std::unique_ptr<CaptureFile> m_file;
    std::function<void()> m_beforeChange = [] {};
    bool m_asking = false;  // the automatic start waits for its question
};
