// QuillmarProcess: the built program (QUILLMAR_BINARY) run offscreen as a child process
// with the test's HOME and XDG folders and the application's info log on, so a test can
// wait for what it reports ("first instance", "opened <path>", "window shown: ...", and
// "asking: <text>" when a message box opens).
// The destructor kills a process that is still running.
//
//   QuillmarProcess first;
//   QVERIFY(first.start());
//   QVERIFY(first.waitForOutput("first instance"));
#pragma once

#include "TestProgress.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

class QuillmarProcess {
public:
    QuillmarProcess();
    ~QuillmarProcess();
    QuillmarProcess(const QuillmarProcess&) = delete;
    QuillmarProcess& operator=(const QuillmarProcess&) = delete;

    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    void unsetEnv(const QString& name) { m_env.remove(name); }
    // On an X display (xcb) with a session bus, where the program finds the accessibility bus
    // as a desktop offers it, switched on as while a screen reader runs.
    void runOnDesktop(const QString& display, const QString& sessionBusAddress);
    // Another copy of the program in place of QUILLMAR_BINARY.
    void setProgram(const QString& path) { m_program = path; }
    // Runs the program as the leader of a session of its own without a controlling terminal,
    // as a desktop starts it: a terminal device it opens without O_NOCTTY would become its
    // controlling terminal.
    void runInOwnSession();
    // Starts the program; a preferences file is written first when there is none, so the
    // program does not stop to ask for its first preferences.
    bool start(const QStringList& arguments = {});
    static void seedPreferences();
    // Waits until the output holds needle (the whole output so far is kept). A wait fails
    // once the program has shown no new output and used no processor time for stallMs, never
    // because a slow or busy machine (or a sanitizer build) takes long to start it.
    bool waitForOutput(const QByteArray& needle, int stallMs = 10000);
    // Waits for the end; false when it is not there.
    bool waitForExit(int stallMs = 10000);
    // Until done() holds while the program works.
    template <class Done>
    bool waitWhileWorking(Done done, int stallMs = 10000)
    {
        return waitOnProgress(done, [this] { return std::make_pair(output().size(), processCpuTicks(m_pid)); }, stallMs);
    }
    QByteArray output();
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QProcessEnvironment m_env;
    QByteArray m_output;
    QString m_program;
    qint64 m_pid = 0;
};
