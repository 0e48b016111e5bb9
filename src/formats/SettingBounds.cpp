/*
 * Finds a settings key in a fixed table and holds numbers to its row. clamp gives the value to
 * use, stored the value to keep, which may lie outside the row where the row's Stored allows it.
 * The work is done in 64 bits and narrowed to int last.
 */
#include "formats/SettingBounds.h"

#include <QAnyStringView>
#include <algorithm>
#include <array>

namespace SettingBounds {

namespace {

constexpr qint64 kDelay = kMaxDelayMicroseconds;

constexpr auto kMax = Stored::AtMostMax;

// Each row needs min no greater than max, or std::clamp is undefined. find returns the first
// match, so a second row for a key would have no effect.
constexpr std::array kBoundRows{
    Bound{"ConnectionTimeout", 0, 3600, kMax},                      // seconds
    Bound{"FormatTABtextColumnWidth", 0, kMaxTabColumnWidth, kMax},  // below 1: TABs dropped
    Bound{"ReplaceSpacesWithTABthreshold", 0, kMaxTabColumnWidth, kMax},  // below 1: none replaced
    Bound{"TABSpaces", 0, 32, Stored::AsRead},                     // blanks sent for a typed TAB
    Bound{"RXBufferSize", 1, kMaxRXBufferSize, Stored::InRange},   // bytes; a larger size is refused
    Bound{"TXCharDelay", -kDelay, kDelay, kMax},                   // microseconds
    Bound{"TXLineDelay", -kDelay, kDelay, kMax},
    Bound{"TXPacketDelay", -kDelay, kDelay, kMax},
    Bound{"TXPacketSize", 0, 1024 * 1024, kMax},                   // bytes; 0 or less: one block
    Bound{"RemoteEchoTimeout", 0, kDelay, kMax},                   // microseconds; 0 or less: no limit
    Bound{"TextFontSize", 0, kMaxFontSize, kMax},                  // 0 or less: the default size
    Bound{"InputFontSize", 0, kMaxFontSize, kMax},
    Bound{"HexFontSize", 0, kMaxFontSize, kMax},
    Bound{"AutoReconnectDelay", 0, 10000, kMax},                   // milliseconds
    Bound{"RefreshInterval", 10, 10000, Stored::InRange},          // milliseconds
};

}  // namespace

std::span<const Bound> table()
{
    // The rows have static storage, so this span and the pointers from find stay valid.
    return kBoundRows;
}

const Bound* find(QAnyStringView key)
{
    for (const Bound& b : kBoundRows) {
        if (QAnyStringView::compare(key, QLatin1StringView(b.key), Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

qint64 clamp(QAnyStringView key, qint64 value)
{
    const Bound* b = find(key);
    return b ? std::clamp(value, b->min, b->max) : value;
}

int clampInt(QAnyStringView key, qint64 value)
{
    // A plain cast could wrap a number for a key without a row, such as 4294967297 to 1.
    return int(std::clamp<qint64>(clamp(key, value), INT_MIN, INT_MAX));
}

int stored(QAnyStringView key, qint64 value)
{
    if (const Bound* b = find(key)) {
        // For example, TXPacketSize keeps -5 but cuts 2000000 to 1048576, while RefreshInterval
        // raises 5 to 10.
        switch (b->stored) {
        case Stored::AtMostMax:
            value = std::min(value, b->max);
            break;
        case Stored::AsRead:
            break;
        case Stored::InRange:
            value = std::clamp(value, b->min, b->max);
            break;
        }
    }
    // A value kept as read can still exceed an int: 5000000000 for TABSpaces becomes INT_MAX.
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

}  // namespace SettingBounds
