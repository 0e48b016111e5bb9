/*
 * Runs one program to its end inside a coroutine, reporting failure through the result's fields.
 */
#include "platform/CommandRunner.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <memory>
#include <qcoro/qcoroprocess.h>

QCoro::Task<CommandResult> RealCommandRunner::run(QString program, QStringList arguments, int timeoutMs)
{
    CommandResult result;
    // A missing program would otherwise cost the whole start time-out.
    if (QStandardPaths::findExecutable(program).isEmpty())
        co_return result;
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);

    auto coproc = qCoro(*process);
    result.started = co_await coproc.start(program, arguments, QIODevice::ReadOnly, std::chrono::milliseconds(timeoutMs));
    if (!result.started)
        co_return result;

    // The time-out applies to the start and to the run separately, so a call can last about twice
    // timeoutMs, plus the second allowed after a kill.
    const bool finished = co_await coproc.waitForFinished(std::chrono::milliseconds(timeoutMs));
    if (!finished) {
        result.timedOut = true;
        process->kill();
        // Lets the killed process end before its output is read and the QProcess is destroyed.
        co_await coproc.waitForFinished(std::chrono::milliseconds(1000));
    }
    result.output = process->readAll();
    // After a crash or a time-out exitCode keeps its initial -1.
    if (process->exitStatus() == QProcess::NormalExit && finished)
        result.exitCode = process->exitCode();
    co_return result;
}
