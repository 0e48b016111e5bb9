// The value rules of the connection options dialog, as tables: conversions and limits of
// the number fields, the size checks and their warnings, the port, baud-rate, font-size and
// macro rows, flow-control exclusion, forwarding rows and toolbar texts.
#include "TestRegistry.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "system/PortObject.h"

#include <QTest>

// Runs the functions of OptionsRules against fixed inputs and compares their results; no dialog is
// opened. Qt Test calls the private slots one after another, and a slot with a _data partner runs
// once for each row its partner adds. Such a pair shares only column names and types: the partner
// declares the columns and fills the rows, and the test slot fetches them by the same names. The
// other slots carry their inputs inline and often reuse one call's result in the next, for example
// building port rows and then looking up names in them. The class has no fields, so no slot
// depends on another having run.
class tst_OptionsRules : public QObject {
    Q_OBJECT
private slots:
    void wholeNumberFields_data();
    void wholeNumberFields();
    void millisecondsToMicroseconds_data();
    void millisecondsToMicroseconds();
    void microsecondsShownAndStoredBack_data();
    void microsecondsShownAndStoredBack();
    void sizeChecks_data();
    void sizeChecks();
    void portRowsAndTheirNames();
    void portInformationRows();
    void flowControlExclusion_data();
    void flowControlExclusion();
    void fontSizeLists();
    void macroChoices();
    void forwardingRowsAndLists();
    void pagesTopicsAndToolbarTexts();
};

void tst_OptionsRules::wholeNumberFields_data()
{
    using namespace OptionsRules;
    // Columns have to be declared before the first row, and each row must stream its values in
    // this order and with these types. QFETCH finds them by name, so renaming one here means
    // renaming the variable in the test slot.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::newRow("spaces 40") << "0..32" << "40" << 32;
    QTest::newRow("spaces -3") << "0..32" << "-3" << 0;
    QTest::newRow("spaces empty") << "0..32" << "" << 0;
    // Fractions are cut, not rounded: 7.9 becomes 7, where rounding would give 8.
    QTest::newRow("spaces 7.9") << "0..32" << "7.9" << 7;
    QTest::newRow("spaces text") << "0..32" << "abc" << 0;
    QTest::newRow("spaces 0") << "0..32" << "0" << 0;
    // The refresh interval is held between 10 and 10000. Empty text counts as 0 and so also ends
    // at the lower limit of 10.
    QTest::newRow("refresh 5") << "refresh" << "5" << 10;
    QTest::newRow("refresh empty") << "refresh" << "" << 10;
    QTest::newRow("refresh 10000") << "refresh" << "10000" << 10000;
    QTest::newRow("refresh pasted 25000") << "refresh" << "25000" << 10000;
    QTest::newRow("reconnect 12.9") << "whole" << "12.9" << 12;
    // The plain whole-number rule has no lower limit: -5 stays -5, while the 0..32 rule turns -3
    // into 0.
    QTest::newRow("reconnect -5") << "whole" << "-5" << -5;
    QTest::newRow("reconnect empty") << "whole" << "" << 0;
    QTest::newRow("baud row 57600.9") << "whole" << "57600.9" << 57600;
}

void tst_OptionsRules::wholeNumberFields()
{
    using namespace OptionsRules;
    QFETCH(QString, rule);
    QFETCH(QString, text);
    QFETCH(int, stored);
    // The rule column picks the function under test. Any text other than the two named here runs
    // wholeNumber, so a new rule needs its own branch as well as its rows.
    if (rule == QLatin1String("0..32"))
        QCOMPARE(clampedWhole(text, 0, 32), stored);
    else if (rule == QLatin1String("refresh"))
        QCOMPARE(refreshInterval(text), stored);
    else
        QCOMPARE(wholeNumber(text), stored);
}

