// OPCodes: the remote-control protocol's codes that the dispatchers treat apart from the
// command table (automation/ScriptCommands.h, which holds every command's code and name).
// Requests carry an "OP_" code, replies an "ACK_" code.
#pragma once

#include <QtGlobal>

namespace OPCodes {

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

} // namespace OPCodes
