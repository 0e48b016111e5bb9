// The update check against a python http.server on 127.0.0.1: newer, same and older versions
// with their messages, the failures (404, garbage, too long, no answer in time, nobody
// listening) that a check asked for tells with their reason and the check at start keeps
// silent, the checks that must stay silent (a check at start with nothing new, a replaced
// check), the development folder, "Visit Website", and the proxy: one "Proxy-Authorization"
// header with the proxy on, none with it off. In a real message box each version phrase
// stays on one line.
#include "TcpPeer.h"
#include "TestEvents.h"
#include "TestMain.h"
#include "VersionServer.h"
#include "TestApp.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "windows/UpdateCheck.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

// Points the preferences at a local VersionServer, starts checks through AboutModule::CheckUpdate
// and compares three records: the requests the server got, the messages the scripted prompter
// collected and the links handed to the desktop. One server lives from initTestCase to
// cleanupTestCase and its request list keeps growing, so a test counts the requests before a check
// or looks at the last one. An answer to a message has to be queued before the check starts,
// because the message comes up while the test is still waiting. The last test swaps in a real
// message box and measures its text instead.
class tst_UpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void outcomes_data();
    void outcomes();
    void failuresAreToldOnlyWhenAsked_data();
    void failuresAreToldOnlyWhenAsked();
    void developmentFolderAndPreReleasePage();
    void noAnswerIsToldOnlyWhenAsked();
    void replacedCheckDoesNotReport();
    void proxyCarriesTheAuthorization();
    void versionPhrasesAreNeverWrapped_data();
    void versionPhrasesAreNeverWrapped();

private:
    // Runs a check and waits for its end; false on time-out.
    bool check(bool reportNewOnly);
    // Serves the answer (none: 404 Not Found), answers the message to come, if any, with OK,
    // runs a check and waits for its request; false when it was not the version file's.
    bool checkAgainst(const QByteArray& answer, bool reportNewOnly, bool told);
    // Dereferences m_server, so it can be called only between initTestCase and cleanupTestCase.
    QString server() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }
    std::unique_ptr<VersionServer> m_server;
    // TimeoutMs is shared by the whole program and changed by init and by single tests;
    // cleanupTestCase writes this value back.
    int m_savedTimeout = 0;
};

// When a QVERIFY fails here, Qt Test skips the test functions, so none of them runs without a
// server.
void tst_UpdateCheck::initTestCase()
{
    m_server = std::make_unique<VersionServer>();
    QVERIFY(m_server->start());
    m_savedTimeout = UpdateCheckSocket::TimeoutMs;
}

void tst_UpdateCheck::cleanupTestCase()
{
    m_server.reset();
    UpdateCheckSocket::TimeoutMs = m_savedTimeout;
}

// Qt Test calls this before each data row too, not just once per test function. It undoes what a
// test leaves behind, such as the development folder switched on, the proxy authentication or the
// 300 ms time-out.
void tst_UpdateCheck::init()
{
    TestSeams::reset();
    AppPrefs* app = AppPrefs::current();
    app->Pref_UpdateServer = server();
    app->Pref_UpdateCheckBeta = false;
    app->Pref_UseProxy = false;
    app->Pref_UseProxyAuthentication = false;
    // Ten seconds is less than the 15 seconds check() waits, so a stalled check ends by its own
    // time-out before the wait gives up.
    UpdateCheckSocket::TimeoutMs = 10000;
}

// CheckUpdate returns while the check is under way, and qWaitFor runs the event loop until it is
// over. The QPointer becomes null when the socket object is deleted, so both a deleted socket and
// one that no longer runs count as the end. Without a socket right after the start the result is
// false.
bool tst_UpdateCheck::check(bool reportNewOnly)
{
    AboutModule::CheckUpdate(reportNewOnly);
    QPointer<UpdateCheckSocket> socket = AboutModule::mUpdateCheckSocket();
    return socket && QTest::qWaitFor([&] { return !socket || !socket->isRunning(); }, 15000);
}

bool tst_UpdateCheck::checkAgainst(const QByteArray& answer, bool reportNewOnly, bool told)
{
    const QString file = QStringLiteral("version/Quillmar.ver");
    if (answer.isEmpty())
        m_server->remove(file);
    else
        m_server->put(file, answer);
    // The server is shared by all tests, so its list already holds earlier requests. With 4 of
    // them recorded, the wait below is for a fifth, and last() is then the request of this check.
    const int before = int(m_server->requests().size());
    // Queued only when a message is expected.
    if (told)
        TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    // The order of the operands matters: last() is read only after the wait has seen the new
    // request, so the list cannot be empty there.
    return check(reportNewOnly) && m_server->waitForRequests(before + 1)
           && m_server->requests().last().line == QByteArray("GET /version/Quillmar.ver HTTP/1.1");
}

