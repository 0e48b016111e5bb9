// The application's way to make and recognise terminal windows (TerminalWindowFactory.h).
#include "terminal/control/TerminalWindowFactory.h"

#include "terminal/window/winTerm.h"

namespace TerminalWindows {

// The window deletes itself when closed, so the caller must not delete it afterwards or keep a
// plain pointer past that point.
winTerm* make(WindowRegistry* registry)
{
    auto* w = new winTerm(registry);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

// Gives null for a null object or one that is not a terminal window.
winTerm* of(QObject* object) { return qobject_cast<winTerm*>(object); }
QWidget* widget(winTerm* window) { return window; }
TerminalControl* control(winTerm* window) { return window; }
void setPortCount(winTerm* window, int count) { window->PortCount = count; }

// The factories are static members, so one call serves all terminal windows and replaces earlier
// ones.
void setDialogFactories(std::function<QDialog*(DialogTerminal*, const QString&)> fileXferConfig,
                        std::function<QWidget*(DialogTerminal*)> captureFilename)
{
    winTerm::createFileXferConfig = std::move(fileXferConfig);
    winTerm::createCaptureFilenameDialog = std::move(captureFilename);
}

} // namespace TerminalWindows
