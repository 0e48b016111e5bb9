// TerminalWindows: how the application makes and recognises terminal windows without the
// window's header. The window travels as a declared `winTerm*` (the application's
// services hand it out so); everything asked of it goes through its TerminalControl.
// Defined beside the window (terminal/window/winTerm.cpp).
//
//   winTerm* w = TerminalWindows::make(registry);    // registers as it opens
//   TerminalControl* t = TerminalWindows::control(w);
#pragma once

#include <QString>
#include <functional>

class DialogTerminal;
class QDialog;
class QObject;
class QWidget;
class TerminalControl;
class WindowRegistry;
class winTerm;

namespace TerminalWindows {

// A new terminal window, deleted when closed, shown; it takes its ID from `registry` as
// it opens.
winTerm* make(WindowRegistry* registry);
// The terminal window `object` is; nullptr for any other object and for nullptr.
winTerm* of(QObject* object);
// The window as a widget and its control; nullptr for nullptr.
QWidget* widget(winTerm* window);
TerminalControl* control(winTerm* window);
// The number of serial devices the window's port list starts from.
void setPortCount(winTerm* window, int count);
// The dialogs a window opens from the layers above it: the transfer protocol and the
// capture file name.
void setDialogFactories(std::function<QDialog*(DialogTerminal*, const QString&)> fileXferConfig,
                        std::function<QWidget*(DialogTerminal*)> captureFilename);

} // namespace TerminalWindows
