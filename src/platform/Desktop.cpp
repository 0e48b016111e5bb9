#include "platform/Desktop.h"

#include "platform/CommandRunner.h"
#include "platform/CoopTask.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>

namespace {

constexpr int kQueryMs = 5000;  // one xdg-mime question

// What the caller is told: opened (perhaps only for now, while the opener runs), and once
// the opener ended, whether it failed. Each from the event loop, never from inside a call.
class Outcome {
public:
    explicit Outcome(Desktop::Opened done) : m_done(std::move(done)) {}
    void openedForNow()
    {
        if (!m_final && !std::exchange(m_toldOpened, true))
            tell(true);
    }
    void ended(bool opened)
    {
        if (std::exchange(m_final, true))
            return;
        if (!opened)
            tell(false);
        else if (!m_toldOpened)
            tell(true);
    }

private:
    void tell(bool opened)
    {
        if (m_done)
            QTimer::singleShot(0, QCoreApplication::instance(), [done = m_done, opened] { done(opened); });
    }
    Desktop::Opened m_done;
    bool m_toldOpened = false;
    bool m_final = false;
};

bool isWebOrFile(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || url.isLocalFile();
}

// The types whose default program would open the URL.
QStringList handlerTypes(const QUrl& url)
{
    if (url.isLocalFile())
        return {QMimeDatabase().mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension).name()};
    QStringList types{QStringLiteral("x-scheme-handler/") + url.scheme().toLower()};
    if (isWebOrFile(url))
        types << QStringLiteral("text/html");
    return types;
}

// Whether the desktop has a program for the URL; true when that cannot be told.
QCoro::Task<bool> handlerExists(QUrl url)
{
    bool asked = false;
    for (const QString& type : handlerTypes(url)) {
        const QStringList arguments{QStringLiteral("query"), QStringLiteral("default"), type};
        const CommandResult r = co_await seams().commandRunner().run(QStringLiteral("xdg-mime"), arguments, kQueryMs);
        if (!r.started || r.timedOut)
            co_return true;
        asked = true;
        if (r.exitCode == 0 && !r.output.trimmed().isEmpty())
            co_return true;
    }
    // The browsers xdg-open tries where no default is set.
    if (isWebOrFile(url)
        && (!qEnvironmentVariableIsEmpty("BROWSER") || !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty()))
        co_return true;
    co_return !asked;
}

void runOpener(const QString& opener, const QUrl& url, int keptMs, const std::shared_ptr<Outcome>& outcome)
{
    // No parent: a browser or mail program the opener waits for may outlive this program,
    // which must not kill it on the way out.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, outcome](int code, QProcess::ExitStatus status) {
        outcome->ended(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, outcome](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        outcome->ended(false);
        process->deleteLater();
    });
    QTimer::singleShot(keptMs, process, [outcome] { outcome->openedForNow(); });
    process->start();
}

}  // namespace

void RealDesktop::openUrl(const QUrl& url, Opened done)
{
    auto outcome = std::make_shared<Outcome>(std::move(done));
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        outcome->ended(false);
        return;
    }
    auto* task = new CoopTask(QCoreApplication::instance());
    QObject::connect(task, &CoopTask::finished, task, &QObject::deleteLater);
    task->start([opener, url, keptMs = m_keptMs, outcome](CoopToken token) -> QCoro::Task<> {
        const bool handled = co_await handlerExists(url);
        if (!token.alive())
            co_return;
        if (handled)
            runOpener(opener, url, keptMs, outcome);
        else
            outcome->ended(false);
    });
}

bool RealDesktop::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool RealDesktop::revealInFolder(const QString& path)
{
    // Linux file managers have no common "select this file" call; opening the folder is
    // what every desktop understands.
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void RealDesktop::beep()
{
    QApplication::beep();
}

void RealDesktop::flash(QWidget* window)
{
    if (window)
        QApplication::alert(window);
}

void RealDesktop::setStayOnTop(QWidget* window, bool onTop)
{
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window->isVisible();
    const bool hadKeyboard = window->isActiveWindow();
    // Changing window flags hides a top-level window, which is shown again here. A window
    // without the keyboard goes and comes back quietly (a message lets go of the terminals
    // kept on top and takes them back): it takes no keyboard, and the window registry keeps
    // its place.
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet || !hadKeyboard);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}
