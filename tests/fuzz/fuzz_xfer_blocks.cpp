// XMODEM/YMODEM blocks as they arrive: the check of a block (8-bit sum or CRC) and the
// file information of a YMODEM block 0. A block built with the program's own check passes
// it; block 0 built from what a received one says reads back the same.
#include "FuzzSupport.h"
#include "filetransfer/XferBlocks.h"

namespace B = XferBlocks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const bool crc = in.bit();
    const QByteArray payload = in.rest();

    QByteArray block = payload;
    QString failure;
    if (!B::VerifyChecksum(crc, block, &failure))
        FUZZ_CHECK(!failure.isEmpty());
    FUZZ_CHECK(block.size() <= payload.size());

    QByteArray built = payload + B::makeSendChecksum(crc, payload);
    FUZZ_CHECK(B::VerifyChecksum(crc, built));
    FUZZ_CHECK(built == payload);

    const B::Packet0 p = B::parsePacket0(payload);
    FUZZ_CHECK(p.name.size() <= payload.size());
    FUZZ_CHECK(!p.name.contains('\0'));
    if (!p.name.isEmpty() && !p.name.contains(' ') && p.hasLength && p.length >= 0) {
        const QByteArray again = B::makePacket0(p.name, p.length, 0, 1024);
        const B::Packet0 q = B::parsePacket0(again);
        if (again.indexOf('\0') == p.name.size())  // the name was not cut
            FUZZ_CHECK(q.name == p.name);
    }
    (void)B::LookupCode(payload.isEmpty() ? 0 : quint8(payload.at(0)));
    return 0;
}
