// RemotePacketDispatcher: answers the requests of the remote-control packet socket. Each
// complete request becomes at most one automation command, found by its operation code in
// the command table, and gets exactly one reply under its own PacketID with TerminalID 255:
// ACK_SUCCESS with the command's result, ACK_BAD_ARGUMENT when the addressed window does not
// exist or the data fails a check (nothing is called), ACK_BAD_OPCODE for a code that names
// no operation. A command that waits (a TCP connect, a break, a text going through a
// window) holds the socket's next packets until its reply is out.
//
// A result never claims more than one packet can carry: the reads take at most what fits
// and leave the rest buffered for the next read.
//
//   RemotePacketDispatcher dispatcher(engine, socket);   // answers socket's PacketAvailable
#pragma once

#include "remote/BoundedReads.h"
#include "remote/Remote_Packet.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

class Remote_Socket;
class ScriptEngine;

class RemotePacketDispatcher : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the socket.
    RemotePacketDispatcher(ScriptEngine& engine, Remote_Socket& socket);

    // The reply to one request; the socket is only read (its last error code).
    QCoro::Task<Remote_Packet> answer(Remote_Packet request);

    // Bytes of one packet's data, and the most bytes a hex read may take to stay within it
    // ("0D 0A": three characters a byte, less one).
    static constexpr qint64 MaxReplyBytes = Remote_Packet::MaxData;
    static constexpr qint64 MaxHexReplyBytes = hexBytesFitting(Remote_Packet::MaxData);

private:
    void RemoteSocketPacketAvailable(const Remote_Packet& packet);
    QCoro::Task<> serve(Remote_Packet request);

    ScriptEngine& m_engine;
    QPointer<Remote_Socket> m_socket;
    bool m_serving = false;  // a request's command has not returned yet
    bool m_holding = false;  // and the socket's packets are held for it
};