void tst_OptionsRules::millisecondsToMicroseconds_data()
{
    using namespace OptionsRules;
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("microseconds");
    QTest::newRow("3") << "3" << qint64(3000);
    QTest::newRow("2.5") << "2.5" << qint64(2500);
    // 1.2345 ms is 1234.5 microseconds; the half is dropped, giving 1234 and not 1235.
    QTest::newRow("1.2345 truncated") << "1.2345" << qint64(1234);
    QTest::newRow("0.0005 truncated to 0") << "0.0005" << qint64(0);
    // 1.001 has no exact binary form, so multiplying by 1000 can land just below 1001, and a bare
    // cut would then store 1000. This row demands 1001.
    QTest::newRow("1.001 exactly") << "1.001" << qint64(1001);
    QTest::newRow("0.001") << "0.001" << qint64(1);
    QTest::newRow(".5") << ".5" << qint64(500);
    QTest::newRow("empty: no limit") << "" << qint64(0);
    QTest::newRow("text") << "x" << qint64(0);
    QTest::newRow("10000 kept") << "10000" << qint64(10000000);
    QTest::newRow("20000 capped") << "20000" << qint64(10000000);
    // This number is far beyond the qint64 range, so the cap must take effect before the value is
    // turned into an integer.
    QTest::newRow("huge capped") << "99999999999999999999999" << qint64(10000000);
    QTest::newRow("exponent") << "2e1" << qint64(20000);
    // Only the upper end is limited, at 10000 ms; a negative time passes through as -5000.
    QTest::newRow("negative kept") << "-5" << qint64(-5000);
    // The leading number counts and the rest is ignored, so "7ms" reads as 7. Text with no leading
    // number, such as "x", gives 0.
    QTest::newRow("trailing text") << "7ms" << qint64(7000);
}

void tst_OptionsRules::millisecondsToMicroseconds()
{
    using namespace OptionsRules;
    QFETCH(QString, text);
    QFETCH(qint64, microseconds);
    QCOMPARE(microsecondsFromText(text), microseconds);
}

void tst_OptionsRules::microsecondsShownAndStoredBack_data()
{
    using namespace OptionsRules;
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("3000") << qint64(3000) << "3";
    // The shown text is in milliseconds without padding zeros: 1500 / 1000 is "1.5", not "1.500".
    QTest::newRow("1500") << qint64(1500) << "1.5";
    QTest::newRow("250") << qint64(250) << "0.25";
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("1001") << qint64(1001) << "1.001";
    QTest::newRow("1") << qint64(1) << "0.001";
    QTest::newRow("negative") << qint64(-1500) << "-1.5";
}

void tst_OptionsRules::microsecondsShownAndStoredBack()
{
    using namespace OptionsRules;
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    QCOMPARE(millisecondsText(stored), shown);
    QCOMPARE(microsecondsFromText(shown), stored);  // OK without an edit stores the same value
}

void tst_OptionsRules::sizeChecks_data()
{
    using namespace OptionsRules;
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // A null QString here means no warning is expected. The value column is filled either way,
    // because a rejected size is replaced by the nearest allowed one: 0 becomes 1, and 2000000
    // becomes 1048576.
    QTest::addColumn<QString>("warning");
    const QString rxZero = "The size of the receive buffer must be larger than zero.";
    const QString rxMax = "The size of the receive buffer must not exceed the maximum of 2,147,483,647.";
    const QString txZero = "The transmit packet size must be larger than zero.";
    const QString txMax = "The transmit packet size must not exceed the maximum of 1,048,576.";
    QTest::newRow("rx 0") << "rx" << "0" << qint64(1) << rxZero;
    QTest::newRow("rx empty") << "rx" << "" << qint64(1) << rxZero;
    // Cutting 2.9 down to 2 is silent; only a value outside the limits brings a warning.
    QTest::newRow("rx 2.9") << "rx" << "2.9" << qint64(2) << QString();
    QTest::newRow("rx max") << "rx" << "2147483647" << qint64(2147483647) << QString();
    QTest::newRow("rx above max") << "rx" << "2147483648" << qint64(2147483647) << rxMax;
    QTest::newRow("rx 5000000000") << "rx" << "5000000000" << qint64(2147483647) << rxMax;
    QTest::newRow("tx empty") << "tx" << "" << qint64(1) << txZero;
    QTest::newRow("tx max") << "tx" << "1048576" << qint64(1048576) << QString();
    QTest::newRow("tx 2000000") << "tx" << "2000000" << qint64(1048576) << txMax;
}

