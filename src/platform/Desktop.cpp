#include "platform/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>

void RealDesktop::openUrl(const QUrl& url, Opened done)
{
    // Told once; a queued call keeps the answer out of the process object's own signals.
    auto answered = std::make_shared<bool>(false);
    auto answer = [done, answered](bool opened) {
        if (std::exchange(*answered, true) || !done)
            return;
        QTimer::singleShot(0, QCoreApplication::instance(), [done, opened] { done(opened); });
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        answer(false);
        return;
    }
    // No parent: a browser or mail program the opener waits for may outlive this program,
    // which must not kill it on the way out.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        answer(false);
        process->deleteLater();
    });
    QTimer::singleShot(m_keptMs, process, [answer] { answer(true); });
    process->start();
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
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();  // changing window flags hides a top-level window
}
