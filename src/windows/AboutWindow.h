// AboutWindow: the About window: the program icon, name, long version, the credits in
// styled type (CreditsMarkup.h), the rights line and a badge that opens the program's web
// site. There is at most one; instance() returns the open one or creates it, and Show
// fills and arranges it and brings it to the front. Without the credits the rights line
// and badge move up and the window is 148 points shorter.
//
//   AboutWindow::instance()->Show(true);
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QTextEdit;

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    static AboutWindow* instance();
    // The open window, or none.
    static AboutWindow* current();

    bool UseCredits = false;
    void Show(bool useCredits);
    void SetupWindow();
    void SetCreditsFieldText(const QString& text, bool applyMarkup);

    QWidget* AppIconCanvas() const { return m_icon; }
    QLabel* StatAppName() const { return m_name; }
    QLabel* StatAppVersion() const { return m_version; }
    QTextEdit* EditAppCredits() const { return m_credits; }
    QLabel* StatAppCopyright() const { return m_copyright; }
    QWidget* ZbIconCanvas() const { return m_badge; }

    // The window's menu commands ("FileCloseWindow"); false for any other name.
    bool HandleMenuCommand(const QString& name);
    bool _FileCloseWindow_Action();

    // The credits, in the mark-up.
    static QString CreditsText();

private:
    AboutWindow();
    void Event_Open();
    void keepAddressesWhole();

    QWidget* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QTextEdit* m_credits = nullptr;
    QLabel* m_copyright = nullptr;
    QWidget* m_badge = nullptr;
};