void tst_OptionsRules::sizeChecks()
{
    using namespace OptionsRules;
    QFETCH(QString, which);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(QString, warning);
    // The limits passed here also appear, with digits grouped, in the expected warning texts, so
    // changing one means changing the other.
    const CheckedSize size = which == QLatin1String("rx") ? receiveBufferSize(text, 2147483647.0)
                                                          : packetSize(text, 1048576.0);
    QCOMPARE(size.value, value);
    QCOMPARE(size.warning, warning);
}

void tst_OptionsRules::portRowsAndTheirNames()
{
    using namespace OptionsRules;
    const QList<std::pair<QString, QString>> ports{{"COM3", "USB Serial Port"}, {"/dev/ttyS0", ""}};
    // Expected order: listed ports, the custom port, "Custom...", the TCP configuration, "TCP
    // Connection...", "NULL Device". The row numbers used in the checks below rest on this order.
    QList<PortRow> rows = portRows(ports, "My Port 2", "TCP:192.168.1.20:23");
    QStringList texts;
    for (const PortRow& r : rows)
        texts << r.text;
    QCOMPARE(texts, QStringList({"COM3 (USB Serial Port)", "/dev/ttyS0", "My Port 2", "Custom...",
                                 "TCP:192.168.1.20:23", "TCP Connection...", "NULL Device"}));
    QCOMPARE(portRowFor(rows, "com3"), 0);                   // letter case ignored
    QCOMPARE(portRowFor(rows, "My Port 2"), 2);              // a name with blanks stays whole
    QCOMPARE(portRowFor(rows, "tcp:192.168.1.20:23"), 4);
    // The lookup goes by the stored name "NULL", not by the row's displayed text "NULL Device".
    QCOMPARE(portRowFor(rows, "NULL"), 6);
    QCOMPARE(portRowFor(rows, ""), -1);
    QCOMPARE(portRowFor(rows, "COM9"), -1);
    QCOMPARE(storedPortName(rows, 0), std::optional<QString>("COM3"));
    QCOMPARE(storedPortName(rows, 2), std::optional<QString>("My Port 2"));
    QCOMPARE(storedPortName(rows, 6), std::optional<QString>("NULL"));
    QCOMPARE(storedPortName(rows, 3), std::nullopt);   // "Custom..." is no port
    QCOMPARE(storedPortName(rows, 5), std::nullopt);   // "TCP Connection..." neither
    QCOMPARE(storedPortName(rows, -1), std::nullopt);
    // Seven rows end at index 6, so 7 is just past the end. Like -1, it has to give no name
    // instead of reading outside the list.
    QCOMPARE(storedPortName(rows, 7), std::nullopt);

    // A listed port named like the TCP configuration hides the TCP row; no custom port.
    rows = portRows({{"TCP:x:1", ""}}, "", "TCP:x:1");
    texts.clear();
    for (const PortRow& r : rows)
        texts << r.text;
    QCOMPARE(texts, QStringList({"TCP:x:1", "Custom...", "TCP Connection...", "NULL Device"}));
    // No ports at all: the three fixed rows.
    QCOMPARE(portRows({}, "", "").size(), 3);
    // Each port name once: a custom port that a listed port, the TCP row or "NULL Device"
    // stands for has no row of its own.
    for (const char* custom : {"com3", "TCP:192.168.1.20:23", "null"}) {
        texts.clear();
        for (const PortRow& r : portRows(ports, custom, "TCP:192.168.1.20:23"))
            texts << r.text;
        // The row that survives is the listed one, with its own spelling and description: custom
        // "com3" still shows "COM3 (USB Serial Port)".
        QCOMPARE(texts, QStringList({"COM3 (USB Serial Port)", "/dev/ttyS0", "Custom...", "TCP:192.168.1.20:23",
                                     "TCP Connection...", "NULL Device"}));
    }

    // The text is cut at the first blank, and text without a blank comes back whole.
    QCOMPARE(firstField("COM3 (USB Serial Port)"), QString("COM3"));
    QCOMPARE(firstField("NULL Device"), QString("NULL"));
    QCOMPARE(firstField("TCP:1.2.3.4:23"), QString("TCP:1.2.3.4:23"));
    QCOMPARE(firstField(""), QString());
}

