// Help: the browser road opens the topic's page (or the start page with "#topic"), nothing
// when the pages are missing; the help window opens the topic's page with the page's title,
// finds text (again from the top), prints to PDF, keeps its geometry (640 x 480 when none was
// ever stored, the normal bounds of a maximised window), places its find dialog, and passes
// the application's commands on.
#include "TestMain.h"
#include "platform/WindowPlacement.h"
#include "TestApp.h"
#include "prefs/AppServices.h"
#include "prefs/AppPrefs.h"
#include "controls/Resources.h"
#include "windows/HelpPages.h"
#include "windows/winHelp.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QScreen>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

class tst_WinHelp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyTopicHasItsPage();
    void browserRoad();
    void windowOpensTopicsAndTakesTheTitle();
    void findsTextAndStartsOverAtTheTop();
    void printsThePage();
    void geometryIsKept();
    void findDialogIsPlacedOverTheWindow();
    void menuBarDrivesTheWindow();
    void applicationCommandsPassOn();
};

void tst_WinHelp::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_HelpUseBrowser = false;
    AppPrefs::current()->Pref_WinHelp = WindowSettings{-1, -1, -1, -1};
}

void tst_WinHelp::cleanup()
{
    delete winHelp::current();
    Resources::setSearchFolders({});
}

void tst_WinHelp::everyTopicHasItsPage()
{
    // The topics the windows open, and the pages the start page links.
    const QStringList topics{"SerialPort", "Terminal", "SpecialCharacterHandling", "Receive", "FileCapture",
                             "Transmit", "Macros", "Fonts", "Toolbar", "Miscellaneous", "MiscSettings", "Scripting",
                             "Updates", "ChartOptions", "TransmitMacros", "FileTransfer", "AutomationCommands",
                             "RemoteProtocol"};
    QFile index(HelpPages::indexFile());
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QByteArray start = index.readAll();
    for (const QString& t : topics) {
        QVERIFY2(!HelpPages::topicFile(t).isEmpty(), qPrintable(t));
        QVERIFY2(start.contains(QStringLiteral("id=\"%1\" href=\"%1.html\"").arg(t).toUtf8()), qPrintable(t));
    }
    QVERIFY(HelpPages::topicFile(QStringLiteral("../index")).isEmpty());
    QVERIFY(HelpPages::topicFile(QStringLiteral("index")).isEmpty());
}

void tst_WinHelp::browserRoad()
{
    AppPrefs* app = AppPrefs::current();
    app->Pref_HelpUseBrowser = true;
    FakeDesktop* desktop = TestSeams::desktop();
    AppServices::current()->DoHelp(QStringLiteral("SerialPort"));
    AppServices::current()->DoHelp(QStringLiteral("NoSuchTopic"));
    QVERIFY(TestApp::handleMenuCommand(QStringLiteral("HelpHelp")));
    QCOMPARE(desktop->urls.size(), 3);
    QCOMPARE(desktop->urls.at(0), QUrl::fromLocalFile(HelpPages::topicFile(QStringLiteral("SerialPort"))));
    QCOMPARE(desktop->urls.at(1).toString(), QUrl::fromLocalFile(HelpPages::indexFile()).toString() + "#NoSuchTopic");
    QVERIFY(desktop->urls.at(2).toString().endsWith(QLatin1String("/Help/index.html#")));
    QVERIFY(!winHelp::current());

    // Without the pages nothing opens and nothing is said.
    QTemporaryDir empty;
    Resources::setSearchFolders({empty.path()});
    AppServices::current()->DoHelp(QStringLiteral("SerialPort"));
    QCOMPARE(desktop->urls.size(), 3);
    QVERIFY(TestSeams::prompter()->questions().isEmpty());
}

