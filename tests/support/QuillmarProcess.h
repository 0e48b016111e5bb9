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
    // Waits until the output holds needle (the whole output so far is kept). Fails by itself
    // once the program has used bound.cpuMs of processor time or bound.wallMs have passed
    // without it (waitOnChild in TestProgress.h), with a warning that says which, and the
    // output's last line.
    bool waitForOutput(const QByteArray& needle, ChildBound bound = {});
    // Waits for the end; false when it is not there.
    bool waitForExit(ChildBound bound = {});
    // Until done() holds while the program works; `what` names it in the warning.
    template <class Done>
    bool waitWhileWorking(Done done, const QString& what = QStringLiteral("the program's work"), ChildBound bound = {})
    {
        if (waitOnChild(m_pid, what, done, bound))
            return true;
        qWarning("the program's last output: %s", lastLine().constData());
        return false;
    }
    QByteArray output();
    QProcess& process() { return m_process; }

private:
    QByteArray lastLine();

    QProcess m_process;
    QProcessEnvironment m_env;
    QByteArray m_output;
    QString m_program;
    qint64 m_pid = 0;
};
