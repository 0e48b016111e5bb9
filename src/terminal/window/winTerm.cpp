#include "terminal/window/winTerm.h"

winTerm::winTerm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Untitled_%1").arg(ID));
    resize(700, 480);
    setMinimumSize(250, 150);
}

winTerm::~winTerm() = default;

void winTerm::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void winTerm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}

bool winTerm::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}
