#include "platform/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QWidget>

bool RealDesktop::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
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
