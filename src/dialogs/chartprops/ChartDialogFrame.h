// ChartDialogFrame: what the chart properties and trace properties dialogs share. A modeless
// child window of one terminal, of one size and without title-bar buttons, titled after its
// terminal, whose controls are built from a ChartDialogLayout table and looked up by name
// (and member index). Return presses the default button, Escape and the desktop's close
// request press Cancel.
//
// The dialog holds its terminal weakly: when the terminal closes, the dialog closes with it
// without writing anything, and an OK after the terminal is gone only closes the dialog
// (terminal() is null then). Closing clears the terminal's bound window.
#pragma once

#include "dialogs/chartprops/ChartDialogLayout.h"
#include "dialogs/engine/DialogControls.h"

#include <QDialog>
#include <QPointer>

class DialogTerminal;

class ChartDialogFrame : public QDialog {
    Q_OBJECT
public:
    ~ChartDialogFrame() override;

    // The control registered under a name (and member index); null when there is none.
    QWidget* control(const QString& name, int index = kDialogNoIndex) const;
    // The terminal the dialog edits; null once it is closing or gone.
    DialogTerminal* terminal() const;

protected:
    // terminal: a terminal window (a DialogTerminal).
    ChartDialogFrame(QWidget* terminal, const DialogDesign& design);

    // The control as its accessor's class; a control of another class is a layout error.
    template <class T>
    T* typedControl(const char* name, int index = kDialogNoIndex) const
    {
        return m_controls.as<T>(name, index);
    }
    const DialogControls& dialogControls() const { return m_controls; }

    // Closes the dialog from OK or Cancel.
    void closeDialog();
    // What Escape and the desktop's close request do: the dialog's Cancel.
    virtual void cancelRequested() = 0;

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Event_Close();

    QPointer<QWidget> m_term;
    // The same terminal as a plain QObject, for comparing with event receivers: m_term is
    // cast to DialogTerminal only while the terminal is whole.
    const QObject* m_termObject = nullptr;
    DialogControls m_controls;
    bool m_closing = false;  // OK, Cancel or the terminal's closing asked for the close
    bool m_closed = false;
};