// The expected texts name 2.4.0 (Build 1425) as the running version. When that version changes,
// the "same" answers and the explanations have to change with it. The answers end in a line feed,
// in CR LF or in nothing, and all of these must be read alike.
void tst_UpdateCheck::outcomes_data()
{
    QTest::addColumn<QByteArray>("answer");  // empty: no file (404)
    QTest::addColumn<bool>("newOnly");
    QTest::addColumn<QString>("message");    // empty: nothing shown
    QTest::addColumn<QString>("explanation");
    QTest::newRow("newer") << QByteArray("2.4.1.3.0.1430\n") << false << "A new version is available online."
                           << "Your version: 2.4.0 (Build 1425)\nNew version: 2.4.1 (Build 1430)";
    // The first three numbers are the version and the last one is the build. The fourth and fifth
    // give the stage: 2 and 1 show as "b1" here, while 3 and 0 in the other rows add nothing to
    // the version.
    QTest::newRow("newer at start") << QByteArray("2.5.0.2.1.1500") << true << "A new version is available online."
                                    << "Your version: 2.4.0 (Build 1425)\nNew version: 2.5.0b1 (Build 1500)";
    QTest::newRow("same") << QByteArray("2.4.0.3.0.1425\r\n") << false << "Your version is up to date."
                          << "Version: 2.4.0 (Build 1425)";
    QTest::newRow("same at start") << QByteArray("2.4.0.3.0.1425\n") << true << "" << "";
    QTest::newRow("older") << QByteArray("2.3.9.3.0.1400") << false << "Your version is newer than the online version."
                           << "Your version: 2.4.0 (Build 1425)\nOnline version: 2.3.9 (Build 1400)";
    QTest::newRow("older at start") << QByteArray("2.3.9.3.0.1400") << true << "" << "";
}

void tst_UpdateCheck::outcomes()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, newOnly);
    QFETCH(QString, message);
    QFETCH(QString, explanation);
    ScriptedPrompter* prompter = TestSeams::prompter();
    // An empty message column also means that no OK is queued.
    QVERIFY(checkAgainst(answer, newOnly, !message.isEmpty()));
    if (message.isEmpty()) {
        QVERIFY(prompter->messages().isEmpty());
        return;
    }
    QCOMPARE(prompter->messages().size(), 1);
    const Prompter::Message& m = prompter->messages().first();
    QCOMPARE(m.title, QStringLiteral("Quillmar"));
    QCOMPARE(m.text, message);
    QCOMPARE(m.explanation, QString(explanation).replace(u' ', QChar(0x00A0)));  // a phrase is never wrapped
    QCOMPARE(m.buttons.contains(QStringLiteral("Visit Website")), message.startsWith(QLatin1String("A new")));
    QVERIFY(TestSeams::desktop()->urls.isEmpty());  // OK opens nothing
}

// Each bad answer comes twice, once for a check that was asked for and once for the check at
// start, so a reason and its silence are tested on the same input.
void tst_UpdateCheck::failuresAreToldOnlyWhenAsked_data()
{
    QTest::addColumn<QByteArray>("answer");  // empty: no file (404)
    QTest::addColumn<bool>("newOnly");
    QTest::addColumn<QString>("reason");     // empty: nothing shown
    QTest::newRow("not found") << QByteArray() << false << "127.0.0.1 answered with status 404.";
    QTest::newRow("not found at start") << QByteArray() << true << "";
    QTest::newRow("garbage") << QByteArray("<html>try again later</html>") << false
                             << "The answer of 127.0.0.1 is not a version number.";
    QTest::newRow("garbage at start") << QByteArray("<html>try again later</html>") << true << "";
    // The answer consists of digits alone, so the reason has to name its length and not strange
    // characters.
    QTest::newRow("too long") << QByteArray(8000, '9') << false << "The answer of 127.0.0.1 is too long for a version number.";
    QTest::newRow("too long at start") << QByteArray(8000, '9') << true << "";
}

void tst_UpdateCheck::failuresAreToldOnlyWhenAsked()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, newOnly);
    QFETCH(QString, reason);
    ScriptedPrompter* prompter = TestSeams::prompter();
    QVERIFY(checkAgainst(answer, newOnly, !reason.isEmpty()));
    if (reason.isEmpty()) {
        QVERIFY(prompter->messages().isEmpty());
        return;
    }
    QCOMPARE(prompter->messages().size(), 1);
    const Prompter::Message& m = prompter->messages().first();
    QCOMPARE(m.title, QStringLiteral("Quillmar"));
    QCOMPARE(m.text, QStringLiteral("Could not check for updates."));
    QCOMPARE(m.explanation, reason);
    // A failed check offers no "Visit Website", so OK must be the only button.
    QCOMPARE(m.buttons, QStringList{QStringLiteral("OK")});
}

