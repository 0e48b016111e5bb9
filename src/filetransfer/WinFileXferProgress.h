// WinFileXferProgress: the small window beside a terminal's XMODEM or YMODEM transfer: a
// description and a progress text, a bar, a detail line, an error count and Cancel. It
// shows what the last Update gave it, at most every kRefreshMs. Cancel (or Escape) asks for
// the transfer's cancel (cancelRequested); the window stays until the terminal's status
// handling closes it (closeWindow), and the user cannot close it from its frame. It belongs
// to its terminal window, which learns of its showing and closing through opened() and
// closed().
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class WinFileXferProgress : public QDialog {
    Q_OBJECT
public:
    // `terminalTitle` is the terminal's window title, shown in this one's.
    WinFileXferProgress(QWidget* parent, const QString& terminalTitle);
    ~WinFileXferProgress() override;

    void Update(const QString& desc, const QString& prog, const QString& info, const QString& errors, qint64 value,
                qint64 max);
    // Closes and deletes the window (the status handler's close).
    void closeWindow();

    QPushButton* btnCancel() const { return m_btnCancel; }
    QProgressBar* progXfer() const { return m_progXfer; }
    QLabel* lbDesc() const { return m_lbDesc; }
    QTimer* CancelTimer() const { return m_cancelTimer; }
    QLabel* lbProg() const { return m_lbProg; }
    QLabel* lbInfo() const { return m_lbInfo; }
    QLabel* lbErrors() const { return m_lbErrors; }

    void btnCancel_Action();
    void CancelTimer_Action();

signals:
    void cancelRequested();
    void opened();  // first shown (the terminal keeps it on top with its other windows)
    void closed();  // closed by closeWindow

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape presses Cancel

private:
    void Event_Open();
    void Event_Close();
    void applyShown();

    static constexpr qint64 kRefreshMs = 50;
    struct Shown {
        QString desc, prog, info, errors;
        qint64 value = 0, max = 0;
    };
    Shown m_shown;
    QElapsedTimer m_sinceApplied;  // invalid until the first Update
    QTimer* m_refreshTimer = nullptr;

    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_progXfer = nullptr;
    QLabel* m_lbDesc = nullptr;
    QTimer* m_cancelTimer = nullptr;
    QLabel* m_lbProg = nullptr;
    QLabel* m_lbInfo = nullptr;
    QLabel* m_lbErrors = nullptr;
    bool m_opened = false;
    bool m_closing = false;
    bool m_closed = false;
};
