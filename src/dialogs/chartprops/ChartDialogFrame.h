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

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <span>

class QButtonGroup;
class winTerm;

class ChartDialogFrame : public QDialog {
    Q_OBJECT
public:
    ~ChartDialogFrame() override;

    // The control registered under a name (and member index); null when there is none.
    QWidget* control(const QString& name, int index = kChartDlgNoIndex) const;
    // The terminal the dialog edits; null once it is closing or gone.
    winTerm* terminal() const;

protected:
    ChartDialogFrame(winTerm* terminal, const ChartDlgWindow& window, std::span<const ChartDlgControl> rows);

    // The control as its accessor's class; a control of another class is a layout error.
    template <class T>
    T* typedControl(const char* name, int index = kChartDlgNoIndex) const
    {
        return static_cast<T*>(checkedControl(name, index, &T::staticMetaObject));
    }

    // Closes the dialog from OK or Cancel.
    void closeDialog();
    // What Escape and the desktop's close request do: the dialog's Cancel.
    virtual void cancelRequested() = 0;

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* checkedControl(const char* name, int index, const QMetaObject* meta) const;
    void buildControls(std::span<const ChartDlgControl> rows);
    void setTabOrder(std::span<const ChartDlgControl> rows);
    void Event_Close();

    QPointer<winTerm> m_term;
    // The same terminal as a plain QObject, for comparing with event receivers: reading m_term
    // casts down to winTerm, which is wrong once the terminal's destruction has begun.
    const QObject* m_termObject = nullptr;
    QHash<QString, QWidget*> m_controls;  // "name" or "name$index"
    QHash<QWidget*, const ChartDlgControl*> m_designs;
    QHash<QString, QButtonGroup*> m_radioGroups;  // one per control array
    bool m_closing = false;  // OK, Cancel or the terminal's closing asked for the close
    bool m_closed = false;
};
