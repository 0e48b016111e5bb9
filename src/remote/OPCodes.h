// OPCodes: the names of the remote-control protocol's operation and reply codes. Requests
// carry an "OP_" code, replies an "ACK_" code; the numbers between the groups are unnamed.
//
//   OPCodes::Name(50)                 // "OP_WRITE"
//   OPCodes::Name(36)                 // "Unknown OP Code: 36"
//   OPCodes::Code(u"ack_timeout")     // 252 (letter case ignored); 0 for an unknown name
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <utility>

namespace OPCodes {

// The codes the dispatchers treat apart from the command table.
constexpr quint8 OP_PING = 0;
constexpr quint8 OP_LAST_SOCKET_ERROR = 1;
constexpr quint8 OP_READ = 55;
constexpr quint8 OP_READ_ALL = 56;
constexpr quint8 OP_READ_HEX = 57;
constexpr quint8 OP_READ_ALL_HEX = 58;
constexpr quint8 OP_LOOK_AHEAD = 60;
constexpr quint8 OP_LOOK_AHEAD_HEX = 61;

constexpr quint8 ACK_OFFLINE = 251;
constexpr quint8 ACK_TIMEOUT = 252;
constexpr quint8 ACK_BAD_ARGUMENT = 253;
constexpr quint8 ACK_BAD_OPCODE = 254;
constexpr quint8 ACK_SUCCESS = 255;

QString Name(quint8 code);
quint8 Code(QStringView name);
// Every named code, ascending.
const QList<std::pair<quint8, QString>>& Table();

} // namespace OPCodes
