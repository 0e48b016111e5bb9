// RegisteredTerminal: what the window registry (ui/WindowRegistry.h) and the code below the
// terminal window ask of a terminal besides its widget. The terminal window implements it, so
// the stay-on-top helpers need not know the window's class.
#pragma once

class RegisteredTerminal {
public:
    // The window's keep-on-top setting.
    virtual bool keptOnTop() const = 0;
    // Takes the application's preferences over (the preferences dialog's OK).
    virtual void applyPreferences() {}

protected:
    ~RegisteredTerminal() = default;
};
