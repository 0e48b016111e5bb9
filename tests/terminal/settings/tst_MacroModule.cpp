// Macro records: splitting into macro text and label, lookup by label, and the one-line form
// used in settings text (line breaks turned into macro escapes that run the same).
#include "TestRegistry.h"
#include "terminal/settings/MacroModule.h"

#include <QTest>

// Calls static functions on plain strings, so it needs neither a window nor any set-up between
// tests.
class tst_MacroModule : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void findByLabel();
    void oneLine_data();
    void oneLine();
};

void tst_MacroModule::split_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("macro");
    QTest::addColumn<QString>("label");
    QTest::newRow("macro and label") << "ATZ\tReset" << "ATZ" << "Reset";
    QTest::newRow("no tab") << "ATZ" << "ATZ" << "ATZ";
    // Only a single tab splits a record; with two, both functions return the whole of it.
    QTest::newRow("two tabs") << "a\tb\tc" << "a\tb\tc" << "a\tb\tc";
    QTest::newRow("leading tab") << "\tLabel" << "" << "Label";
    QTest::newRow("trailing tab") << "ATZ\t" << "ATZ" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void tst_MacroModule::split()
{
    QFETCH(QString, record);
    QFETCH(QString, macro);
    QCOMPARE(MacroModule::GetMacro(record), macro);
    QFETCH(QString, label);
    QCOMPARE(MacroModule::GetMacroLabel(record), label);
}

void tst_MacroModule::findByLabel()
{
    // ATZ and ATH carry the same label apart from case. The search ignores case and the first
    // match wins, so their order here matters.
    const QStringList records{"AT\tHello", "ATZ\tReset", "ATH\tRESET", "noTab"};
    QCOMPARE(MacroModule::FindMacroFromLabel(records, "reset"), QString("ATZ\tReset"));
    // A record without a tab is its own label, so it can be found by its full text.
    QCOMPARE(MacroModule::FindMacroFromLabel(records, "notab"), QString("noTab"));
    QCOMPARE(MacroModule::FindMacroFromLabel(records, "Other"), QString());
    QCOMPARE(MacroModule::FindMacroFromLabel(nullptr, "Reset"), QString());
}

void tst_MacroModule::oneLine_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("line");
    QTest::newRow("no break unchanged") << "a\\b<delay 1>\tL" << "a\\b<delay 1>\tL";
    // The macro's breaks become escapes, while the break in the label becomes a blank.
    QTest::newRow("crlf") << "AT\r\nOK\tMy\nLabel" << "AT\\r\\nOK\tMy Label";
    // The lone backslash is doubled first. Otherwise it would pair with the one of the new \n
    // escape, leaving a plain n.
    QTest::newRow("lone backslash before break") << "a\\\nb" << "a\\\\\\nb";
    // This backslash is already paired, so nothing is doubled and the result equals that of the
    // row above.
    QTest::newRow("escaped backslash before break") << "a\\\\\nb" << "a\\\\\\nb";
    QTest::newRow("no tab: whole record") << "x\ry" << "x\\ry";
}

void tst_MacroModule::oneLine()
{
    QFETCH(QString, record);
    QFETCH(QString, line);
    const QString out = MacroModule::recordForOneLine(record);
    QCOMPARE(out, line);
    QVERIFY(!out.contains('\n') && !out.contains('\r'));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_MacroModule)
#include "tst_MacroModule.moc"
