// The word forms of the enumerated settings: every table both ways, older spellings, letter
// case, the fallbacks for unknown texts and values, and the Boolean texts.
#include "TestRegistry.h"
#include "terminal/settings/SettingConverters.h"

#include <QTest>

namespace C = SettingConverters;

// Drives the converters from tables of plain words and numbers, with converters() turning the name
// in a row into the object to call. The two tables pin chosen words and fallbacks, and roundTrip
// covers the written entries of each converter.
class tst_SettingConverters : public QObject {
    Q_OBJECT
private slots:
    void toText_data();
    void toText();
    void fromText_data();
    void fromText();
    void roundTrip();
    void booleans();
};

// A row's name must be a key of this map: value() returns a null pointer for an unknown name, and
// the tests call through it unchecked. roundTrip walks the same map, so a converter added here is
// covered there too.
static const QMap<QString, const EnumConverter*>& converters()
{
    static const QMap<QString, const EnumConverter*> m{
        {"DataBits", &C::DataBits},
        {"Parity", &C::Parity},
        {"ParityLong", &C::ParityLong},
        {"StopBits", &C::StopBits},
        {"EnterKey", &C::EnterKeyEmulation},
        {"TerminalMode", &C::TerminalMode},
        {"ViewerMode", &C::ViewerMode},
        {"TimeStampFormat", &C::TimeStampFormat},
        {"CaptureFormat", &C::CaptureFormat},
        {"TimeReference", &C::TimeReference},
        {"FileXferMode", &C::FileXferMode},
        {"ChartXAxisDataSource", &C::ChartXAxisDataSource},
    };
    return m;
}

void tst_SettingConverters::toText_data()
{
    QTest::addColumn<QString>("conv");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // Values outside a table do not all end alike. DataBits 4 gives an empty text, CaptureFormat 9
    // gives "Unknown" and TimeReference 7 gives "ElapsedTime". StopBits starts at -1, which is
    // written "0".
    const struct {
        const char* conv;
        int value;
        const char* text;
    } rows[] = {
        {"DataBits", 0, "5"}, {"DataBits", 3, "8"}, {"DataBits", 4, ""},
        {"Parity", 3, "S"}, {"ParityLong", 3, "Space"}, {"Parity", 5, ""}, {"ParityLong", 5, ""},
        {"StopBits", -1, "0"}, {"StopBits", 1, "1.5"}, {"StopBits", 3, ""},
        {"EnterKey", 3, "Custom"}, {"EnterKey", 5, ""},
        {"TerminalMode", 1, "Line"}, {"TerminalMode", 2, ""},
        {"ViewerMode", 2, "Chart"}, {"ViewerMode", 3, "Raster"}, {"ViewerMode", 4, ""},
        {"TimeStampFormat", 2, "Time+Millis"}, {"TimeStampFormat", 3, ""},
        {"CaptureFormat", 2, "Plain"}, {"CaptureFormat", 9, "Unknown"},
        {"TimeReference", 1, "TimeOfDay"}, {"TimeReference", 7, "ElapsedTime"},
        {"FileXferMode", 3, "XMODEM1K"}, {"FileXferMode", 5, "Unknown"},
        {"ChartXAxisDataSource", 1, "FromFirstDataColumn"}, {"ChartXAxisDataSource", 3, ""},
    };
    for (const auto& r : rows)
        QTest::addRow("%s %d", r.conv, r.value) << r.conv << r.value << r.text;
}

void tst_SettingConverters::toText()
{
    QFETCH(QString, conv);
    QFETCH(int, value);
    QTEST(converters().value(conv)->toText(value), "text");
}

void tst_SettingConverters::fromText_data()
{
    QTest::addColumn<QString>("conv");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // Unknown words fall back to 0, except for DataBits, where "9" and an empty text give 3, the
    // value written as "8". Case is ignored but blanks are not: "CRLF " falls back. Some words are
    // read but not written back: "Graph" gives 2, which is written "Chart".
    const struct {
        const char* conv;
        const char* text;
        int value;
    } rows[] = {
        {"DataBits", "7", 2}, {"DataBits", "9", 3}, {"DataBits", "", 3},
        {"Parity", "even", 2}, {"Parity", "x", 0}, {"Parity", "Mark", 4}, {"ParityLong", "O", 1},
        {"StopBits", "0", -1}, {"StopBits", "1.5", 1}, {"StopBits", "1,5", 0}, {"StopBits", "2", 2},
        {"EnterKey", "lf", 2}, {"EnterKey", "TAB", 0}, {"EnterKey", "CRLF ", 0}, {"EnterKey", "none", 4},
        {"TerminalMode", "", 0}, {"TerminalMode", "LINE", 1},
        {"ViewerMode", "Graph", 2}, {"ViewerMode", "raster", 3},
        {"TimeStampFormat", "AbsDateTime", 0}, {"TimeStampFormat", "AbsTime", 1}, {"TimeStampFormat", "RelTime", 2},
        {"CaptureFormat", "hex", 1}, {"CaptureFormat", "Unknown", 0},
        {"TimeReference", "Elapsed", 0}, {"TimeReference", "timeofday", 1},
        {"FileXferMode", "YMODEM", 4}, {"FileXferMode", "ZMODEM", 0},
        {"ChartXAxisDataSource", "FromTimestamps", 2}, {"ChartXAxisDataSource", "x", 0},
    };
    // The quotes make an empty text or a trailing blank visible in the row name, as in EnterKey
    // 'CRLF '.
    for (const auto& r : rows)
        QTest::addRow("%s '%s'", r.conv, r.text) << r.conv << r.text << r.value;
}

void tst_SettingConverters::fromText()
{
    QFETCH(QString, conv);
    QFETCH(QString, text);
    QTEST(converters().value(conv)->fromText(text), "value");
}

void tst_SettingConverters::roundTrip()
{
    for (auto it = converters().cbegin(); it != converters().cend(); ++it) {
        for (const EnumConverter::Entry& e : it.value()->entries) {
            // Entries not marked as written are passed over. For the rest the value goes to its
            // word and back, which fails if two values share a word or if the reader does not know
            // a word the writer uses.
            if (e.written)
                QCOMPARE(it.value()->fromText(it.value()->toText(e.value)), e.value);
        }
    }
}

void tst_SettingConverters::booleans()
{
    // These words are lower case, unlike the True and False in the text of a keyword rule.
    QCOMPARE(C::boolToText(true), QString("true"));
    QCOMPARE(C::boolToText(false), QString("false"));
    QVERIFY(C::textToBool("TRUE"));
    // Only the word true counts, in any case but without blanks: " true" is false here, while a
    // keyword rule reads "  true " as true.
    for (const char* no : {"1", "yes", " true", "", "false"})
        QVERIFY2(!C::textToBool(no), no);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SettingConverters)
#include "tst_SettingConverters.moc"