// With Pref_UpdateCheckBeta on, the version is read from version/dev/. The page that opens depends
// on the release found there, not on the folder: 2.5.0.0.4.1600 leads to dev/ below the website,
// 2.5.0.3.0.1600 to the website itself.
void tst_UpdateCheck::developmentFolderAndPreReleasePage()
{
    AppPrefs* app = AppPrefs::current();
    app->Pref_UpdateCheckBeta = true;
    m_server->put(QStringLiteral("version/dev/Quillmar.ver"), "2.5.0.0.4.1600\n");
    TestSeams::prompter()->answerButton(QStringLiteral("Visit Website"));
    QVERIFY(check(false));
    QCOMPARE(m_server->requests().last().line, QByteArray("GET /version/dev/Quillmar.ver HTTP/1.1"));
    QCOMPARE(TestSeams::desktop()->urls, QList<QUrl>{app->WebsiteUrl.resolved(QUrl(QStringLiteral("dev/")))});

    // A final release opens the product page.
    m_server->put(QStringLiteral("version/dev/Quillmar.ver"), "2.5.0.3.0.1600\n");
    TestSeams::prompter()->answerButton(QStringLiteral("Visit Website"));
    // A newer version is told by a check at start too, so this run needs its queued answer as
    // well.
    QVERIFY(check(true));
    QCOMPARE(TestSeams::desktop()->urls.last(), app->WebsiteUrl);
}

void tst_UpdateCheck::noAnswerIsToldOnlyWhenAsked()
{
    // A server that takes the connection and never answers, and nobody listening at all.
    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort());
    // Shortens the two checks that run into the time-out, one for each pass of the loop.
    UpdateCheckSocket::TimeoutMs = 300;
    ScriptedPrompter* prompter = TestSeams::prompter();
    // The silent pass comes first and queues no answers. A message shown in it by mistake would
    // make the count after the loop wrong.
    for (const bool newOnly : {true, false}) {
        auto silent = TcpPeer::listen();
        AppPrefs::current()->Pref_UpdateServer = QStringLiteral("http://127.0.0.1:%1").arg(silent->port());
        if (!newOnly)
            prompter->answerButton(QStringLiteral("OK"));
        QVERIFY(check(newOnly));
        // Shows that the request did arrive, so the check failed for want of an answer and not for
        // want of a connection.
        QVERIFY(silent->waitForBytes(10));
        AppPrefs::current()->Pref_UpdateServer = nobody;
        if (!newOnly)
            prompter->answerButton(QStringLiteral("OK"));
        QVERIFY(check(newOnly));
    }
    // The check at start said nothing; the one asked for told each reason.
    QCOMPARE(prompter->messages().size(), 2);
    // The messages follow the order of the checks in the loop: first the server that never
    // answers, then the port where nobody listens.
    QCOMPARE(prompter->messages().at(0).text, QStringLiteral("Could not check for updates."));
    // The time-out of 300 ms is told as a whole second, not as 0 seconds.
    QCOMPARE(prompter->messages().at(0).explanation, QStringLiteral("No answer from 127.0.0.1 within 1 second."));
    QCOMPARE(prompter->messages().at(1).text, QStringLiteral("Could not check for updates."));
    QCOMPARE(prompter->messages().at(1).explanation, QStringLiteral("127.0.0.1 could not be reached: Connection refused."));
}

void tst_UpdateCheck::replacedCheckDoesNotReport()
{
    auto slow = TcpPeer::listen();
    AppPrefs::current()->Pref_UpdateServer = QStringLiteral("http://127.0.0.1:%1").arg(slow->port());
    // Called directly, since check() would wait for the end of a check that must still be running
    // when the second one starts.
    AboutModule::CheckUpdate(false);
    QPointer<UpdateCheckSocket> first = AboutModule::mUpdateCheckSocket();
    // Waits until the first request has gone out, so that the check replaced below is one that is
    // really waiting for its answer.
    QVERIFY(slow->waitForBytes(10));

    // The second check, on the real server, replaces the first before it was answered.
    m_server->put(QStringLiteral("version/Quillmar.ver"), "2.4.0.3.0.1425\n");
    AppPrefs::current()->Pref_UpdateServer = server();
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    QVERIFY(check(false));
    QVERIFY(QTest::qWaitFor([&] { return !first; }, 5000));  // released

    // The first one's answer comes too late to be told: its connection has been closed.
    slow->send("HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n2.9.0.3.0.1425");
    // The late answer is a complete response, its 14 bytes matching the Content-Length, and it
    // names 2.9.0. Had it been read, a second message about a newer version would follow.
    QVERIFY(slow->waitForDisconnect());
    // Lets events still in the queue run first, so that a message on its way would be counted
    // below.
    QVERIFY(drainEventLoop());
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().first().text, QStringLiteral("Your version is up to date."));
}

