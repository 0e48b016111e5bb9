// SettingsSubDialog: what the small settings dialogs share. A dialog is built from its
// DialogDesign, belongs to one opener for its whole life (a connection options dialog, a
// terminal window or any other window) and hands its result back by writing the opener's
// properties before it closes. It has no close box: its buttons end it through finish(),
// which runs the closing step once and then closes it with a result.
//
// The closing step gives the opener's binding back: over a connection options dialog the
// options dialog is again its terminal's bound window; over a terminal the terminal has no
// bound window any more. The opener is held weakly: a dialog never touches an opener that
// has gone, and its destruction touches no opener at all (it may go with its opener).
//
//   auto* d = new winCustomPort(terminal);     // built and filled
//   terminal->showOverTerminal(d, true);   // the terminal may be gone afterwards
#pragma once

#include "dialogs/engine/DialogControls.h"

#include <QDialog>
#include <QPointer>

#include <stdexcept>
#include <string>

class DialogTerminal;
class WinConnOptions;

class SettingsSubDialog : public QDialog {
    Q_OBJECT
public:
    ~SettingsSubDialog() override;

    // The control made from the row of that name (and member index); null when there is none.
    QWidget* control(const QString& name, int index = -1) const;
    // The window that opened the dialog; null once it has gone.
    QWidget* opener() const { return mWin; }
    // True once the closing step has run.
    bool isFinished() const { return m_closed; }
    // Runs the closing step if it has not run (a dialog left without its buttons), then hides.
    void ensureClosed();

protected:
    SettingsSubDialog(QWidget* opener, QWidget* parent);

    void build(const DialogDesign& design);
    const DialogControls& dialogControls() const { return m_controls; }

    template <class T>
    T* typed(const char* name, int index = -1) const
    {
        if (T* t = qobject_cast<T*>(control(QString::fromLatin1(name), index)))
            return t;
        throw std::logic_error(std::string("settings dialog: no control ") + name + " of its accessor's class");
    }

    // The opener when it is a connection options dialog, or a terminal window; else null.
    WinConnOptions* optionsOpener() const;
    DialogTerminal* terminalOpener() const;

    // The closing step, then the dialog closes with the result (QDialog::Accepted, Rejected).
    void finish(int result);
    // The closing step: hands the opener's binding back, by the opener's kind.
    virtual void Event_Close();
    // Escape, or a request to close the window: Cancel where the dialog has one.
    virtual void cancelRequested();
    // Keeps the dialog above a terminal window that stays on top.
    void keepOnTopWhenNeeded();

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> mWin;
    DialogControls m_controls;
    bool m_closed = false;
};
