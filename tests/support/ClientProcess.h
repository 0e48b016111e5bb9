// ClientProcess: an outside program (python3, curl) run as a client of a server in this
// test's own event loop. It starts at once and is waited for with the event loop running,
// so the server it talks to keeps answering.
//
//   ClientProcess c;
//   QVERIFY(c.python(script, {QString::number(port)}));
//   QVERIFY(c.waitFinished());
//   QCOMPARE(c.lines().value(0), "REPLY 7 255 255 ");
#pragma once

#include "TestProgress.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class ClientProcess {
public:
    ClientProcess();
    ~ClientProcess();  // kills a client still running

    bool start(const QString& program, const QStringList& arguments);
    // python3 -u -c script arguments...
    bool python(const QString& script, const QStringList& arguments = {});
    // Waits for its end; false, with a warning that says why, once it has used bound.cpuMs
    // of processor time or bound.wallMs have passed (waitOnChild in TestProgress.h).
    bool waitFinished(ChildBound bound = {});
    bool finished() const { return m_process.state() == QProcess::NotRunning; }

    int exitCode() const { return m_process.exitCode(); }
    QByteArray output();
    QByteArray errors();
    // Standard output split at line ends (no empty last line).
    QList<QByteArray> lines();
    // Only the lines that have ended: a line the client is still writing is left out.
    QList<QByteArray> wholeLines();

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    qint64 m_pid = 0;
};
