// The preferences window's rules without a window: port texts, start row, help topics, the
// local-address label and the table of edited preferences.
#include "TestRegistry.h"
#include "dialogs/prefs/PrefsLayout.h"
#include "dialogs/prefs/PrefsRules.h"

#include <QSet>
#include <QTest>

// Checks the window's rules as plain function calls, with no window built. Port texts run as a
// data table, one row per case; the row, topic and label rules are compared directly. The last
// test holds two tables against each other by control name, the designed controls and the edited
// preferences.
class tst_PrefsRules : public QObject {
    Q_OBJECT
private slots:
    void portTexts_data();
    void portTexts();
    void startRowAndTopics();
    void everyRowHasItsControl();
};

void tst_PrefsRules::portTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("port");
    QTest::newRow("plain") << "8080" << qint64(8080);
    QTest::newRow("fraction cut") << "8080.9" << qint64(8080);
    QTest::newRow("negative") << "-1" << qint64(-1);
    // Cut toward zero; rounding down would give -8.
    QTest::newRow("negative fraction toward zero") << "-7.9" << qint64(-7);
    // Reading the text does not check the port range, so the number passes through unchanged.
    QTest::newRow("above the port range, kept") << "70000" << qint64(70000);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("no number") << "http" << qint64(0);
    // The number at the start counts and the rest is dropped; with no number at the start the
    // result is 0.
    QTest::newRow("trailing text") << "51413abc" << qint64(51413);
    // The exponent is read too, and a value beyond qint64 stops at its maximum instead of
    // overflowing.
    QTest::newRow("huge saturates") << "1e30" << std::numeric_limits<qint64>::max();
}

void tst_PrefsRules::portTexts()
{
    QFETCH(QString, text);
    QFETCH(qint64, port);
    QCOMPARE(PrefsRules::portFromText(text), port);
}

void tst_PrefsRules::startRowAndTopics()
{
    // Arguments are the wanted row and the row count. Rows 0 to count - 1 are kept, others give 0.
    QCOMPARE(PrefsRules::startRow(3, 4), 3);
    QCOMPARE(PrefsRules::startRow(4, 4), 0);  // the expert page, before its row is added
    QCOMPARE(PrefsRules::startRow(4, 5), 4);
    QCOMPARE(PrefsRules::startRow(-1, 4), 0);

    // The position in the list is the page number; pages 1 and 4 have an empty topic.
    const QStringList topics{"MiscSettings", "", "Scripting", "Updates", ""};
    for (int page = 0; page < topics.size(); ++page)
        QCOMPARE(PrefsRules::helpTopic(page), topics.at(page));

    QCOMPARE(PrefsRules::localIPText(""), QString("No Network Available"));
    QCOMPARE(PrefsRules::localIPText("127.0.0.1"), QString("Local IP: 127.0.0.1"));

    // A row outside the list falls back to the first one.
    QCOMPARE(PrefsRules::dateFormatRow(2), 2);
    QCOMPARE(PrefsRules::dateFormatRow(7), 0);
    QCOMPARE(PrefsRules::dateFormatRow(-1), 0);
}

void tst_PrefsRules::everyRowHasItsControl()
{
    QSet<QString> names;
    for (int i = 0; i < prefsControlDesignCount(); ++i)
        names.insert(QString::fromLatin1(prefsControlDesigns()[i].name));
    QSet<QString> seen;
    // Each preference needs a designed control of its own: an unknown name fails, and so does one
    // used twice. Designed controls without a preference are not reported.
    for (const PrefsRules::PrefRow& row : PrefsRules::prefRows()) {
        const QString name = QString::fromLatin1(row.control);
        QVERIFY2(names.contains(name), qPrintable(name));
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
    }
    // The shortcut switch follows the macro-key row.
    QCOMPARE(QString::fromLatin1(PrefsRules::prefRows().at(PrefsRules::kShortcutRows - 1).control),
             QString("chkHelpUseBrowser"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_PrefsRules)
#include "tst_PrefsRules.moc"
