// OptionsRules: the value rules of the connection options dialog, kept apart from its
// widgets so they can be checked as tables: the page list and help topics, the rows of the
// port, baud-rate, font-size and macro pop-ups, the conversions and limits GetGUI applies
// (milliseconds to microseconds, the 0..32 fields, the refresh interval, the receive-buffer
// and packet-size checks with their warnings), the flow-control exclusion, the forwarding
// rows and the toolbar configuration text. The dialog only moves values between these and
// its controls.
//
//   OptionsRules::microsecondsFromText(u"1.001")  == 1001
//   OptionsRules::clampedWhole(u"40", 0, 32)      == 32
#pragma once

#include "formats/SettingBounds.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class PortObject;

namespace OptionsRules {

// ---- Pages ----
inline constexpr int kPageCount = 12;  // canvases 0..11; row 11 "Advanced" only in expert mode
inline constexpr int kAdvancedPage = 11;
// The row text of page i ("Serial Port", ... "Advanced").
QString pageName(int page);
// The help topic of a page; empty for the Forwarding and Advanced pages and unknown pages.
QString helpTopic(int page);
// The index of the first row equal to name (letter case ignored), -1 when none.
int indexOfText(const QStringList& rows, const QString& name);
// The index of the last row equal to name (letter case ignored), -1 when none.
int lastIndexOfText(const QStringList& rows, const QString& name);

// The title of a window shown for a terminal: base + " (" + the terminal's name + ")".
QString titleFor(const QString& base, const QString& terminalName);

// ---- Serial port list ----
struct PortRow {
    enum Kind { Port, Custom, CustomAction, Tcp, TcpAction, Null };
    QString text;      // what the row shows
    QString portName;  // what OK stores; empty for the two action rows
    Kind kind = Port;
    bool isAction() const { return kind == CustomAction || kind == TcpAction; }
};
inline const QString kCustomRow = QStringLiteral("Custom...");
inline const QString kTcpRow = QStringLiteral("TCP Connection...");
inline const QString kNullRow = QStringLiteral("NULL Device");

// The system's ports (name, description), the custom port, "Custom...", the TCP
// configuration (unless a listed port has that name), "TCP Connection...", "NULL Device".
// Each port name has one row: the custom port has none when a listed port, the TCP row or
// "NULL Device" stands for its name (letter case ignored).
QList<PortRow> portRows(const QList<std::pair<QString, QString>>& ports, const QString& customPortName,
                        const QString& tcpConfigStr);
// The first row whose port name equals name, letter case ignored; -1 when none (also for "").
int portRowFor(const QList<PortRow>& rows, const QString& name);
// The port name OK stores for the selected row: none for no selection or an action row.
std::optional<QString> storedPortName(const QList<PortRow>& rows, int selected);
// The text before the first blank (the whole text when it has none).
QString firstField(const QString& text);

// The rows of the port-information menu for a port; "unavailable" stands for what the
// system does not report. No port: the single row "Serial Port information unavailable".
QStringList portInfoRows(const PortObject* port);
// The speed a port-information row offers (its rated or maximum speed); none for other rows
// and for speeds the system did not report.
std::optional<qint64> portInfoSpeed(const PortObject& port, const QString& row);

// ---- Baud rates, data format and flow control ----
// The rates as rows, then the separator "-" and "Custom...".
QStringList baudRows(const QList<int>& rates);
// The integer part of a row's number; 0 for a row that does not start with one.
int rowNumber(const QString& text);
// CTS (0) or DTR (1) turned on clears XON (2); XON turned on clears CTS and DTR.
std::array<bool, 3> flowControlAfter(std::array<bool, 3> boxes, int changed);

// ---- Number fields ----
// The field's number, limited to lo..hi, fraction dropped.
int clampedWhole(const QString& text, int lo, int hi);
// The field's number, fraction dropped, no limit (saturates at the int range).
int wholeNumber(const QString& text);
// Microseconds shown in milliseconds: 1500 -> "1.5", 3000 -> "3", 1001 -> "1.001".
QString millisecondsText(qint64 microseconds);
// Milliseconds typed back into microseconds, exactly (the decimal point is shifted, not
// multiplied in floating point), capped at 10000 ms, truncated toward zero.
qint64 microsecondsFromText(const QString& milliseconds);
inline constexpr qint64 kMaxDelayMicroseconds = SettingBounds::kMaxDelayMicroseconds;

// A size OK must correct reports the warning it shows.
struct CheckedSize {
    qint64 value = 0;
    QString warning;  // the message; empty when the value passed
};
inline const QString kWarningTitle = QStringLiteral("Quillmar - Warning");
inline const QString kWarningExplanation = QStringLiteral("Please select a different size.");
CheckedSize receiveBufferSize(const QString& text, double maxVal);
CheckedSize packetSize(const QString& text, double maxVal);
// 10..10000 ms, fraction dropped, without a message.
int refreshInterval(const QString& text);
// 1,048,576 with thousands separators.
QString groupedNumber(qint64 n);

// ---- Fonts ----
inline constexpr std::array<int, 19> kStandardFontSizes{0, 8, 9, 10, 11, 12, 13, 14, 16, 18,
                                                        20, 24, 30, 36, 48, 64, 72, 96, 144};
// The standard sizes plus those of `extra` not yet listed, ascending.
QList<int> fontSizes(const QList<int>& extra);
// The installed families plus "SmallSystem" and "System", sorted without regard to case.
QStringList fontNames(const QStringList& families);
inline const QString kOtherSize = QStringLiteral("Other...");

// ---- Macros ----
QStringList macroLabels(const QStringList& records);
// The pop-up row of a stored choice: 2 + the last label equal to it (letter case ignored),
// 0 ("None") when none is.
int macroChoiceRow(const QStringList& labels, const QString& stored);
// What OK stores for a pop-up row's text: "" for "None", "-" and no selection.
QString macroChoice(const QString& rowText);

// ---- Forwarding ----
struct ForwardRow {
    bool sourceR = false, sourceT = false;
    QString terminal;
    bool destinationR = false, destinationT = false;
    bool operator==(const ForwardRow&) const = default;
};
// One row per terminal; a missing source or destination entry reads as "".
QList<ForwardRow> forwardRows(const QStringList& terminals, const QStringList& sources,
                              const QStringList& destinations);
struct ForwardLists {
    QStringList terminals, sources, destinations;
};
ForwardLists forwardLists(const QList<ForwardRow>& rows);
// "R" when r, then "T" when t.
QString directionText(bool r, bool t);

// ---- Toolbar ----
// The row text of a toolbar item: its spacer word by style (1, 5, 6), else its name.
QString toolbarRowText(int buttonStyle, const QString& name);
// The spacer style of a menu text ("Separator" 1, "Space" 5, "FlexSpace" 6); 0 for others.
int spacerStyle(const QString& text);

}  // namespace OptionsRules
