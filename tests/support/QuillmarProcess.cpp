/*
 * Starts the program as a child process with a prepared environment, gathers its output and waits
 * for it within limits of processor and wall time. The environment, the program path and the
 * session modifier take effect in start(), so they are set before it. output() moves what has
 * arrived into m_output, and waitForOutput() searches that whole store, so a text printed before
 * the wait began still counts.
 */
#include "QuillmarProcess.h"

#include "FailureRecord.h"
#include "prefs/PreferencesNew.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <unistd.h>

QuillmarProcess::QuillmarProcess() : m_env(QProcessEnvironment::systemEnvironment())
{
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(QStringLiteral("QT_LOGGING_RULES"),
                 QStringLiteral("quillmar.app.info=true;quillmar.prompter.info=true;qt.qpa.*=false"));
    // Qt's log goes to stderr by default; merged, it reaches output() together with stdout.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

QuillmarProcess::~QuillmarProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        FailureRecord::saveIfFailed();  // what the program showed, before it goes
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void QuillmarProcess::runOnDesktop(const QString& display, const QString& sessionBusAddress)
{
    setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    setEnv(QStringLiteral("DISPLAY"), display);
    setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
    // Inherited values could decide where the accessibility bus is or whether it is used, in place
    // of what the given session bus offers.
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "NO_AT_BRIDGE"})
        unsetEnv(QString::fromLatin1(name));
}

void QuillmarProcess::runInOwnSession()
{
    m_process.setChildProcessModifier([] { ::setsid(); });
}

void QuillmarProcess::seedPreferences()
{
    PreferencesNew pref(QStringLiteral("Quillmar"));
    // QFile::exists() follows a link and is false for a dangling one, so links need a test of
    // their own.
    if (QFile::exists(pref.PrefsFile()) || QFileInfo(pref.PrefsFile()).isSymLink())
        return;  // whatever a test put there, a dangling or looping link too
    pref.Put(QStringLiteral("Pref_AllowNotifications"), false);  // a store with no key is not written
    pref.WriteFile();
}

bool QuillmarProcess::start(const QStringList& arguments)
{
    seedPreferences();
    m_process.setProcessEnvironment(m_env);
    m_process.start(m_program.isEmpty() ? qEnvironmentVariable("QUILLMAR_BINARY") : m_program, arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    // Kept because processId() gives 0 once the process has ended, while waitWhileWorking() still
    // passes the ID on.
    m_pid = m_process.processId();
    return true;
}

QByteArray QuillmarProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}

QByteArray QuillmarProcess::lastLine()
{
    const QByteArray text = output().trimmed();
    // Without a newline lastIndexOf() gives -1, so the text is taken from 0, whole; at most its
    // last 500 bytes are returned.
    return text.mid(text.lastIndexOf('\n') + 1).right(500);
}

bool QuillmarProcess::waitForOutput(const QByteArray& needle, ChildBound bound)
{
    return waitWhileWorking([&] { return output().contains(needle); },
                            QStringLiteral("the output \"%1\"").arg(QString::fromUtf8(needle)), bound);
}

bool QuillmarProcess::waitForExit(ChildBound bound)
{
    if (!waitWhileWorking([&] { return m_process.state() == QProcess::NotRunning; }, QStringLiteral("the program's end"),
                          bound))
        return false;
    // Takes in what the program printed just before it ended.
    output();
    return true;
}
