// HelperProcess: a program a test needs running beside it (an X server, a bus, a bus
// launcher), started in a process group of its own. stop(), and the destructor, end the
// whole group, so what the helper started in turn goes with it, also when the test fails:
// SIGTERM first, SIGKILL for whatever is still there after a time-out. A helper also gets
// SIGTERM when the test process dies without stopping it.
//
//   HelperProcess server;
//   QVERIFY(server.start(QStringLiteral("Xvfb"), {...}));
//   const QByteArray line = server.waitForLine();
#pragma once

#include "TestProgress.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class HelperProcess {
public:
    HelperProcess();
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The environment starts as the test's own.
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    void unsetEnv(const QString& name) { m_env.remove(name); }
    // Starts the program; a helper stopped before may be started again.
    bool start(const QString& program, const QStringList& arguments);
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // Waits, with the event loop running, until standard output holds a whole line, and
    // takes that line without its end; empty when the helper ended, or used bound.cpuMs of
    // processor time or bound.wallMs passed first (waitOnChild in TestProgress.h).
    QByteArray waitForLine(ChildBound bound = {});
    QByteArray errors();
    void stop();

private:
    QProcess m_process;
    QProcessEnvironment m_env;
    QByteArray m_out;
    QByteArray m_err;
    qint64 m_group = 0;
};
