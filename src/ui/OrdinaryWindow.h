// Whether a widget's window is one a user works in (a main window, dialog or tool window)
// rather than a pop-up, tool tip or splash screen.
#pragma once

#include <QWidget>

inline bool isOrdinaryWindow(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool: return true;
    default: return false;  // pop-ups, tool tips, splash screens
    }
}