void tst_OptionsRules::portInformationRows()
{
    using namespace OptionsRules;
    PortObject port;
    port.Name = "COM3";
    port.InputDriverName = "in";
    port.RatedSpeed = 115200;
    // These four rows are present even when a value is not set; the gap is shown as "unavailable".
    QCOMPARE(portInfoRows(&port), QStringList({"Input Driver Name: in", "Output Driver Name: unavailable",
                                              "Rated Speed: 115200", "Maximum Speed: unavailable"}));
    port.DeviceName = "USB Serial Port";
    port.Manufacturer = "Maker";
    // mid(4) skips the four fixed rows. Description and manufacturer come after them and are added
    // only once they have been filled in.
    QCOMPARE(portInfoRows(&port).mid(4), QStringList({"Description: USB Serial Port", "Manufacturer: Maker"}));
    QCOMPARE(portInfoRows(nullptr), QStringList({"Serial Port information unavailable"}));
    QCOMPARE(portInfoSpeed(port, "Rated Speed: 115200"), std::optional<qint64>(115200));
    QCOMPARE(portInfoSpeed(port, "Maximum Speed: unavailable"), std::nullopt);  // not reported
    QCOMPARE(portInfoSpeed(port, "Description: USB Serial Port"), std::nullopt);
}

void tst_OptionsRules::flowControlExclusion_data()
{
    using namespace OptionsRules;
    QTest::addColumn<QString>("before");  // CTS DTR XON as 0/1
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("after");
    // The second value is the index of the box just changed: 0 CTS, 1 DTR, 2 XON. The state before
    // already contains that change, so "101" with 0 means CTS was switched on while XON was set.
    QTest::newRow("CTS on clears XON") << "101" << 0 << "100";
    QTest::newRow("DTR on with CTS keeps both") << "110" << 1 << "110";
    QTest::newRow("XON on clears CTS and DTR") << "111" << 2 << "001";
    // Box 0 is off in "001", so the change was a switch-off and XON stays set.
    QTest::newRow("turning off clears nothing") << "001" << 0 << "001";
}

void tst_OptionsRules::flowControlExclusion()
{
    using namespace OptionsRules;
    QFETCH(QString, before);
    QFETCH(int, changed);
    QFETCH(QString, after);
    const auto boxes = [](const QString& s) { return std::array<bool, 3>{s[0] == '1', s[1] == '1', s[2] == '1'}; };
    QCOMPARE(flowControlAfter(boxes(before), changed), boxes(after));
}

void tst_OptionsRules::fontSizeLists()
{
    using namespace OptionsRules;
    const QList<int> standard(kStandardFontSizes.begin(), kStandardFontSizes.end());
    // A 0 among the six sizes is an empty entry and adds nothing to the list.
    QCOMPARE(fontSizes({0, 0, 0, 0, 0, 0}), standard);
    const QList<int> with15 = fontSizes({15, 0, 0, 0, 0, 0});
    // An extra size is sorted in, not appended: 15 must sit between 14 and 16.
    QCOMPARE(with15.indexOf(15), with15.indexOf(14) + 1);
    QCOMPARE(with15.indexOf(16), with15.indexOf(15) + 1);
    QCOMPARE(fontSizes({17, 17, 22, 0, 0, 0}).size(), standard.size() + 2);  // no size twice
    const QStringList names = fontNames({"Zeta", "alpha", "Mono"});
    // "SmallSystem" and "System" are added to the given names, and sorting ignores letter case. A
    // case-sensitive sort would put "alpha" last.
    QCOMPARE(names, QStringList({"alpha", "Mono", "SmallSystem", "System", "Zeta"}));
    QCOMPARE(lastIndexOfText({"A", "b", "a"}, "a"), 2);
}

