// URLs go to xdg-open as its one argument, and its outcome comes back: a failing opener
// (no browser, no mail program), a missing one, a success, and an opener that keeps running
// with the browser it started. The message that gives an address to copy lets its text be
// selected in a real message box.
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
    void addressMessageIsSelectable();

private:
    // Puts an executable "xdg-open" with this shell body first in PATH.
    void fakeOpener(const QByteArray& body);

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
};

void tst_Desktop::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = qgetenv("PATH");
}

void tst_Desktop::cleanup()
{
    qputenv("PATH", m_path);
    m_dir.reset();
}

void tst_Desktop::fakeOpener(const QByteArray& body)
{
    const QString opener = m_dir->filePath(QStringLiteral("bin/xdg-open"));
    TestFiles::writeBytes(opener, "#!/bin/sh\n" + body + "\n");
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_dir->filePath(QStringLiteral("bin"))) + ':' + m_path);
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
    const QString args = m_dir->filePath(QStringLiteral("args"));
    if (script.isEmpty())
        qputenv("PATH", QFile::encodeName(m_dir->path()));  // an empty folder
    else
        fakeOpener("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + QFile::encodeName(args) + "'\n" + script);

    // One argument, as it is: blanks, quotes and a command substitution reach no shell.
    const QUrl url(QStringLiteral("https://quillmar.example.invalid/a page?q='x; $(touch pwned)' & b"));
    std::optional<bool> answer;
    RealDesktop desktop;
    desktop.openUrl(url, [&](bool ok) { answer = ok; });
    QVERIFY(!answer);  // never from inside the call
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    QCOMPARE(*answer, opened);
    if (!script.isEmpty())
        QCOMPARE(TestFiles::readBytes(args), url.toEncoded() + '\n');
}

void tst_Desktop::openerThatStaysCountsAsOpened()
{
    // As xdg-open does where it waits for the browser it started.
    const QString pidFile = m_dir->filePath(QStringLiteral("pid"));
    fakeOpener("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 60");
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
