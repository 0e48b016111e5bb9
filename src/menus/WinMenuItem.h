// WinMenuItem: an item of the Window menu. The menu's own first item ("No open windows")
// is one; the entries that stand for open windows are added at run time.
#pragma once

#include <QAction>

class WinMenuItem : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;
};
