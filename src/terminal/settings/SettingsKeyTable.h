// SettingsKeyTable: the one table of a terminal window's settings keys. Each row is one key
// in writing order: the TerminalSettings field it carries, its value form and converter, its
// default, when it is written, and the older names it is also read under. Writing, reading,
// the reset to defaults and ParameterExists all walk this table; no other list of keys
// exists, and no other list of defaults: a settings value made from nothing takes every
// row's default (SettingsKeys::setDefaults), a reset every row's but those a reset leaves.
//
// The rows work on the settings value alone. A few keys also act on the window when they are
// read or reset (the receive buffer, the toolbar, the refresh timer, the window's place, the
// baud-rate list, the history position): their row names the effect and the window applies
// it right after the key, so the order of a settings text is kept.
//
//   for (const SettingKey& k : settingsKeyTable()) lines += SettingsKeys::linesOf(k, s, options);
#pragma once

#include "formats/SettingBounds.h"
#include "terminal/settings/SettingConverters.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

struct TerminalSettings;

enum class SettingForm { Boolean, Integer, Real, Colour, Text, HexBytes, SpacedHex, TabList, Enumeration, Custom };

// When a key's line is written.
enum class SettingWritten {
    Always,
    UnlessPortExcluded,      // Port, first line
    UnlessWindowPosExcluded, // WindowPosition, last line
    WhenCondition,           // only while the row's condition holds
    PerEntry,                // one line per list entry; none for an empty list
};

// The default of a row whose reset function puts it in place (the port, the capture folder, lists).
struct ResetByFunction {};
struct EmptyList {};
using SettingDefault = std::variant<ResetByFunction, bool, int, double, QString, QByteArray, QColor, EmptyList>;

using SettingField = std::variant<std::monostate, bool TerminalSettings::*, int TerminalSettings::*,
                                  double TerminalSettings::*, QString TerminalSettings::*,
                                  QByteArray TerminalSettings::*, QColor TerminalSettings::*,
                                  QStringList TerminalSettings::*>;

// What the window does after a key was read (and, where the row says so, reset).
enum class SettingEffect {
    None,
    BaudRate,         // a rate it does not offer becomes its custom rate
    TXHistory,        // the history is held to the window's length and shown from its start
    RXBufferSize,     // the buffer takes the size (or keeps its own when it cannot)
    ShowToolbar,      // the toolbar is shown or hidden
    RefreshInterval,  // the connection timer takes the interval
    WindowPosition,   // the window moves to WinPos
};

namespace SettingsKeys {

struct WriteOptions {
    bool excludeWindowPos = false;
    bool excludePort = false;
    // What only the window knows: the rates it offers (a rate it does not offer is written as
    // 9600) and where it is now. Without them the value is written as it stands.
    const QList<int>* baudRates = nullptr;
    std::optional<QRect> windowGeometry;
};

}  // namespace SettingsKeys

struct SettingKey {
    // A reader returns whether the window should apply the row's effect.
    using Reader = bool (*)(TerminalSettings&, const QString& value);
    using Writer = void (*)(const TerminalSettings&, const SettingsKeys::WriteOptions&,
                            QStringList& values);  // values of the key's lines
    using Resetter = void (*)(TerminalSettings&);
    using Condition = bool (*)(const TerminalSettings&);

    struct OlderName {
        const char* name;
        Reader read = nullptr;  // null: read like the key itself
    };

    const char* key = nullptr;
    SettingForm form = SettingForm::Custom;
    SettingField field = {};
    SettingDefault resetTo = ResetByFunction{};
    SettingWritten written = SettingWritten::Always;
    const EnumConverter* converter = nullptr;  // Enumeration keys
    Reader read = nullptr;                     // Custom reading; null: by form and field
    Writer write = nullptr;                    // Custom writing; null: by form and field
    Resetter reset = nullptr;                  // Custom reset; null: by resetTo
    Condition condition = nullptr;             // WhenCondition
    std::vector<OlderName> olderNames = {};
    // Each line adds an entry (macros, keyword rules, trace properties); for every other
    // key a repeated line only replaces the value, so only its last line is applied.
    bool repeatable = false;
    SettingEffect effect = SettingEffect::None;
    bool effectOnReset = false;  // the effect also follows a reset
    // A reset leaves the value as it is; only a value made from nothing takes the default.
    bool keptOnReset = false;

    QString name() const { return QString::fromLatin1(key); }
    bool matches(const QString& k) const;
    // The reader for a key or one of its older names; null when `k` is neither.
    Reader readerFor(const QString& k) const;
};

const std::vector<SettingKey>& settingsKeyTable();

// What the table's rows do to a settings value.
namespace SettingsKeys {

// The lines of one key (none, one or several).
QStringList linesOf(const SettingKey& k, const TerminalSettings& s, const WriteOptions& options);
// The whole settings text of a value, in table order.
QString text(const TerminalSettings& s, const WriteOptions& options);
// Reads one line's value; true when the window should apply the row's effect.
bool apply(const SettingKey& k, TerminalSettings& s, const QString& key, const QString& value);
// Puts the key's default in place unless a reset leaves it; true when the window should
// apply the row's effect.
bool reset(const SettingKey& k, TerminalSettings& s);
// Every key's default, those a reset leaves included: the value made from nothing.
void setDefaults(TerminalSettings& s);
// The row of a key or older key name, or null.
const SettingKey* find(const QString& key, SettingKey::Reader* reader = nullptr);

// The lines of a settings text to apply, in order: known keys only, and of a key given
// twice only its last line (every line of a repeatable key). Applying can be costly (a
// window move, a buffer resize), and a file may repeat a line a million times.
struct Line {
    const SettingKey* key;
    QString name;
    QString value;
};
std::vector<Line> linesToApply(const QString& text);
// A settings text read into a value, or the table's defaults for an empty text, without a
// window (its effects are left out).
void applyText(TerminalSettings& s, const QString& text);

// Capacity the receive buffer may be given at most (bytes); a larger RXBufferSize is
// refused like memory that cannot be had, so overcommit never hides the failure.
inline constexpr qint64 kMaxRXBufferSize = SettingBounds::kMaxRXBufferSize;
// Highest trace index a "ChartTraceProperties" line may name.
inline constexpr qint64 kMaxTraceIndex = 1000;
// History lines kept from a settings text: the window's own limit (31) plus the line being typed.
inline constexpr qsizetype kMaxTXHistoryLines = 32;
// Longest port name kept: a device path is at most PATH_MAX, a TCP name far shorter.
inline constexpr qsizetype kMaxPortNameLength = 4096;

}  // namespace SettingsKeys
