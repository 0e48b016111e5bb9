/*
 * Translates between the protocol's one-byte codes and their names, in both directions. A constant
 * array is the single source; the first call to any of the three public functions builds from it a
 * sorted list and a hash, which later calls share unchanged. Lookup by code goes through the hash,
 * lookup by name walks the list.
 */
#include "remote/OPCodes.h"

#include <QHash>
#include <array>

namespace {

struct OpCodeName {
    quint8 code;
    const char* name;
};

// The size must match the number of entries: a larger one would leave zeroed entries with code 0
// and no name, and these would replace OP_PING's name in the hash.
constexpr std::array<OpCodeName, 75> kOpCodeNames{{
    {0, "OP_PING"}, {1, "OP_LAST_SOCKET_ERROR"},
    {20, "OP_NEW_WINDOW"}, {21, "OP_LOAD_SETTING"}, {22, "OP_SAVE_SETTING"}, {23, "OP_GET_WINDOW_COUNT"},
    {24, "OP_GET_WINDOW_ID"}, {25, "OP_GET_WINDOW_ID_FROM_NAME"}, {26, "OP_GET_WINDOW_NAME"},
    {27, "OP_INDEX_OF_WINDOW_ID"}, {28, "OP_CLOSE_WINDOW"}, {29, "OP_QUIT"}, {30, "OP_VERSION"},
    {31, "OP_SHOW_WINDOW"}, {32, "OP_PRINT"}, {33, "OP_GET_FRONTMOST_WINDOW"}, {34, "OP_PAUSE_DISPLAY"},
    {35, "OP_SET_FRONTMOST_WINDOW"},
    {40, "OP_CONNECT"}, {41, "OP_DISCONNECT"}, {42, "OP_IS_CONNECTED"}, {43, "OP_LAST_ERROR"},
    {50, "OP_WRITE"}, {51, "OP_WRITE_LINE"}, {52, "OP_WRITE_HEX"}, {53, "OP_BYTES_LEFT_TO_SEND"}, {54, "OP_POLL"},
    {55, "OP_READ"}, {56, "OP_READ_ALL"}, {57, "OP_READ_HEX"}, {58, "OP_READ_ALL_HEX"}, {59, "OP_BYTES_AVAILABLE"},
    {60, "OP_LOOK_AHEAD"}, {61, "OP_LOOK_AHEAD_HEX"}, {62, "OP_CLEAR_BUFFER"}, {63, "OP_RECEIVE"},
    {70, "OP_SEND_BREAK"}, {71, "OP_FLUSH_PORT"}, {72, "OP_RESET_PORT"}, {73, "OP_GET_DTR"}, {74, "OP_SET_DTR"},
    {75, "OP_GET_RTS"}, {76, "OP_SET_RTS"}, {77, "OP_GET_CTS"}, {78, "OP_GET_DSR"}, {79, "OP_GET_DCD"},
    {80, "OP_GET_RI"}, {81, "OP_SET_BREAK"}, {82, "OP_GET_BREAK"},
    {90, "OP_SEND_TEXTFILE"}, {91, "OP_CAPTURE_START"}, {92, "OP_CAPTURE_PAUSE"}, {93, "OP_CAPTURE_RESUME"},
    {94, "OP_CAPTURE_STOP"}, {95, "OP_CAPTURE_APPEND"},
    {100, "OP_RESCAN_SERIALPORTS"}, {101, "OP_GET_SERIALPORT_COUNT"}, {102, "OP_GET_SERIALPORT_NAME"},
    {103, "OP_GET_CURRENT_SERIALPORT"}, {104, "OP_SET_CURRENT_SERIALPORT"},
    {110, "OP_GET_PARAMETER"}, {111, "OP_SET_PARAMETER"}, {112, "OP_GET_ALL_PARAMETERS"},
    {120, "OP_DISPLAY_ON"}, {121, "OP_DISPLAY_OFF"}, {122, "OP_DISPLAY_CLEAR"}, {123, "OP_DISPLAY_APPEND"},
    {130, "OP_SEND_FILES"}, {131, "OP_RECEIVE_FILES"}, {132, "OP_FILE_TRANSFER_STATUS"},
    {251, "ACK_OFFLINE"}, {252, "ACK_TIMEOUT"}, {253, "ACK_BAD_ARGUMENT"}, {254, "ACK_BAD_OPCODE"},
    {255, "ACK_SUCCESS"},
}};

struct OpCodeTable {
    QList<std::pair<quint8, QString>> entries;  // ascending by code
    QHash<quint8, QString> byCode;
};

// Built on first use; the same for the rest of the run.
const OpCodeTable& opCodeTable()
{
    // A function's static is initialised once even when threads call together, and is const
    // afterwards, so readers need no lock.
    static const OpCodeTable table = [] {
        OpCodeTable t;
        for (const OpCodeName& e : kOpCodeNames) {
            t.entries.append({e.code, QString::fromLatin1(e.name)});
            t.byCode.insert(e.code, QString::fromLatin1(e.name));
        }
        // Pairs compare by their first member, so the codes decide the order whatever the order of
        // the array.
        std::sort(t.entries.begin(), t.entries.end());
        return t;
    }();
    return table;
}

} // namespace

namespace OPCodes {

QString Name(quint8 code)
{
    const OpCodeTable& t = opCodeTable();
    if (auto it = t.byCode.constFind(code); it != t.byCode.constEnd())
        return *it;
    // A code outside the table still gives readable text: 200 becomes "Unknown OP Code: 200".
    return QStringLiteral("Unknown OP Code: %1").arg(code);
}

quint8 Code(QStringView name)
{
    // Case is ignored but the whole name must match: "op_quit" gives 29, "QUIT" matches nothing.
    for (const auto& [code, entry] : opCodeTable().entries)
        if (name.compare(entry, Qt::CaseInsensitive) == 0)
            return code;
    // An unmatched name gives 0, which is OP_PING's code too.
    return 0;
}

const QList<std::pair<quint8, QString>>& Table()
{
    // The reference is to the static table, so it stays valid after the call.
    return opCodeTable().entries;
}

} // namespace OPCodes
