// ScriptNotifier: the guard of one automation command. While it lives the application and,
// when it was given one, the window are marked as scripted (AppPrefs::ScriptIsRunning,
// TerminalControl::scripted), so that the operations the command runs ask nothing and show
// no warning. Both marks are plain flags: the guard that ends clears them, whoever else set
// them. It also clears them when the command ends by an exception.
#pragma once

#include "terminal/control/TerminalControl.h"

class ScriptNotifier {
public:
    explicit ScriptNotifier(TerminalControl* w = nullptr);
    ~ScriptNotifier();
    ScriptNotifier(const ScriptNotifier&) = delete;
    ScriptNotifier& operator=(const ScriptNotifier&) = delete;

private:
    TerminalPointer mTerminal;
};
