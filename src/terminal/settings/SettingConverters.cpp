/*
 * Translates setting values between the numbers the program uses and the words in settings text.
 * Each table lists number and word pairs, followed by the number for unknown text and the text for
 * an unknown number. Two lookups serve all the tables: reading accepts every entry, writing only
 * those marked as written, so older spellings still load but are saved in the current form.
 */
#include "terminal/settings/SettingConverters.h"

#include "formats/SettingsValues.h"


// Entries kept only for reading are passed over: Parity gives "E" for 2, not "Even".
QString EnumConverter::toText(int value) const
{
    for (const Entry& e : entries) {
        if (e.written && e.value == value)
            return e.text;
    }
    return unknownValue;
}

// The whole text must match, apart from case; blanks around it are not trimmed here.
int EnumConverter::fromText(const QString& text) const
{
    for (const Entry& e : entries) {
        if (text.compare(e.text, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return unknownText;
}

using namespace Qt::Literals::StringLiterals;

namespace SettingConverters {

namespace {
EnumConverter::Entry older(int value, const char16_t* text) { return {value, QString::fromUtf16(text), false}; }
}  // namespace

// Unknown text such as "9" gives code 3, which is 8 data bits.
const EnumConverter DataBits{{{0, u"5"_s}, {1, u"6"_s}, {2, u"7"_s}, {3, u"8"_s}}, 3, {}};

// Reading tests N, E, O, S, M in this order; both forms are read by either table.
const EnumConverter Parity{{{0, u"N"_s}, older(0, u"None"), {2, u"E"_s}, older(2, u"Even"), {1, u"O"_s},
                            older(1, u"Odd"), {3, u"S"_s}, older(3, u"Space"), {4, u"M"_s}, older(4, u"Mark")},
                           0, {}};
// Holds the same pairs as Parity with the written mark swapped: both tables read "E" and "Even" as
// 2, but this one writes "Even".
const EnumConverter ParityLong{{older(0, u"N"), {0, u"None"_s}, older(2, u"E"), {2, u"Even"_s}, older(1, u"O"),
                                {1, u"Odd"_s}, older(3, u"S"), {3, u"Space"_s}, older(4, u"M"), {4, u"Mark"_s}},
                               0, {}};

// The codes are not the bit counts: "1" is 0 and "1.5" is 1. Unknown text gives 0, one stop bit.
const EnumConverter StopBits{{{-1, u"0"_s}, {0, u"1"_s}, {1, u"1.5"_s}, {2, u"2"_s}}, 0, {}};

const EnumConverter EnterKeyEmulation{
    {{0, u"CRLF"_s}, {1, u"CR"_s}, {2, u"LF"_s}, {3, u"Custom"_s}, {4, u"None"_s}}, 0, {}};

const EnumConverter TerminalMode{{{0, u"Raw"_s}, {1, u"Line"_s}}, 0, {}};

// "Graph" is read as 2 and written back as "Chart".
const EnumConverter ViewerMode{
    {{0, u"Plain"_s}, {1, u"Hex"_s}, older(2, u"Graph"), {2, u"Chart"_s}, {3, u"Raster"_s}}, 0, {}};

const EnumConverter TimeStampFormat{{{0, u"DateTime"_s}, older(0, u"AbsDateTime"), {1, u"Time"_s},
                                     older(1, u"AbsTime"), {2, u"Time+Millis"_s}, older(2, u"RelTime")},
                                    0, {}};

const EnumConverter CaptureFormat{{{0, u"Raw"_s}, {1, u"Hex"_s}, {2, u"Plain"_s}}, 0, u"Unknown"_s};

// Every value but 1 is written "ElapsedTime".
const EnumConverter TimeReference{{{0, u"ElapsedTime"_s}, older(0, u"Elapsed"), {1, u"TimeOfDay"_s}},
                                  0, u"ElapsedTime"_s};

const EnumConverter FileXferMode{
    {{0, u"Raw"_s}, {1, u"XMODEM"_s}, {2, u"XMODEMCRC"_s}, {3, u"XMODEM1K"_s}, {4, u"YMODEM"_s}}, 0, u"Unknown"_s};

const EnumConverter ChartXAxisDataSource{
    {{0, u"None"_s}, {1, u"FromFirstDataColumn"_s}, {2, u"FromTimestamps"_s}}, 0, {}};

QString boolToText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Anything but "true" in any case is false, including "1" and "yes".
bool textToBool(const QString& text) { return text.compare(u"true", Qt::CaseInsensitive) == 0; }

qint64 baudRateNumber(const QString& text)
{
    return SettingsValues::readInteger(text);
}

}  // namespace SettingConverters
