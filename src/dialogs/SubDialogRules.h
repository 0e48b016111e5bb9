// SubDialogRules: the value rules of the small settings dialogs, kept apart from their
// widgets so they can be checked as tables: the number the custom baud-rate and font-size
// dialogs hand back, the TCP port name built from the TCP dialog's fields and the fields
// shown for a name, and the rows, modes and OK caption of the file-transfer protocol dialog.
// The dialogs only move values between these and their controls.
//
//   SubDialogRules::customValue(u"12.7")                                == 12
//   *SubDialogRules::acceptedTcpName(false, u" 10.0.0.5 ", u"1025")     == "TCP:10.0.0.5:1025"
//   SubDialogRules::fileXferMode(SubDialogRules::kReceive, 0)           == 1   // XMODEM
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace SubDialogRules {

// ---- Custom baud rate and font size ----
// What OK hands back for the field's text: the whole part of the number the text begins
// with (0 for none). A number outside the int range gives the smallest int, which the
// opener, like every result below 1, reads as "no custom value".
int customValue(const QString& text);
inline constexpr int kCancelled = -1;

// ---- TCP configuration ----
struct TcpFields {
    bool server = false;
    QString address = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("1025");
    bool operator==(const TcpFields&) const = default;
};
// The fields the dialog opens with for a port name: the defaults when it is no valid TCP
// name; a server name keeps the default address.
TcpFields tcpFields(const QString& portName);
// The name OK builds, "TCP:" + trimmed host + ":" + port or "TCPSERVER:" + port, the port
// being the absolute whole part of the number its field begins with, when it is a valid name
// (connection/PortName.h): none for a port outside 1 to 65535, an empty host or one holding
// ":" (IPv6).
std::optional<QString> acceptedTcpName(bool server, const QString& host, const QString& portText);

// ---- File-transfer protocol ----
inline const QString kSend = QStringLiteral("SEND");
inline const QString kReceive = QStringLiteral("RECV");
inline constexpr int kYmodem = 4;
// The protocol rows offered for a task: all five for sending, no "Raw" for receiving.
QStringList fileXferRows(const QString& task);
// The transfer mode of a row (the row, one more when receiving).
int fileXferMode(const QString& task, int row);
// The row preselected for a mode; receiving "Raw" preselects XMODEM. A mode outside 0..4
// preselects the first row.
int fileXferRow(const QString& task, int mode);
// The OK caption for the selected mode; `current` where the rule has none.
QString fileXferOkCaption(const QString& task, int mode, const QString& current);

}  // namespace SubDialogRules
