// When the desktop cannot open an address (no browser), every command that hands one over
// says so and gives the address as selectable text: Visit Website, Donate, the About
// window's badge and the update message's "Visit Website". Help falls back to its own
// window instead, and opens nothing of its own when the browser took the page. With the
// real opener: one that gives up only after seconds still brings the help window or the
// address, and a desktop without a browser brings them without starting it.
#include "FakeDesktopTools.h"
#include "TestMain.h"
#include "TestWidgets.h"
#include "app/App.h"
#include "platform/CommandRunner.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "windows/AboutWindow.h"
#include "windows/UpdateCheck.h"
#include "windows/winHelp.h"

#include <QTimer>

class tst_UrlFallback : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addressShownWhenNoBrowserOpens_data();
    void addressShownWhenNoBrowserOpens();
    void helpFallsBackToItsWindow();
    void slowOrMissingBrowserStillShowsHelpAndAddress_data();
    void slowOrMissingBrowserStillShowsHelpAndAddress();
};

void tst_UrlFallback::init()
{
    TestSeams::reset();
    TestSeams::desktop()->openUrlResult = false;
}

void tst_UrlFallback::cleanup()
{
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join('|')));
    if (AboutWindow* w = AboutWindow::current())
        delete w;
    if (winHelp* w = winHelp::current())
        delete w;
}

void tst_UrlFallback::addressShownWhenNoBrowserOpens_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("address");
    const QString site = App::instance()->WebsiteUrl.toString();
    QTest::newRow("Visit Website") << "HelpVisitWebsite" << site;
    QTest::newRow("Donate") << "HelpDonate" << App::instance()->DonationUrl.toString();
    QTest::newRow("About badge") << "badge" << site;
    QTest::newRow("update message") << "update" << site;
}

void tst_UrlFallback::addressShownWhenNoBrowserOpens()
{
    QFETCH(QString, command);
    QFETCH(QString, address);
    ScriptedPrompter* prompter = TestSeams::prompter();
    if (command == "badge") {
        AboutWindow* w = AboutWindow::instance();
        w->Show(true);
        TestWidgets::mouse(w->ZbIconCanvas(), QEvent::MouseButtonPress, QPoint(10, 10));
        TestWidgets::mouse(w->ZbIconCanvas(), QEvent::MouseButtonRelease, QPoint(10, 10));
    } else if (command == "update") {
        prompter->answerButton(QStringLiteral("Visit Website"));
        UpdateCheckSocket::Result r;
        r.outcome = UpdateCheckSocket::Outcome::Newer;
        r.running = AboutModule::CurrentVersion();
        r.online = {9, 0, 0, 3, 0, 9000};
        AboutModule::ReportUpdate(r);
    } else {
        QVERIFY(App::instance()->HandleMenuCommand(command));
    }
    const qsizetype before = prompter->messages().size();
    prompter->answerButton(QStringLiteral("OK"));
    QVERIFY(QTest::qWaitFor([&] { return prompter->messages().size() > before; }, 5000));
    QCOMPARE(TestSeams::desktop()->urls.size(), 1);
    const Prompter::Message m = prompter->messages().last();
    QCOMPARE(m.text, QStringLiteral("No web browser could be opened."));
    QCOMPARE(m.explanation, QStringLiteral("Open this address in a browser:\n") + address);
    QVERIFY(m.selectable);
    QCOMPARE(m.icon, Prompter::Icon::Caution);
}

void tst_UrlFallback::helpFallsBackToItsWindow()
{
    App* app = App::instance();
    app->Pref_HelpUseBrowser = true;
    app->DoHelp(QStringLiteral("Receive"));
    QVERIFY(QTest::qWaitFor([] { return winHelp::current() != nullptr; }, 5000));
    QCOMPARE(winHelp::current()->mAnchor, QStringLiteral("Receive"));
    QCOMPARE(TestSeams::desktop()->urls.size(), 1);
    QVERIFY(TestSeams::desktop()->urls.first().isLocalFile());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    delete winHelp::current();

    // The browser took it: no window of its own.
    TestSeams::desktop()->openUrlResult = true;
    app->DoHelp(QStringLiteral("Receive"));
    bool answered = false;
    QTimer::singleShot(0, this, [&] { answered = true; });  // runs after the desktop's answer
    QVERIFY(QTest::qWaitFor([&] { return answered; }, 5000));
    QVERIFY(!winHelp::current());
    QCOMPARE(TestSeams::desktop()->urls.size(), 2);
}

void tst_UrlFallback::slowOrMissingBrowserStillShowsHelpAndAddress_data()
{
    QTest::addColumn<QByteArray>("handler");  // what xdg-mime names; empty for none
    QTest::newRow("opener fails after 5 s") << QByteArray("browser.desktop");
    QTest::newRow("no browser set") << QByteArray();
}

void tst_UrlFallback::slowOrMissingBrowserStillShowsHelpAndAddress()
{
    QFETCH(QByteArray, handler);
    FakeDesktopTools tools;
    QVERIFY(tools.isValid());
    tools.setHandler(handler);
    tools.setOpener("$SLEEP 5; exit 3");
    seams().setDesktop(std::make_unique<RealDesktop>(200));
    seams().setCommandRunner(std::make_unique<RealCommandRunner>());
    App* app = App::instance();
    app->Pref_HelpUseBrowser = true;

    QVERIFY(app->HandleMenuCommand(QStringLiteral("HelpHelp")));
    QVERIFY(QTest::qWaitFor([] { return winHelp::current() != nullptr; }, 30000));
    QVERIFY(winHelp::current()->isVisible());
    QCOMPARE(tools.openerArguments().has_value(), !handler.isEmpty());

    ScriptedPrompter* prompter = TestSeams::prompter();
    prompter->answerButton(QStringLiteral("OK"));
    QVERIFY(app->HandleMenuCommand(QStringLiteral("HelpVisitWebsite")));
    QVERIFY(QTest::qWaitFor([&] { return !prompter->messages().isEmpty(); }, 30000));
    QCOMPARE(prompter->messages().last().explanation,
             QStringLiteral("Open this address in a browser:\n") + app->WebsiteUrl.toString());
}

QUILLMAR_TEST_MAIN(tst_UrlFallback)
#include "tst_urlfallback.moc"
