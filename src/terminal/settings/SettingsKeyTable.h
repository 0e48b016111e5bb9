// SettingsKeyTable: the one table of the terminal window's connection settings. Each row is
// one key in writing order: the window field it carries, its value form and converter, its
// default after a reset, when it is written, and the older names it is also read under.
// RetrieveSettings, ApplySettings, the reset to defaults and ParameterExists all walk this
// table; no other list of keys exists.
//
//   for (const SettingKey& k : settingsKeyTable()) k.write(w, lines, options);
#pragma once

#include "formats/SettingBounds.h"
#include "terminal/settings/SettingConverters.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

class winTerm;

enum class SettingForm { Boolean, Integer, Real, Colour, Text, HexBytes, SpacedHex, TabList, Enumeration, Custom };

// When a key's line is written.
enum class SettingWritten {
    Always,
    UnlessPortExcluded,      // Port, first line
    UnlessWindowPosExcluded, // WindowPosition, last line
    WhenCondition,           // only while the row's condition holds
    PerEntry,                // one line per list entry; none for an empty list
};

struct NotReset {};
struct EmptyList {};
using SettingDefault = std::variant<NotReset, bool, int, double, QString, QByteArray, QColor, EmptyList>;

using SettingField = std::variant<std::monostate, bool winTerm::*, int winTerm::*, double winTerm::*,
                                  QString winTerm::*, QByteArray winTerm::*, QColor winTerm::*,
                                  QStringList winTerm::*>;

struct SettingKey {
    using Reader = void (*)(winTerm&, const QString& value);
    using Writer = void (*)(winTerm&, QStringList& values);  // values of the key's lines
    using Resetter = void (*)(winTerm&);
    using Condition = bool (*)(const winTerm&);

    struct OlderName {
        const char* name;
        Reader read = nullptr;  // null: read like the key itself
    };

    const char* key = nullptr;
    SettingForm form = SettingForm::Custom;
    SettingField field = {};
    SettingDefault resetTo = NotReset{};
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

    QString name() const { return QString::fromLatin1(key); }
    bool matches(const QString& k) const;
    // The reader for a key or one of its older names; null when `k` is neither.
    Reader readerFor(const QString& k) const;
};

const std::vector<SettingKey>& settingsKeyTable();

// What the table's rows do, for the window's settings methods.
namespace SettingsKeys {

struct WriteOptions {
    bool excludeWindowPos = false;
    bool excludePort = false;
};

// The lines of one key in the window's present state (none, one or several).
QStringList linesOf(const SettingKey& k, winTerm& w, const WriteOptions& options);
void apply(const SettingKey& k, winTerm& w, const QString& key, const QString& value);
void reset(const SettingKey& k, winTerm& w);
// The row of a key or older key name, or null.
const SettingKey* find(const QString& key, SettingKey::Reader* reader = nullptr);

// Capacity the receive buffer may be given at most (bytes); a larger RXBufferSize is
// refused like memory that cannot be had, so overcommit never hides the failure.
inline constexpr qint64 kMaxRXBufferSize = SettingBounds::kMaxRXBufferSize;
// Highest trace index a "ChartTraceProperties" line may name.
inline constexpr qint64 kMaxTraceIndex = 1000;
// Longest port name kept: a device path is at most PATH_MAX, a TCP name far shorter.
inline constexpr qsizetype kMaxPortNameLength = 4096;

}  // namespace SettingsKeys
