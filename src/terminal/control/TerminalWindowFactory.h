// TerminalWindows: how the application makes terminal windows without the window's header;
// everything asked of a window goes through its TerminalControl (TerminalControl::of finds
// it from a widget). Defined beside the window (terminal/window/winTerm.cpp).
//
//   TerminalControl* t = TerminalWindows::make(registry);    // registers as it opens
#pragma once

#include <QString>
#include <functional>

class DialogTerminal;
class QDialog;
class QWidget;
class TerminalControl;
class WindowRegistry;

namespace TerminalWindows {

// A new terminal window, deleted when closed, shown; it takes its ID from `registry` as
// it opens.
TerminalControl* make(WindowRegistry* registry);
// The number of serial devices the window's port list starts from.
void setPortCount(TerminalControl* window, int count);
// The dialogs a window opens from the layers above it: the transfer protocol and the
// capture file name.
void setDialogFactories(std::function<QDialog*(DialogTerminal*, const QString&)> fileXferConfig,
                        std::function<QWidget*(DialogTerminal*)> captureFilename);

} // namespace TerminalWindows
