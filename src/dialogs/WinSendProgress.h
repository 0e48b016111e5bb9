// WinSendProgress: the "Send Progress..." window of one long transmission. It reads the
// progress record that the transmit task writes (every 100 ms, writing a control only when
// its value changed) and closes itself at the first update after the task set Done. Cancel
// (or Escape) asks the task to stop (and marks the record, for a send that has not begun:
// a file still being read) and, if it still runs a second later, resets the connection. The window holds the record, not the task: it may close, or go with its
// terminal, in the middle of a send.
//
//   auto* w = new WinSendProgress(terminal, progress);
//   terminal->ShowLocalModalWindow(w, false);
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class DialogTerminal;
class QTimer;
struct SendProgress;

class WinSendProgress : public QDialog {
    Q_OBJECT
public:
    WinSendProgress(QWidget* terminal, std::shared_ptr<SendProgress> progress);
    ~WinSendProgress() override;

    QPointer<QWidget> mWinTerm;  // the terminal window

    QPushButton* btnCancel() const { return m_cancel; }
    QProgressBar* ProgressBar1() const { return m_bar; }
    QLabel* StaticText1() const { return m_text; }
    QTimer* CancelTimer() const { return m_cancelTimer; }
    QTimer* UpdateTimer() const { return m_updateTimer; }
    const std::shared_ptr<SendProgress>& progress() const { return m_progress; }

    void UpdateTimer_Action();
    void btnCancel_Action();
    void CancelTimer_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape presses Cancel

private:
    // The terminal window; null once it has gone or is being destroyed.
    DialogTerminal* terminal() const;
    void Event_Open();
    void Event_Close();

    std::shared_ptr<SendProgress> m_progress;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_updateTimer = nullptr;
    QTimer* m_cancelTimer = nullptr;
    bool m_closed = false;
};
