// WinMacros: the "Transmit Macros" manager of one terminal's macros, opened modeless over a
// terminal window or over its connection options dialog. The rows are a working copy: OK
// writes them into the terminal's TxMacros (marking its settings changed) and refreshes the
// toolbar's macro menu and the options dialog's list; Cancel and the close box write
// nothing. Closing hands the opener's binding back. From the keyboard: Tab goes list, Add...,
// Delete, Help..., Cancel, OK; Space or Return presses the focused button (Return elsewhere
// is OK); F2 edits the current row's macro, Tab in a cell goes on to the next; Backspace or
// Delete in the list removes the selected rows.
//
//   terminal->showOverTerminal(new WinMacros(terminal), false);
#pragma once

#include <QDialog>
#include <QPointer>

class NewBevelButton;
class OptionsList;
class OptionsTerminal;
class QLabel;
class QPushButton;
class WinConnOptions;
class DialogTerminal;

class WinMacros : public QDialog {
    Q_OBJECT
public:
    explicit WinMacros(QWidget* opener);

    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancel() const { return m_cancel; }
    QLabel* labMacros() const { return m_label; }
    OptionsList* lMacros() const { return m_list; }
    NewBevelButton* btnAdd() const { return m_add; }
    NewBevelButton* btnDelete() const { return m_delete; }
    QPushButton* btnHelp() const { return m_help; }

    int clickedColumn = 0;

    void btnOK_Action();
    void btnCancel_Action();
    void btnAdd_Action();
    void btnDelete_Action();
    void btnHelp_Action();
    bool lMacros_MouseDown(int x, int y);
    void lMacros_DoubleClick();
    bool lMacros_KeyDown(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape: the close box's Cancel
    void resizeEvent(QResizeEvent* event) override;

private:
    void Event_Open();
    void Event_Close();
    WinConnOptions* optionsOpener() const;
    DialogTerminal* terminalOpener() const;
    void editCell(int row, int column);

    QPointer<QWidget> mWin;
    bool m_closed = false;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_label = nullptr;
    OptionsList* m_list = nullptr;
    NewBevelButton* m_add = nullptr;
    NewBevelButton* m_delete = nullptr;
    QPushButton* m_help = nullptr;
};
