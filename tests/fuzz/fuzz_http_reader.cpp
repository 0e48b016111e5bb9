// The HTTP server's request reader: whatever the bytes, fed whole or in pieces of any sizes
// (the first byte chooses them), it reaches the same end, takes no byte after the request,
// holds no more head or body than its bounds, and a head it took whole reads as it came.
#include "FuzzSupport.h"
#include "remote/HTTPRequestReader.h"

namespace {

constexpr HTTPRequestReader::Limits FuzzLimits{512, 4096};

struct Read {
    int status;
    qsizetype used;
    QByteArray head;
    QByteArray body;
};

Read readInPieces(const QByteArray& bytes, quint8 pieceSize)
{
    HTTPRequestReader r(FuzzLimits);
    qsizetype used = 0;
    while (used < bytes.size() && !r.whole() && !r.failed()) {
        const qsizetype n = pieceSize == 0 ? bytes.size() - used : std::min<qsizetype>(pieceSize, bytes.size() - used);
        const qsizetype taken = r.take(QByteArrayView(bytes).sliced(used, n));
        FUZZ_CHECK(taken >= 0 && taken <= n);
        used += taken;
        // It stops early only where the head ends.
        FUZZ_CHECK(taken == n || r.whole() || r.failed() || r.headWhole());
    }
    FUZZ_CHECK(r.head().size() <= FuzzLimits.headBytes);
    FUZZ_CHECK(r.body().size() <= FuzzLimits.bodyBytes);
    if (r.headWhole()) {
        (void)r.request();
        FUZZ_CHECK(bytes.sliced(0, used).contains(r.head()));
    }
    return {r.failed() ? r.status() : r.whole() ? 0 : -1, used, r.head(), r.body()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const quint8 pieceSize = in.byte();
    const QByteArray bytes = in.rest();
    const Read whole = readInPieces(bytes, 0);
    const Read pieces = readInPieces(bytes, pieceSize);
    FUZZ_CHECK(whole.status == pieces.status);
    FUZZ_CHECK(whole.head == pieces.head && whole.body == pieces.body);
    FUZZ_CHECK(whole.status != 0 || whole.used == pieces.used);
    return 0;
}
