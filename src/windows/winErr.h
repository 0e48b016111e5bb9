// winErr: the crash-report window. It lists the report's information and call-stack lines
// and offers to send them as a mail (with the user's address and a comment) before the
// program ends. ShowError shows it modally and returns once it is closed.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class winErr : public QDialog {
    Q_OBJECT
public:
    winErr(const QStringList& info, const QStringList& stack, QWidget* parent = nullptr);

    static void ShowError(const QStringList& info, const QStringList& stack);
    // Opens the feedback mail with the contact lines, the information and the call stack.
    void SendReport();

    QListWidget* lbInfo() const { return m_info; }
    QLineEdit* txtEmail() const { return m_email; }
    QPlainTextEdit* txtComments() const { return m_comments; }

private:
    QStringList m_infoLines;
    QStringList m_stackLines;
    QListWidget* m_info = nullptr;
    QLineEdit* m_email = nullptr;
    QPlainTextEdit* m_comments = nullptr;
};
