#include "formats/SettingBounds.h"

#include <QAnyStringView>
#include <algorithm>
#include <array>

namespace SettingBounds {

namespace {

constexpr qint64 kDelay = kMaxDelayMicroseconds;

constexpr std::array kBoundRows{
    Bound{"ConnectionTimeout", 0, 3600},                      // seconds
    Bound{"FormatTABtextColumnWidth", 0, kMaxTabColumnWidth},  // 0: TABs dropped
    Bound{"ReplaceSpacesWithTABthreshold", 0, kMaxTabColumnWidth},
    Bound{"TABSpaces", 0, 32},                                 // blanks sent for a typed TAB
    Bound{"RXBufferSize", 1, kMaxRXBufferSize},                // bytes
    Bound{"TXCharDelay", -kDelay, kDelay},                     // microseconds
    Bound{"TXLineDelay", -kDelay, kDelay},
    Bound{"TXPacketDelay", -kDelay, kDelay},
    Bound{"TXPacketSize", 0, 1024 * 1024},                     // bytes; 0: one block
    Bound{"RemoteEchoTimeout", 0, kDelay},                     // microseconds; 0: no limit
    Bound{"TextFontSize", 0, kMaxFontSize},
    Bound{"InputFontSize", 0, kMaxFontSize},
    Bound{"HexFontSize", 0, kMaxFontSize},
    Bound{"AutoReconnectDelay", 0, 10000},                     // milliseconds
    Bound{"RefreshInterval", 10, 10000},                       // milliseconds
};

}  // namespace

std::span<const Bound> table()
{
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
    return int(std::clamp<qint64>(clamp(key, value), INT_MIN, INT_MAX));
}

}  // namespace SettingBounds
