/*
 * Turns numeric error codes into display texts through three separate tables, one for each kind of
 * connection. The public functions only choose a table and a fallback prefix; lookup does the
 * searching and builds the fallback. The tables are constant and no state is kept, so calls may
 * come in any order. Because the same number can mean different things in different tables, the
 * caller must pick the function that matches the source of the code.
 */
#include "system/ErrorUtilities.h"

#include <algorithm>
#include <span>

namespace {
// One table row. The text points to a string literal, which lives as long as the program, so rows
// own nothing and need no cleanup.
struct ErrorText {
    qint64 code;
    const char* text;
};

// Codes overlap with the serial table: 104 is "Connection dropped" here but "Framing Error" there.
// Zero has a text as well, so callers must test the code, not the text, to tell success from
// failure.
constexpr ErrorText socketErrors[] = {
    {0, "No Error"},
    {1, "Download file could not be created"},
    {22, "Connection Refused"},
    {64, "Host is down"},
    {100, "Error opening Driver"},
    {101, "Error Opening Connection"},
    {102, "Connection closed remotely"},
    {103, "Domain of Address not found"},
    {104, "Connection dropped"},
    {105, "Port already in use"},
    {106, "Invalid state"},
    {107, "Invalid Port"},
    {108, "Out of memory"},
};

// Two number ranges lead to the same wording: 2 and 101 both give "Port Not Found", 5 and 100 both
// give "Access Denied". The text therefore cannot be mapped back to a single code.
constexpr ErrorText serialErrors[] = {
    {0, "No Error"},
    {2, "Port Not Found"},
    {5, "Access Denied"},
    {25, "Inappropriate ioctl for device"},
    {55, "Device no longer exists"},
    {100, "Access Denied"},
    {101, "Port Not Found"},
    {102, "Invalid Options"},
    {103, "Break Condition"},
    {104, "Framing Error"},
    {105, "Device not assigned"},
    {995, "Operation aborted"},
    {-99999, "Serial Port is NIL"},
};

// Rows need not be sorted, as the search is linear: 0 sits between -3180 and -3201. Gaps in the
// numbering are allowed and fall back to the prefix form. Unlike those in the other two tables,
// these texts are sentences ending in a full stop, so 22 gives "Connection Refused." here and
// "Connection Refused" for a socket.
constexpr ErrorText transportErrors[] = {
    {22, "Connection Refused."},
    {64, "Host is down."},
    {-3150, "A bad address was specified."},
    {-3151, "A bad option was specified."},
    {-3152, "Missing access permission."},
    {-3153, "Bad provider reference."},
    {-3154, "No address was specified."},
    {-3155, "The function was issued in the wrong sequence."},
    {-3156, "The sequence number specified does not exist."},
    {-3158, "An event occurred that requires attention; look for it before going on."},
    {-3159, "An illegal amount of data was specified."},
    {-3160, "The buffer passed is not big enough."},
    {-3161, "The provider is flow-controlled."},
    {-3162, "No data is available."},
    {-3163, "No disconnect indication is available."},
    {-3164, "No unit-data error indication is available."},
    {-3165, "A bad flag value was supplied."},
    {-3166, "No orderly release indication is available."},
    {-3167, "The command is not supported."},
    {-3168, "The state is changing; try again later."},
    {-3169, "A bad structure type was requested."},
    {-3170, "A bad endpoint name was supplied."},
    {-3171, "A bind to an address in use was attempted with a queue length above 0."},
    {-3172, "The requested address is already in use."},
    {-3173, "Accept failed because of a pending listen."},
    {-3174, "Tried to accept on an incompatible endpoint."},
    {-3175, "The queue length of the endpoint that accepts is invalid."},
    {-3176, "The address of the endpoint that accepts is invalid."},
    {-3177, "The queue of connection indications is full."},
    {-3178, "An unspecified provider error occurred."},
    {-3179, "A synchronous call was made at interrupt time."},
    {-3180, "The command was cancelled."},
    {0, "The function completed execution without error."},
    {-3201, "No such file or directory."},
    {-3204, "An input or output error occurred."},
    {-3205, "No such device or address."},
    {-3208, "Bad file number."},
    {-3210, "The resource is temporarily unavailable; try again later."},
    {-3211, "Out of memory."},
    {-3215, "The device or resource is busy."},
    {-3216, "The item already exists."},
    {-3221, "An invalid argument was given."},
    {-3234, "The operation would block."},
    {-3247, "The address is already in use."},
    {-3248, "The requested address cannot be assigned."},
    {-3249, "The network is down."},
    {-3250, "The network is unreachable."},
    {-3251, "Unknown."},
    {-3252, "Unknown."},
    {-3253, "The connection was reset by the peer."},
    {-3254, "No buffer space is available."},
    {-3255, "Reserved."},
    {-3256, "Reserved."},
    {-3257, "The endpoint was shut down; nothing more can be sent."},
    {-3258, "Unused error code."},
    {-3259, "The requested operation timed out."},
    {-3260, "The connection was refused."},
    {-3263, "The host is down."},
    {-3264, "No route to the host."},
    {-3269, "A protocol error occurred."},
    {-3270, "A timer expired."},
    {-3271, "Out of stream resources."},
    {-3279, "The client has not been initialised."},
    {-3280, "The port has died."},
    {-3281, "The port was ejected."},
    {-3282, "The configuration is bad."},
    {-3283, "The configuration has changed."},
    {-3284, "The user requested the operation to stop."},
    {-3285, "The port lost its connection."},
};

// The span carries each array's length, so a table needs no end marker and can grow by simply
// adding a row. The prefix must end in a space, since the number is joined to it directly.
QString lookup(std::span<const ErrorText> table, qint64 code, const char* prefix)
{
    // The first matching row wins, so a code entered twice in a table would show only its earlier
    // text.
    const auto it = std::find_if(table.begin(), table.end(), [code](const ErrorText& e) { return e.code == code; });
    // The texts are decoded as Latin-1, one byte for each character, so a new row must not contain
    // UTF-8 sequences for other characters.
    if (it != table.end())
        return QString::fromLatin1(it->text);
    return QLatin1String(prefix) + QString::number(code);
}
}

namespace ErrorUtilities {

QString GetSocketError(qint64 code)
{
    return lookup(socketErrors, code, "Network Error ");
}

// A negative code without a row keeps its sign: -1 gives "Error -1", while -99999 has a text of
// its own.
QString GetSerialError(qint64 code)
{
    return lookup(serialErrors, code, "Error ");
}

QString GetOTError(qint64 code)
{
    return lookup(transportErrors, code, "OT Error ");
}

}
