// XferProgressTerminal: what a transfer's progress window asks of the terminal window it
// belongs to. The terminal window implements it; the progress window holds the window as a
// QWidget and asks `XferProgressTerminal::of(window)`, null once it is gone or being destroyed.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class XferProgressTerminal {
public:
    static XferProgressTerminal* of(QWidget* window) { return dynamic_cast<XferProgressTerminal*>(window); }

    virtual QString terminalTitle() = 0;  // without the unsaved mark
    virtual void cancelFileXfer() = 0;    // sets the latest transfer's cancel flag
    virtual QPointer<QWidget>& fileXferProgressWindow() = 0;
    virtual QPointer<QWidget>& boundDialog() = 0;  // the dialog bound to the window
    virtual void hideInvisibleCanvas() = 0;

protected:
    ~XferProgressTerminal() = default;
};
