// SessionWindowOps: what the session store needs of the terminal windows it reopens. The
// application fills it (App::SessionWindows) once its document handling exists; a store
// without it reports every entry as "Error loading: ".
#pragma once

#include <QString>
#include <functional>

class QWidget;

// What the store needs of the terminal windows it reopens.
struct SessionWindowOps {
    // Opens a settings file in a terminal window (an already open window showing it is
    // returned instead) and returns it, or nullptr when the file cannot be loaded.
    std::function<QWidget*(const QString& path)> openDocument;
    // For a window opened from a temporary settings file: forget its document and show it
    // under the session's name.
    std::function<void(QWidget* window, const QString& name)> detachFromTemp;
};
