// SettingBounds: the one table of ranges for the numeric settings whose value sizes memory or
// time (widths, counts, delays, time-outs, buffer and packet sizes, font sizes). Whoever
// reads such a number from outside (the settings text, a script's SetParameter, a dialog
// field) holds it to its row here, so a hostile value cannot ask for gigabytes or days.
// The ranges keep every default and every value the program's own dialogs offer.
//
//   SettingBounds::clamp("FormatTABtextColumnWidth", 400000000)  == 256
//   SettingBounds::clamp("BaudRate", 12345)                      == 12345  // no row
#pragma once

#include <QAnyStringView>
#include <QtGlobal>

#include <span>

namespace SettingBounds {

struct Bound {
    const char* key;  // the settings key, letter case ignored when looked up
    qint64 min;
    qint64 max;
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
// value held within the key's row; unchanged when the key has none.
qint64 clamp(QAnyStringView key, qint64 value);
// The same for an int field.
int clampInt(QAnyStringView key, qint64 value);

}  // namespace SettingBounds
