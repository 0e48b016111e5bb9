// winErr: the crash-report window, the last window after an unhandled exception. It shows
// the report (the information lines, then the call stack) and three choices: send no
// report, send it as prepared, or send it with the user's e-mail address and comment. OK
// hands the report to the mail program (SystemModule::SendFeedback) for choices 1 and 2,
// keeps the e-mail address in the preferences, and closes the window once the mail program
// took the report. ShowError shows it
// modally and returns once it is closed; the caller then ends the program.
//
//   winErr::instance()->ShowError(infoLines, stackLines);
#pragma once

#include <QDialog>
#include <QStringList>

class AnchorSurface;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class winErr : public QDialog {
    Q_OBJECT
public:
    // The one window, made at first use.
    static winErr* instance();

    void ShowError(const QStringList& info, const QStringList& stack);
    // Hands the report to the mail program; the window closes once it took it, else it says
    // so, shows where the report can go by hand and stays open.
    void SendReport();

    QStringList mSystemInfo;
    QStringList mCallStack;
    QStringList mContactInfo;

    QWidget* cvText1() const { return m_heading; }
    QLabel* labTellUs() const { return m_tellUs; }
    QRadioButton* radioAction(int index) const;
    QLineEdit* txtEmail() const { return m_email; }
    QPlainTextEdit* txtComment() const { return m_comment; }
    QLabel* labEmail() const { return m_labEmail; }
    QLabel* labComment() const { return m_labComment; }
    QPushButton* btnOK() const { return m_ok; }
    QLabel* labEmail2() const { return m_labEmail2; }
    QWidget* AppIconCanvas() const { return m_icon; }
    QWidget* pwStatus() const { return m_wheel; }
    QPlainTextEdit* txtReport() const { return m_report; }
    QLabel* labReport() const { return m_labReport; }
    QLabel* labStatus() const { return m_status; }

    // The choice selected: 0 no report, 1 the report, 2 the report with the comment.
    int choice() const;
    void radioAction_Action();
    void btnOK_Action();

private:
    winErr();
    void Event_Open();
    void reportHandedOver(bool opened);
    void finish();  // keeps the e-mail address and closes

    AnchorSurface* m_surface = nullptr;
    QWidget* m_heading = nullptr;
    QLabel* m_tellUs = nullptr;
    QRadioButton* m_radio[3] = {};
    QLineEdit* m_email = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLabel* m_labEmail = nullptr;
    QLabel* m_labComment = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_labEmail2 = nullptr;
    QWidget* m_icon = nullptr;
    QWidget* m_wheel = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QLabel* m_labReport = nullptr;
    QLabel* m_status = nullptr;
};
