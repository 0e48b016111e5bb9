/*
 * Runs one outside program through QProcess and gathers what it prints. Bytes reach m_out and
 * m_err by two routes, the ready-read handlers while the event loop runs and a direct read in the
 * accessors and waitFinished(). Reading empties QProcess's buffer, so both routes can append
 * without taking a byte twice.
 */
#include "ClientProcess.h"
#include "TestPython.h"

#include <QTest>

ClientProcess::ClientProcess()
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_out += m_process.readAllStandardOutput(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_err += m_process.readAllStandardError(); });
}

ClientProcess::~ClientProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ClientProcess::start(const QString& program, const QStringList& arguments)
{
    m_process.start(program, arguments);
    // The state leaves Starting for Running or, when the program cannot start, for NotRunning, so
    // the second test tells the two apart.
    if (!QTest::qWaitFor([this] { return m_process.state() != QProcess::Starting; }, 10000)
        || m_process.state() != QProcess::Running)
        return false;
    // Kept now because QProcess reports 0 once the program has ended.
    m_pid = m_process.processId();
    return true;
}

bool ClientProcess::python(const QString& script, const QStringList& arguments)
{
    return start(testPython(), QStringList{QStringLiteral("-u"), QStringLiteral("-c"), script} + arguments);
}

bool ClientProcess::waitFinished(ChildBound bound)
{
    const bool done = waitOnChild(m_pid, QStringLiteral("the end of %1").arg(m_process.program()),
                                  [this] { return m_process.state() == QProcess::NotRunning; }, bound);
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
    if (!done)
        qWarning("its output: %s\nits errors: %s", m_out.right(1000).constData(), m_err.right(1000).constData());
    return done;
}

QByteArray ClientProcess::output()
{
    m_out += m_process.readAllStandardOutput();
    return m_out;
}

QByteArray ClientProcess::errors()
{
    m_err += m_process.readAllStandardError();
    return m_err;
}

QList<QByteArray> ClientProcess::lines()
{
    QByteArray text = output();
    text.replace("\r\n", "\n");
    QList<QByteArray> out = text.split('\n');
    // Only one empty piece goes: "a\n\n" splits into "a", "", "" and keeps its blank line.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

QList<QByteArray> ClientProcess::wholeLines()
{
    QByteArray text = output();
    // With no line end, lastIndexOf gives -1 and the text becomes empty; "a\nb" becomes "a\n".
    // Splitting then always leaves an empty last piece to remove.
    text.truncate(text.lastIndexOf('\n') + 1);
    text.replace("\r\n", "\n");
    QList<QByteArray> out = text.split('\n');
    out.removeLast();  // what follows the last line end
    return out;
}
