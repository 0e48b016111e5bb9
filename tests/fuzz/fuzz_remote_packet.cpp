// The remote-control packet assembler over bytes that arrive in pieces of any size: every
// packet it hands out is a frame that arrived as it stands, and the bytes it keeps never
// exceed what arrived.
#include "FuzzSupport.h"
#include "remote/RemotePacketAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    RemotePacketAssembler assembler;
    QByteArray all;
    while (!in.atEnd()) {
        const QByteArray piece = in.take(size_t(in.byte()) * 4 + 1);
        assembler.append(piece);
        all += piece;
        while (auto packet = assembler.takePacket())
            FUZZ_CHECK(all.contains(packet->toWire()));
        FUZZ_CHECK(assembler.pendingBytes() >= 0 && assembler.pendingBytes() <= all.size());
        if (in.byte() == 0xFF)
            assembler.reset();
    }
    return 0;
}