void tst_OptionsRules::macroChoices()
{
    using namespace OptionsRules;
    const QStringList labels = macroLabels({"ATZ\tReset", "hello", "x\tReset", "a\tb\tc"});
    // With exactly one tab, the part after it is the label. Text with no tab or with two tabs is
    // kept whole.
    QCOMPARE(labels, QStringList({"Reset", "hello", "Reset", "a\tb\tc"}));
    // Labels start at row 2, so the second "Reset", at index 2, is row 4, and "hello", at index 1,
    // is row 3.
    QCOMPARE(macroChoiceRow(labels, "reset"), 4);    // the later of two, letter case ignored
    QCOMPARE(macroChoiceRow(labels, "hello"), 3);
    QCOMPARE(macroChoiceRow(labels, "gone"), 0);     // "None"
    QCOMPARE(macroChoiceRow(labels, ""), 0);
    // "None" and "-" are rows but not macros, so both are stored as empty text, which
    // macroChoiceRow maps back to row 0.
    QCOMPARE(macroChoice("None"), QString());
    QCOMPARE(macroChoice("NONE"), QString());
    QCOMPARE(macroChoice("-"), QString());
    QCOMPARE(macroChoice(""), QString());
    QCOMPARE(macroChoice("Reset"), QString("Reset"));
}

void tst_OptionsRules::forwardingRowsAndLists()
{
    using namespace OptionsRules;
    const QList<ForwardRow> rows = forwardRows({"A", "B", "C"}, {"R", "TR"}, {"T"});
    QCOMPARE(rows.size(), 3);
    // Field order: source has R, source has T, terminal, destination has R, destination has T.
    QCOMPARE(rows.at(0), (ForwardRow{true, false, "A", false, true}));
    QCOMPARE(rows.at(1), (ForwardRow{true, true, "B", false, false}));   // "TR" reads as both
    QCOMPARE(rows.at(2), (ForwardRow{false, false, "C", false, false})); // missing entries are ""
    const ForwardLists lists = forwardLists(rows);
    QCOMPARE(lists.terminals, QStringList({"A", "B", "C"}));
    // Writing back uses a fixed letter order, so "TR" returns as "RT". The short input lists come
    // back filled with empty entries to the length of the terminal list.
    QCOMPARE(lists.sources, QStringList({"R", "RT", ""}));
    QCOMPARE(lists.destinations, QStringList({"T", "", ""}));
}

void tst_OptionsRules::pagesTopicsAndToolbarTexts()
{
    using namespace OptionsRules;
    // The position is the page number; the empty entries at 6 and 11 are pages without a help
    // topic. QList::at needs a valid index, so raising kPageCount needs a new entry here.
    const QStringList topics{"SerialPort", "Terminal", "SpecialCharacterHandling", "Receive", "FileCapture",
                             "Transmit", "", "Macros", "Fonts", "Toolbar", "Miscellaneous", ""};
    for (int page = 0; page < kPageCount; ++page)
        QCOMPARE(helpTopic(page), topics.at(page));
    QCOMPARE(pageName(8), QString("Fonts"));
    QCOMPARE(pageName(11), QString("Advanced"));
    // The blank in front and the " *" at the end are removed before the name goes into the
    // brackets.
    QCOMPARE(titleFor("Connection Options", " Untitled_3 *"), QString("Connection Options (Untitled_3)"));
    // Styles 1, 5 and 6 decide the text by themselves and the name is ignored; with style 0 the
    // name is shown. spacerStyle goes the other way, from a text to its style.
    QCOMPARE(toolbarRowText(1, "Separator7"), QString("Separator"));
    QCOMPARE(toolbarRowText(5, "x"), QString("Space"));
    QCOMPARE(toolbarRowText(6, "x"), QString("FlexSpace"));
    QCOMPARE(toolbarRowText(0, "SendFiles"), QString("SendFiles"));
    QCOMPARE(spacerStyle("FlexSpace"), 6);
    QCOMPARE(spacerStyle("New"), 0);
    QCOMPARE(baudRows({300, 9600}), QStringList({"300", "9600", "-", "Custom..."}));
    QCOMPARE(groupedNumber(1048576), QString("1,048,576"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_OptionsRules)
#include "tst_OptionsRules.moc"
