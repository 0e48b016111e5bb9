// TerminalOutput: what a terminal window puts out of its views besides the capture:
// printing (the page setup shared by all windows for the run, the plain view's text laid
// out page by page in the text font or handed to the browser as a styled HTML page, the hex
// table through the list printer, the chart through the host) and saving text to a file
// the user picks. It reads the views through their part (TerminalViews), keeps the page
// setup and save folder in the application preferences and reports through the
// application services (none: neither), and reaches the rest of the window through
// OutputHost.
//
//   output.print(true);              // dialogs, then the view in use
//   output.printPlain(&painter, &printer);
//   output.saveText(bytes);          // appended to a chosen regular file
//
// The page setup, print and file dialogs run nested event loops: the window (and this part
// with it) may be gone when one returns; each checks before it goes on.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct AppPrefs;
class AppServices;
class QPainter;
class QPrinter;
class QTableWidget;
class QWidget;
class TerminalViews;
struct ReceiveSettings;
struct ViewSettings;

class OutputHost {
public:
    virtual ~OutputHost() = default;
    virtual const ViewSettings& viewSettings() const = 0;
    virtual const ReceiveSettings& receiveSettings() const = 0;
    // The window: the dialogs' parent.
    virtual QWidget* window() = 0;
    virtual QString windowName() = 0;
    // Automation drives the window: no message boxes.
    virtual bool scriptIsRunning() = 0;
    // The hex table as the list printer prints it (made at its first use).
    virtual QTableWidget* hexList() = 0;
    virtual void printChart(QPainter* page) = 0;
    // A printout that failed, shown over the window (and kept in its error log).
    virtual void printError(const QString& title, const QString& message, const QString& explanation) = 0;
};

class TerminalOutput {
public:
    TerminalOutput(std::unique_ptr<OutputHost> host, TerminalViews& views, AppPrefs* prefs, AppServices* services);
    ~TerminalOutput();

    // The page setup dialog; OK keeps the setup for every window of the run.
    bool pageSetup();
    // Prints the view in use (the raster view prints nothing). With the dialog it asks for
    // the page setup first when none is kept yet. The styled-print preference sends the
    // plain view to the browser instead.
    bool print(bool showDialog);
    void printPlain(QPainter* page, QPrinter* setup);
    void printHex(QPainter* page, QPrinter* setup);
    // The plain view as a styled HTML page in the user's private runtime folder, opened by
    // the desktop. The part keeps one page at a time.
    void printStyled();
    // The styled printout's file in the user's private runtime folder, named by the time to
    // the second; empty without such a folder.
    static QString styledPrintFileName();
    // Takes the last styled page away (when printing again and when the window closes).
    void removeStyledPrintPage();
    QString styledPrintPage() const { return m_styledPrintPage; }

    // Appends data to a file chosen in a save dialog (text as UTF-8, buffer contents byte
    // for byte). Only a regular file is written, opened without blocking; a failure is
    // reported unless a script runs.
    void saveText(const QByteArray& data);
    QString LastSaveFolder;

private:
    QString plainPrintPage();

    std::unique_ptr<OutputHost> m_host;
    TerminalViews& m_views;
    AppPrefs* const m_prefs;
    AppServices* const m_services;
    QString m_styledPrintPage;
};
