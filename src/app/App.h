// App: the application object. It owns the shared objects of the whole run (the seams to
// people and desktop, and later the stores, registries and servers) and runs start-up
// (Event_Open) and the opening of documents and windows.
#pragma once

#include "platform/Seams.h"

#include <QApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();

    Seams& seams() { return m_seams; }

    // Start-up, after the event loop exists: settles the instance, creates the shared
    // objects and opens the first window.
    void Event_Open();
    // Opens one new, untitled terminal window.
    void Event_NewDocument();

    // ---- Preferences and persistent stores (src/prefs/) ----

    // ---- Shared conversions, port and baud-rate lists, file types (src/prefs/, src/system/, src/connection/) ----

    // ---- Application core: documents, sessions, errors, crash report (src/app/) ----

    // ---- Single instance and system integration (src/system/) ----

private:
    Seams m_seams;
};