void tst_UpdateCheck::proxyCarriesTheAuthorization()
{
    AppPrefs* app = AppPrefs::current();
    // The same file serves all three checks. Each ends with a message, because the check was asked
    // for, and so each needs its own queued OK.
    m_server->put(QStringLiteral("version/Quillmar.ver"), "2.4.0.3.0.1425\n");
    // The check goes to a server that is not there, through the proxy that is.
    app->Pref_UpdateServer = QStringLiteral("http://updates.example.invalid");
    app->Pref_UseProxy = true;
    app->Pref_ProxyIP = QStringLiteral("127.0.0.1");
    // The version server plays the proxy here. Names under .invalid never resolve, so a request
    // can reach it only by way of the proxy settings.
    app->Pref_ProxyPort = m_server->port();
    app->Pref_UseProxyAuthentication = true;
    app->Pref_ProxyUsername = QStringLiteral("user");
    // The colon, the space and the letter outside ASCII are there on purpose. Basic authentication
    // splits at the first colon, so the password may hold another one.
    app->Pref_ProxyPassword = QStringLiteral("pa:ss wörd");
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    int before = int(m_server->requests().size());
    QVERIFY(check(false));
    QVERIFY(m_server->waitForRequests(before + 1));
    VersionServer::Request r = m_server->requests().last();
    // A request to a proxy carries the full address, while a direct one carries only the path, as
    // in the last part of this test. The request line thus tells which way was taken.
    QCOMPARE(r.line, QByteArray("GET http://updates.example.invalid/version/Quillmar.ver HTTP/1.1"));
    // Comparing the whole list makes a header that was sent twice fail as well.
    QCOMPARE(r.values("Proxy-Authorization"),
             QList<QByteArray>{"Basic " + QByteArray("user:pa:ss wörd").toBase64()});
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);

    // Authentication off: no header.
    app->Pref_UseProxyAuthentication = false;
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    before = int(m_server->requests().size());
    QVERIFY(check(false));
    QVERIFY(m_server->waitForRequests(before + 1));
    QVERIFY(m_server->requests().last().values("Proxy-Authorization").isEmpty());

    // Proxy off, authentication on: straight to the server, no header.
    app->Pref_UseProxy = false;
    app->Pref_UseProxyAuthentication = true;
    app->Pref_UpdateServer = server();
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    before = int(m_server->requests().size());
    QVERIFY(check(false));
    QVERIFY(m_server->waitForRequests(before + 1));
    r = m_server->requests().last();
    QCOMPARE(r.line, QByteArray("GET /version/Quillmar.ver HTTP/1.1"));
    QVERIFY(r.values("Proxy-Authorization").isEmpty());
}

void tst_UpdateCheck::versionPhrasesAreNeverWrapped_data()
{
    QTest::addColumn<int>("outcome");
    QTest::newRow("up to date") << int(UpdateCheckSocket::Outcome::Same);
    QTest::newRow("newer") << int(UpdateCheckSocket::Outcome::Newer);
    QTest::newRow("older") << int(UpdateCheckSocket::Outcome::Older);
}

void tst_UpdateCheck::versionPhrasesAreNeverWrapped()
{
    QFETCH(int, outcome);
    UpdateCheckSocket::Result r;
    r.outcome = UpdateCheckSocket::Outcome(outcome);
    r.running = AboutModule::CurrentVersion();
    // Used for all three outcomes, "older" included: ReportUpdate gets the outcome ready-made, and
    // only the width of the text counts here.
    r.online = {2, 4, 1, 3, 0, 1430};
    // setPrompter hands back the scripted prompter, which is kept here and put back once the box
    // has closed.
    auto scripted = TestApp::seams().setPrompter(std::make_unique<RealPrompter>());
    QStringList lines;
    QFont font;
    int room = -1;
    // Has to be set up before ReportUpdate, which does not return until the box is closed. The
    // timer fires in the event loop of the box, when its labels have their final size.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The label is recognised by its text. Without the test for an empty text, other labels
        // with no text would match too.
        for (QLabel* l : box->findChildren<QLabel*>())
            if (!box->informativeText().isEmpty() && l->text() == box->informativeText()) {
                lines = l->text().split(u'\n');
                font = l->font();
                room = l->contentsRect().width();
            }
        box->done(0);
    });
    AboutModule::ReportUpdate(r);
    TestApp::seams().setPrompter(std::move(scripted));
    // Still -1 when no label was found. Without this check an empty list of lines would let the
    // test pass.
    QVERIFY(room > 0);
    const QFontMetrics fm(font);
    // Each line has to fit on its own; one wider than the label's contents would have been broken.
    for (const QString& line : std::as_const(lines))
        QVERIFY2(fm.horizontalAdvance(line) <= room, qPrintable(QStringLiteral("%1 wider than %2").arg(line).arg(room)));
}

QUILLMAR_TEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
