// winHelp: the built-in help viewer, the road help takes when the preference to use the
// browser is off. One window shows the program's help pages (HelpPages.h) in a QTextBrowser,
// takes its title from the page, finds text in it, prints it, and keeps its position and
// size in Pref_WinHelp between openings. Tab reaches each link of the page, told to a screen
// reader with its text; Return follows it and Escape closes the window. There is at most
// one; instance() returns it or creates and opens it.
//
// Its menu bar is the reduced help bar (menus/MainMenuDefinition.h). Menu commands arrive by
// item name through HandleMenuCommand: the window's own (FileCloseWindow, FilePrint,
// FindFind, FindFindNext, and the viewer's EditCopy and EditSelectAll) first, then the
// application's (ApplicationMenu).
//
//   winHelp::instance()->Show("SerialPort");
#pragma once

#include "dialogs/FindTarget.h"

#include <QMainWindow>

class QDialog;
class QTextBrowser;

class winHelp : public QMainWindow, public FindTarget {
    Q_OBJECT
public:
    static winHelp* instance();
    // The open window, or none.
    static winHelp* current();

    QString SearchString;
    bool SearchSuccessful = false;
    QString mAnchor;  // the topic of the latest Show

    // Brings the window to the front and opens the topic's page (a topic without a page of
    // its own, or an empty one, keeps the page shown, or opens the start page at first).
    void Show(const QString& topic);
    // Finds SearchString after the selection, starting over at the top once.
    void DoFind();
    // The find dialog's view of the window.
    QString searchText() override { return SearchString; }
    void findText(const QString& text) override;
    // Places the dialog 15 points below this window's top, centred over it, and shows it.
    void ShowLocalModalWindow(QDialog* dialog, bool modal);

    QTextBrowser* HelpViewer() const { return m_viewer; }

    bool HandleMenuCommand(const QString& name);
    bool _FileCloseWindow_Action();
    bool _FilePrint_Action();
    bool _FindFind_Action();
    bool _FindFindNext_Action();
    // The viewer's own edit commands.
    bool _EditCopy_Action();
    bool _EditSelectAll_Action();
    // Enables the menu items of this window by name (close, close all, find, find next).
    void Event_EnableMenuItems();

    // The find dialog "Find...": its field and buttons are named txtFind, btnFind, btnCancel.
    static QDialog* makeFindDialog(winHelp* opener);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    winHelp();
    void Event_Open();
    void HelpViewer_TitleChanged(const QString& title);
    void loadPage(const QString& file);

    QTextBrowser* m_viewer = nullptr;
    bool m_copyAvailable = false;
};
