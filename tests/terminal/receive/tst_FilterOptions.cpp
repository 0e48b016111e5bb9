// The filter a terminal's settings ask for, as a table: each row a settings text over the
// defaults and the application's non-printable character, the bytes in and the bytes shown.
#include "TestRegistry.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/TerminalSettings.h"

#include <QTest>

// Checks the path from settings text to filtered bytes: the text is applied to a TerminalSettings,
// filterOptions turns that and the non-printable character into options, and
// SpecialCharacters::handle filters the input with them. A row therefore fails if a key is not
// understood, not passed on or not acted upon.
class tst_FilterOptions : public QObject {
    Q_OBJECT
private slots:
    void settingsChooseTheFilter_data();
    void settingsChooseTheFilter();
};

void tst_FilterOptions::settingsChooseTheFilter_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("nonPrintChar");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // The literal is split after \x01 because "b" is a hex digit and would be read as part of the
    // escape. With no character given, a dot is shown, while CR LF passes unchanged.
    QTest::newRow("defaults") << QString() << QString() << QByteArray("a\x01" "b\r\n") << QByteArray("a.b\r\n");
    QTest::newRow("own non-printable") << QString() << QStringLiteral("?") << QByteArray("a\x01" "b") << QByteArray("a?b");
    QTest::newRow("non-printable kept") << QStringLiteral("ConvertNonPrint = false") << QStringLiteral("?")
                                        << QByteArray("a\x01" "b") << QByteArray("a\x01" "b");
    // Clearing the top bit turns C1 into 41, "A", and E2 into 62, "b".
    QTest::newRow("bit 7") << QStringLiteral("RemoveHighBit = true\nConvertNonPrint = false") << QString()
                           << QByteArray("\xC1\xE2") << QByteArray("Ab");
    // The TAB fills up to the next multiple of 4: "a" takes one column, so three blanks follow.
    QTest::newRow("TAB width") << QStringLiteral("FormatTABtext = true\nFormatTABtextColumnWidth = 4") << QString()
                               << QByteArray("a\tb") << QByteArray("a   b");
    // Two blanks are below the threshold of 3 and stay; the run of three becomes a single TAB.
    QTest::newRow("blank runs")
        << QStringLiteral("ReplaceSpacesWithTAB = true\nReplaceSpacesWithTABthreshold = 3\nConvertNonPrint = false")
        << QString() << QByteArray("a  b   c") << QByteArray("a  b\tc");
    QTest::newRow("backspace") << QStringLiteral("EnableBackspace = true") << QString() << QByteArray("ab\x08" "c")
                               << QByteArray("ac");
    // The whole sequence goes, including "[1m", and no replacement character is left for the
    // escape byte.
    QTest::newRow("ANSI removed") << QStringLiteral("FilterASCIIescapeSequences = true") << QString()
                                  << QByteArray("a\x1b[1mb") << QByteArray("ab");
}

void tst_FilterOptions::settingsChooseTheFilter()
{
    QFETCH(QString, settings);
    QFETCH(QString, nonPrintChar);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    TerminalSettings s;
    SettingsKeys::applyText(s, QString());
    SettingsKeys::applyText(s, settings);
    QCOMPARE(SpecialCharacters::handle(in, filterOptions(s, nonPrintChar), false), out);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_FilterOptions)
#include "tst_FilterOptions.moc"
