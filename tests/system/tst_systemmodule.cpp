// The system version text, the feedback mail link and the keep-awake wrapper.
#include "TestRegistry.h"
#include "system/SystemModule.h"
#include "system/caffeineDrip.h"

#include <QTest>
#include <QUrlQuery>

// Checks three small services of the system module against fixed expectations. Qt Test pairs a
// slot with its _data slot by name: the _data slot fills the table, and the test slot then runs
// once for each row and fetches the columns by the same names. The version text and the mail link
// are built from values in the tables, so the results don't depend on the machine. The keep-awake
// test has no table and walks one object through start and stop.
class tst_SystemModule : public QObject {
    Q_OBJECT
private slots:
    void versionText_data();
    void versionText();
    void feedbackLink_data();
    void feedbackLink();
    void keepAwakeDoesNothing();
};

void tst_SystemModule::versionText_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("servicePack");
    QTest::addColumn<QString>("text");
    // Blanks around the platform go, and an empty service pack leaves no blank before the closing
    // bracket.
    QTest::newRow("no service pack") << " Debian GNU/Linux 12 " << "6.1.0" << "" << "Debian GNU/Linux 12 (Build 6.1.0)";
    QTest::newRow("service pack trimmed") << "Linux" << "6.1" << "  SP 1 " << "Linux (Build 6.1 SP 1)";
    // An empty build is written as 0, so the bracket is never left without a number.
    QTest::newRow("no build") << "Linux" << "" << "" << "Linux (Build 0)";
}

void tst_SystemModule::versionText()
{
    QFETCH(QString, platform);
    QFETCH(QString, build);
    QFETCH(QString, servicePack);
    QFETCH(QString, text);
    QCOMPARE(SystemModule::SystemVersionText(platform, build, servicePack), text);
    // The running system's own text can't be predicted, so this looks for the common form alone.
    QVERIFY(SystemModule::SystemVersion().contains(QStringLiteral(" (Build ")));
}

void tst_SystemModule::feedbackLink_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("part1");
    QTest::addColumn<QStringList>("part3");
    QTest::addColumn<QString>("body");
    // The three parts are joined with an empty line between neighbours: two line feeds twice make
    // four even when all parts are empty.
    QTest::newRow("empty parts") << "Quillmar Crash Report" << QStringList{} << QStringList{} << "\n\n\n\n";
    // Unescaped, & would start a new field, # would end the query and % would start an escape.
    QTest::newRow("characters that end fields")
        << "a&b?c=d#e%f" << QStringList{"Email: x@y", "Comments: 1 & 2 = 3?"} << QStringList{"Call Stack:", "é"}
        << "Email: x@y\nComments: 1 & 2 = 3?\n\n\n\nCall Stack:\né";
}

void tst_SystemModule::feedbackLink()
{
    QFETCH(QString, subject);
    QFETCH(QStringList, part1);
    QFETCH(QStringList, part3);
    QFETCH(QString, body);
    // The middle part stays empty, which is why four line feeds stand between "3?" and "Call
    // Stack:" in the expected body.
    const QUrl link = SystemModule::FeedbackLink(subject, part1, {}, part3);
    QCOMPARE(link.scheme(), QStringLiteral("mailto"));
    QCOMPARE(link.path(), SystemModule::FeedbackAddress());
    const QUrlQuery q(link);
    QCOMPARE(q.queryItems().size(), 2);  // nothing in the text starts a field of its own
    QCOMPARE(q.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    QVERIFY(!link.toEncoded().contains(' '));
}

void tst_SystemModule::keepAwakeDoesNothing()
{
    caffeineDrip d;
    QVERIFY(!d.active());
    // Starting leaves the wrapper inactive, and after stop the three flags must still permit sleep
    // and termination.
    d.start();
    QVERIFY(!d.active());
    d.stop();
    QVERIFY(d.allowIdleSystemSleep && d.allowAutomaticTermination && !d.latencyCritical);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SystemModule)
#include "tst_systemmodule.moc"