void tst_WinHelp::windowOpensTopicsAndTakesTheTitle()
{
    AppServices::current()->DoHelp(QString());
    winHelp* w = winHelp::current();
    QVERIFY(w);
    QCOMPARE(w->HelpViewer()->source(), QUrl::fromLocalFile(HelpPages::indexFile()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Quillmar Help"));

    AppServices::current()->DoHelp(QStringLiteral("Scripting"));
    QCOMPARE(winHelp::current(), w);  // the one window
    QCOMPARE(w->mAnchor, QStringLiteral("Scripting"));
    QCOMPARE(w->HelpViewer()->source(), QUrl::fromLocalFile(HelpPages::topicFile(QStringLiteral("Scripting"))));
    QCOMPARE(w->windowTitle(), QStringLiteral("Preferences: Scripting"));
    QVERIFY(w->HelpViewer()->toPlainText().contains(QLatin1String("51413")));

    // The Help command on an open window leaves the page where the reader is.
    AppServices::current()->DoHelp(QString());
    QCOMPARE(w->HelpViewer()->source(), QUrl::fromLocalFile(HelpPages::topicFile(QStringLiteral("Scripting"))));

    // Without pages the window stays empty and keeps its title.
    delete w;
    QTemporaryDir empty;
    Resources::setSearchFolders({empty.path()});
    AppServices::current()->DoHelp(QStringLiteral("Scripting"));
    QVERIFY(winHelp::current());
    QCOMPARE(winHelp::current()->windowTitle(), QStringLiteral("Help"));
    QVERIFY(winHelp::current()->HelpViewer()->toPlainText().isEmpty());
}

void tst_WinHelp::findsTextAndStartsOverAtTheTop()
{
    winHelp* w = winHelp::instance();
    w->Show(QStringLiteral("RemoteProtocol"));
    QAction* findNext = w->findChild<QAction*>(QStringLiteral("FindFindNext"));
    QVERIFY(findNext && !findNext->isEnabled());

    // The find dialog: the text typed is searched for.
    TestSeams::prompter()->answerModal([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("txtFind"))->setText(QStringLiteral("ACK_"));
        d.findChild<QPushButton*>(QStringLiteral("btnFind"))->click();
        return d.result();
    });
    QVERIFY(w->HandleMenuCommand(QStringLiteral("FindFind")));
    QVERIFY(w->SearchSuccessful);
    QCOMPARE(w->SearchString, QStringLiteral("ACK_"));
    QCOMPARE(w->HelpViewer()->textCursor().selectedText(), QStringLiteral("ACK_"));
    QVERIFY(findNext->isEnabled());

    // Find Next moves on, and after the last one starts again at the first.
    const QString text = w->HelpViewer()->toPlainText();
    const int count = int(text.count(QLatin1String("ACK_")));
    QVERIFY(count >= 3);
    const int first = w->HelpViewer()->textCursor().selectionStart();
    QList<int> seen{first};
    for (int i = 1; i <= count; ++i) {
        QVERIFY(w->HandleMenuCommand(QStringLiteral("FindFindNext")));
        seen << w->HelpViewer()->textCursor().selectionStart();
    }
    QCOMPARE(seen.last(), first);
    QVERIFY(std::is_sorted(seen.begin(), seen.end() - 1));

    // A text that is not there: not found, a beep, Find Next off.
    w->SearchString = QStringLiteral("no such words here");
    w->DoFind();
    QVERIFY(!w->SearchSuccessful);
    QVERIFY(TestSeams::desktop()->calls.contains(QStringLiteral("beep")));
    QVERIFY(!findNext->isEnabled());
}

void tst_WinHelp::printsThePage()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("help.pdf"));
    winHelp* w = winHelp::instance();
    w->Show(QStringLiteral("TransmitMacros"));
    TestSeams::prompter()->answerModal([&](QDialog& d) {
        auto* print = qobject_cast<QPrintDialog*>(&d);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    QVERIFY(w->HandleMenuCommand(QStringLiteral("FilePrint")));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/") >= 1);

    // Cancelled: nothing printed.
    TestSeams::prompter()->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(w->HandleMenuCommand(QStringLiteral("FilePrint")));
    QVERIFY(TestSeams::prompter()->allAnswersUsed());
}

void tst_WinHelp::geometryIsKept()
{
    AppPrefs* app = AppPrefs::current();
    winHelp* w = winHelp::instance();
    QCOMPARE(w->size(), QSize(640, 480));  // never stored: the default, not 64 x 64

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setGeometry(120, 90, 500, 400);
    w->close();
    QVERIFY(QTest::qWaitFor([] { return !winHelp::current(); }, 5000));
    QCOMPARE(app->Pref_WinHelp, (WindowSettings{90, 120, 500, 400}));

    w = winHelp::instance();
    QCOMPARE(w->geometry(), QRect(120, 90, 500, 400));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->showMaximized();
    QVERIFY(QTest::qWaitFor([&] { return w->isMaximized(); }, 5000));
    w->close();
    QVERIFY(QTest::qWaitFor([] { return !winHelp::current(); }, 5000));
    QCOMPARE(app->Pref_WinHelp, (WindowSettings{90, 120, 500, 400}));  // the normal bounds

    // A stored corner on no screen: default place, the stored size within the limits and
    // fitted to the desktop.
    app->Pref_WinHelp = WindowSettings{-90000, -90000, 10, 50000};
    w = winHelp::instance();
    QCOMPARE(w->size(), QSize(64, w->screen()->availableGeometry().height()));
}

void tst_WinHelp::findDialogIsPlacedOverTheWindow()
{
    winHelp* w = winHelp::instance();
    w->setGeometry(100, 50, 640, 480);
    QDialog* d = winHelp::makeFindDialog(w);
    QCOMPARE(d->width(), 501);
    // Its frame (as the program allows for it) centred on the window, 15 pixels below its top.
    const auto frameCorner = [](const QDialog& dialog) { return dialog.geometry().marginsAdded(frameAllowance(&dialog)).topLeft(); };
    TestSeams::prompter()->answerModal([frameCorner](QDialog& dialog) { return frameCorner(dialog) == QPoint(169, 65) ? 1 : 0; });
    w->ShowLocalModalWindow(d, true);
    QVERIFY(TestSeams::prompter()->allAnswersUsed());
    QCOMPARE(frameCorner(*d), QPoint(169, 65));
    delete d;
}

void tst_WinHelp::menuBarDrivesTheWindow()
{
    winHelp* w = winHelp::instance();
    w->Show(QStringLiteral("Fonts"));
    QMenuBar* bar = w->menuBar();
    QStringList menus;
    for (QAction* a : bar->actions())
        menus << a->objectName();
    QCOMPARE(menus, (QStringList{"FileMenu", "EditMenu", "WindowMenu", "HelpMenu"}));
    const auto item = [bar](const char* name) { return bar->findChild<QAction*>(QLatin1String(name)); };
    QVERIFY(item("FilePrint")->isEnabled());
    QVERIFY(!item("FilePageSetup")->isEnabled());
    QVERIFY(item("FindFind")->isEnabled() && item("EditFind")->isEnabled());
    QVERIFY(!item("FindFindNext")->isEnabled());
    QVERIFY(!item("EditCopy")->isEnabled());

    // Select All from the bar selects the page; Copy is then offered and copies it.
    item("EditSelectAll")->trigger();
    QVERIFY(w->HelpViewer()->textCursor().hasSelection());
    QVERIFY(w->HandleMenuCommand(QStringLiteral("EditCopy")));

    // Print from the bar reaches this window's print.
    TestSeams::prompter()->answerModal([](QDialog& d) { return qobject_cast<QPrintDialog*>(&d) ? 0 : 1; });
    item("FilePrint")->trigger();
    QVERIFY(TestSeams::prompter()->allAnswersUsed());
    item("FileCloseWindow")->trigger();
    QVERIFY(QTest::qWaitFor([] { return !winHelp::current(); }, 5000));
}

void tst_WinHelp::applicationCommandsPassOn()
{
    winHelp* w = winHelp::instance();
    QVERIFY(w->HandleMenuCommand(QStringLiteral("AppleAbout")));  // the application's
    QVERIFY(!w->HandleMenuCommand(QStringLiteral("NoSuchItem")));
    QVERIFY(w->HandleMenuCommand(QStringLiteral("FileCloseWindow")));
    QVERIFY(QTest::qWaitFor([] { return !winHelp::current(); }, 5000));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("AboutWindow"))
            top->close();
}

QUILLMAR_TEST_MAIN(tst_WinHelp)
#include "tst_winhelp.moc"
