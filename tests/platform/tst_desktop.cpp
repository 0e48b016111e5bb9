// URLs go to xdg-open as its one argument, and its outcome comes back: a failing opener
// (no browser, no mail program), a missing one, a success, an opener that keeps running
// with the browser it started and one that fails only later. A desktop that names no
// program for the URL's type fails at once, without the opener. The message that gives an
// address to copy lets its text be selected in a real message box.
#include "FakeDesktopTools.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "platform/Desktop.h"
#include "platform/OpenUrl.h"

#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include <csignal>

class tst_Desktop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openerOutcome_data();
    void openerOutcome();
    void openerThatStaysCountsAsOpened();
    void openerThatFailsLateIsStillTold();
    void desktopWithoutAProgramFailsAtOnce_data();
    void desktopWithoutAProgramFailsAtOnce();
    void addressMessageIsSelectable();

private:
    std::unique_ptr<FakeDesktopTools> m_tools;
};

void tst_Desktop::init()
{
    m_tools = std::make_unique<FakeDesktopTools>();
    QVERIFY(m_tools->isValid());
    m_tools->setHandler("browser.desktop");
}

void tst_Desktop::cleanup()
{
    m_tools.reset();
}

void tst_Desktop::openerOutcome_data()
{
    QTest::addColumn<QByteArray>("script");  // empty: no xdg-open at all
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened") << QByteArray("exit 0") << true;
    QTest::newRow("no browser") << QByteArray("exit 3") << false;
    QTest::newRow("no program for the scheme") << QByteArray("exit 4") << false;
    QTest::newRow("killed") << QByteArray("kill -9 $$") << false;
    QTest::newRow("no xdg-open") << QByteArray() << false;
}

void tst_Desktop::openerOutcome()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, opened);
    if (script.isEmpty())
        m_tools->removeTool(QStringLiteral("xdg-open"));
    else
        m_tools->setOpener(script);

    // One argument, as it is: blanks, quotes and a command substitution reach no shell.
    const QUrl url(QStringLiteral("https://quillmar.example.invalid/a page?q='x; $(touch pwned)' & b"));
    std::optional<bool> answer;
    RealDesktop desktop;
    desktop.openUrl(url, [&](bool ok) { answer = ok; });
    QVERIFY(!answer);  // never from inside the call
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    QCOMPARE(*answer, opened);
    if (!script.isEmpty())
        QCOMPARE(m_tools->openerArguments().value_or("never ran"), url.toEncoded() + '\n');
}

void tst_Desktop::openerThatStaysCountsAsOpened()
{
    // As xdg-open does where it waits for the browser it started.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    m_tools->setOpener("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec $SLEEP 60");
    std::optional<bool> answer;
    RealDesktop desktop(200);
    desktop.openUrl(QUrl(QStringLiteral("https://quillmar.example.invalid/")), [&](bool ok) { answer = ok; });
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value() && QFile::exists(pidFile); }, 10000));
    QVERIFY(*answer);
    const int pid = TestFiles::readBytes(pidFile).trimmed().toInt();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, 0), 0);  // still running: nothing ended it
    ::kill(pid, SIGKILL);
}

void tst_Desktop::openerThatFailsLateIsStillTold()
{
    // Counted as opened while it runs, then it gives up: the failure still comes.
    m_tools->setOpener("$SLEEP 5; exit 3");
    QList<bool> answers;
    RealDesktop desktop(200);
    desktop.openUrl(QUrl(QStringLiteral("https://quillmar.example.invalid/")), [&](bool ok) { answers << ok; });
    QVERIFY(QTest::qWaitFor([&] { return answers.size() == 2; }, 30000));
    QCOMPARE(answers, (QList<bool>{true, false}));
}

void tst_Desktop::desktopWithoutAProgramFailsAtOnce_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("web page") << QUrl(QStringLiteral("https://quillmar.example.invalid/"))
                              << QStringList{"x-scheme-handler/https", "text/html"};
    QTest::newRow("help page") << QUrl::fromLocalFile(QStringLiteral("/nonexistent/Help/index.html"))
                               << QStringList{"text/html"};
    QTest::newRow("mail") << QUrl(QStringLiteral("mailto:someone@quillmar.example.invalid"))
                          << QStringList{"x-scheme-handler/mailto"};
}

void tst_Desktop::desktopWithoutAProgramFailsAtOnce()
{
    QFETCH(QUrl, url);
    QFETCH(QStringList, asked);
    // An opener that would take a minute to give up is never started.
    m_tools->setHandler(QByteArray());
    m_tools->setOpener("$SLEEP 60; exit 3");
    std::optional<bool> answer;
    RealDesktop desktop(60000);
    desktop.openUrl(url, [&](bool ok) { answer = ok; });
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    QCOMPARE(*answer, false);
    QCOMPARE(m_tools->askedTypes(), asked);
    QVERIFY(!m_tools->openerArguments());

    // A web page still opens where the browser xdg-open falls back to is set.
    if (url.scheme() == QLatin1String("https")) {
        qputenv("BROWSER", "some-browser");
        m_tools->setOpener("exit 0");
        answer.reset();
        desktop.openUrl(url, [&](bool ok) { answer = ok; });
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
        QCOMPARE(*answer, true);
        QVERIFY(m_tools->openerArguments());
    }
}

void tst_Desktop::addressMessageIsSelectable()
{
    const QUrl url(QStringLiteral("https://quillmar.example.invalid/donate?purpose=x"));
    QString text, explanation;
    QList<Qt::TextInteractionFlags> flags;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        explanation = box->informativeText();
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l->text() == text || l->text() == explanation)
                flags << l->textInteractionFlags();
        box->done(0);
    });
    OpenUrl::showAddress(url);
    QCOMPARE(text, QStringLiteral("No web browser could be opened."));
    QCOMPARE(explanation, QStringLiteral("Open this address in a browser:\n") + url.toString());
    QCOMPARE(flags.size(), 2);
    for (Qt::TextInteractionFlags f : flags)
        QVERIFY(f.testFlag(Qt::TextSelectableByMouse));
}

QUILLMAR_TEST_GUI_MAIN(tst_Desktop)
#include "tst_desktop.moc"
