// SettingConverters: the word forms of the terminal settings that the window stores as
// numbers (data bits, parity, stop bits, enter-key emulation, modes and formats). Each is
// one table: the texts written for the values, the texts read (older spellings included),
// the value for an unknown text and the text for an unknown value. Comparisons ignore letter
// case and never trim. The window's c_<Setting>_str2val / c_<Setting>_val2str methods and
// the settings key table both use these tables.
//
//   SettingConverters::Parity.toText(3)          -> "S"
//   SettingConverters::ParityLong.toText(3)      -> "Space"
//   SettingConverters::ViewerMode.fromText("graph") -> 2
#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

struct EnumConverter {
    struct Entry {
        int value;
        QString text;
        bool written = true;  // false: an older spelling that is read only
    };
    std::vector<Entry> entries;  // tested in order when reading
    int unknownText = 0;         // value of a text outside the table
    QString unknownValue;        // text of a value outside the table

    QString toText(int value) const;
    int fromText(const QString& text) const;
};

namespace SettingConverters {

extern const EnumConverter DataBits;        // 0..3 <-> "5".."8"
extern const EnumConverter Parity;          // short form "N", "O", "E", "S", "M"
extern const EnumConverter ParityLong;      // long form "None", "Odd", ...
extern const EnumConverter StopBits;        // -1, 0, 1, 2 <-> "0", "1", "1.5", "2"
extern const EnumConverter EnterKeyEmulation;
extern const EnumConverter TerminalMode;
extern const EnumConverter ViewerMode;
extern const EnumConverter TimeStampFormat;
extern const EnumConverter CaptureFormat;
extern const EnumConverter TimeReference;
extern const EnumConverter FileXferMode;
extern const EnumConverter ChartXAxisDataSource;

QString boolToText(bool value);          // "true" / "false"
bool textToBool(const QString& text);    // "true" in any case; all else false

// The whole number a baud-rate text reads as (fractions cut toward zero, no number: 0).
qint64 baudRateNumber(const QString& text);

}  // namespace SettingConverters
