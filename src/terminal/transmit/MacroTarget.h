// MacroTarget: the terminal window as a macro menu item sees it. The terminal window
// implements it; an item holds the window as a QWidget and asks `MacroTarget::of(window)`.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class MacroTarget {
public:
    static MacroTarget* of(QWidget* window) { return dynamic_cast<MacroTarget*>(window); }

    // Runs a macro (its text as UTF-8) under its label.
    virtual void runMacro(const QByteArray& macro, const QString& label) = 0;
    virtual void abortMacro() = 0;  // stops the running macro

protected:
    ~MacroTarget() = default;
};
