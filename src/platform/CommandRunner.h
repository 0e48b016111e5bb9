// CommandRunner: runs an outside program with an argument list (never a shell string) and
// hands back its exit code and output. Used for the ping before a TCP connect. The run is
// a coroutine, so the window keeps working while the program runs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

struct CommandResult {
    bool started = false;  // false when the program could not be started (not installed)
    bool timedOut = false;
    int exitCode = -1;
    QByteArray output;     // standard output and standard error, merged
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual QCoro::Task<CommandResult> run(QString program, QStringList arguments, int timeoutMs) = 0;
};

// Runs the program with QProcess under LC_ALL=C, so its output can be parsed.
class RealCommandRunner final : public CommandRunner {
public:
    QCoro::Task<CommandResult> run(QString program, QStringList arguments, int timeoutMs) override;
};
