// SettingBounds: the one table of ranges for the numeric settings whose value sizes memory or
// time (widths, counts, delays, time-outs, buffer and packet sizes, font sizes). Whoever
// reads such a number from outside (the settings text, a script's SetParameter, a dialog
// field) stores what `stored` gives, so a hostile value cannot ask for gigabytes or days;
// numbers at or below zero are kept as read for the keys whose uses treat them as none (no
// wait, no TAB stop, the default size), and a key whose every use holds it keeps any number.
// The ranges keep every default and every value the program's own dialogs offer.
//
//   SettingBounds::stored("FormatTABtextColumnWidth", 400000000)  == 256
//   SettingBounds::stored("FormatTABtextColumnWidth", -2)         == -2
//   SettingBounds::stored("TABSpaces", 40)                        == 40   // its use sends 32
//   SettingBounds::clamp("TABSpaces", 40)                         == 32
//   SettingBounds::clamp("BaudRate", 12345)                       == 12345  // no row
#pragma once

#include <QAnyStringView>
#include <QtGlobal>

#include <span>

namespace SettingBounds {

// What a reader stores of a number outside a row.
enum class Stored {
    AtMostMax,  // held to max; below min kept as read (its uses take it as min)
    AsRead,     // kept as read; every use holds it to the row
    InRange,    // held to the row: the setting is what the window then has (buffer, timer)
};

struct Bound {
    const char* key;  // the settings key, letter case ignored when looked up
    qint64 min;
    qint64 max;
    Stored stored;
};

// Widest TAB stop: wider than any text column a window shows.
inline constexpr qint64 kMaxTabColumnWidth = 256;
// Receive buffer capacity (bytes); a larger size is refused, not cut.
inline constexpr qint64 kMaxRXBufferSize = 256LL * 1024 * 1024;
// Transmit pacing delays and the remote-echo time-out (microseconds): the options
// dialog's 10000 ms. Below zero means no wait, as zero does.
inline constexpr qint64 kMaxDelayMicroseconds = 10LL * 1000 * 1000;
// Largest font size (points) a view is drawn in; 0 is the toolkit's default.
inline constexpr qint64 kMaxFontSize = 1000;

// Every row, in settings-text order.
std::span<const Bound> table();
// The row of a key, or null when the key has no bound.
const Bound* find(QAnyStringView key);
// value held within the key's row, as its uses take it; unchanged when the key has none.
qint64 clamp(QAnyStringView key, qint64 value);
int clampInt(QAnyStringView key, qint64 value);
// What a reader stores for the key: value as its row's Stored says, within an int.
int stored(QAnyStringView key, qint64 value);

}  // namespace SettingBounds
