// Keyword rules: the text form written and read back, tolerant reading of partial or
// reordered fields, Boolean and colour reading, and the error for an unreadable colour.
#include "TestRegistry.h"
#include "terminal/settings/KeywordFormatSet.h"

#include <QTest>
#include <stdexcept>

// Reads and writes single rules held in local variables, so no state passes from one test to the
// next. Qt Test runs each _data slot first and then calls the slot of the same name once per row.
class tst_KeywordFormatSet : public QObject {
    Q_OBJECT
private slots:
    void newRuleText();
    void roundTrip_data();
    void roundTrip();
    void reading_data();
    void reading();
    void badColour_data();
    void badColour();
};

void tst_KeywordFormatSet::newRuleText()
{
    QCOMPARE(KeywordFormatSet().ToString(),
             QString("Text=\tColor=&h00000000\tBold=False\tItalic=False\tUnderline=False\tFormatLine=False\t"
                     "CaseSensitive=False"));
}

void tst_KeywordFormatSet::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "ERROR";
    // Passes only if a field is split at its first equals sign: Text=a=b=c must give a=b=c.
    QTest::newRow("equals inside") << "a=b=c";
    QTest::newRow("blanks around") << "  spaced  ";
    QTest::newRow("non-ascii") << QString::fromUtf8("Größe");
}

void tst_KeywordFormatSet::roundTrip()
{
    QFETCH(QString, text);
    KeywordFormatSet r;
    r.Text = text;
    r.TextColor = QColor(0xAA, 0x33, 0x33);
    // Set and unset flags alternate in the written order (Bold, Italic, Underline, FormatLine,
    // CaseSensitive), so two neighbours swapped by the writer or reader would fail.
    r.Bold = true;
    r.Underline = true;
    r.CaseSensitive = true;
    const KeywordFormatSet back(r.ToString());
    QCOMPARE(back.Text, text);
    QCOMPARE(back.TextColor, r.TextColor);
    QCOMPARE(back.Bold, true);
    QCOMPARE(back.Italic, false);
    QCOMPARE(back.Underline, true);
    QCOMPARE(back.FormatLine, false);
    QCOMPARE(back.CaseSensitive, true);
}

void tst_KeywordFormatSet::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("empty changes nothing") << "" << "old" << true << false << QRgb(0xFF112233);
    QTest::newRow("no equals changes nothing") << "junk\tmore" << "old" << true << false << QRgb(0xFF112233);
    // Bold is expected true because reading() presets it: a field missing from the text keeps its
    // value.
    QTest::newRow("reordered and partial") << "Italic=True\tText=k" << "k" << true << true << QRgb(0xFF112233);
    QTest::newRow("lower-case name") << "bold=false" << "old" << false << false << QRgb(0xFF112233);
    QTest::newRow("blank before name ignored") << " Bold=false" << "old" << true << false << QRgb(0xFF112233);
    // A known name with any word other than true stores False; here it overturns the preset Bold.
    QTest::newRow("yes, 1 and empty are false") << "Bold=yes\tItalic=1" << "old" << false << false << QRgb(0xFF112233);
    QTest::newRow("True with blanks") << "Italic=  true " << "old" << true << true << QRgb(0xFF112233);
    QTest::newRow("tab in keyword cuts it") << "Text=a\tBold=False" << "a" << false << false << QRgb(0xFF112233);
    QTest::newRow("later name wins") << "Text=a\tText=b" << "b" << true << false << QRgb(0xFF112233);
    // The result is opaque although the leading digit pair is 00.
    QTest::newRow("colour &h") << "Color=&h0000FF00" << "old" << true << false << QRgb(0xFF00FF00);
    QTest::newRow("colour &c") << "Color=&c0000FF" << "old" << true << false << QRgb(0xFF0000FF);
}

void tst_KeywordFormatSet::reading()
{
    QFETCH(QString, text);
    KeywordFormatSet r;
    r.Text = "old";
    r.Bold = true;
    // This fromRgb ignores alpha and gives an opaque colour, hence 0xFF112233 in the rows that
    // leave the colour alone.
    r.TextColor = QColor::fromRgb(0x112233);
    r.FromString(text);
    QTEST(r.Text, "keyword");
    QTEST(r.Bold, "bold");
    QTEST(r.Italic, "italic");
    QTEST(r.TextColor.rgba(), "colour");
}

void tst_KeywordFormatSet::badColour_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("no prefix") << "255";
}

void tst_KeywordFormatSet::badColour()
{
    QFETCH(QString, value);
    KeywordFormatSet r;
    try {
        // The bad colour stands between two good fields, to show how far reading got when the
        // error was raised.
        r.FromString("Text=set first\tColor=" + value + "\tBold=True");
        QFAIL("no error raised");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 value + " is not a valid color value. Be sure to use the &h, or &c, prefix.");
    }
    // Fields are stored as they are met, so a failed read leaves the rule partly changed: Text is
    // already new, Bold is not yet.
    QCOMPARE(r.Text, QString("set first"));
    QCOMPARE(r.Bold, false);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_KeywordFormatSet)
#include "tst_KeywordFormatSet.moc"
