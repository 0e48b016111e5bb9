// The XMODEM/YMODEM receiver's state machine against a fuzzed peer. The input's first byte
// picks the mode; the rest is what the peer sends, in segments (two length bytes, high
// first, then the bytes) handed over one at a time: when the receiver writes (a request,
// ACK or NAK) or when it waits with nothing to read. After the last segment the peer hangs
// up. The transfer must end, report a result it documents, and write only inside its
// target folder.
#include "FuzzSupport.h"
#include "filetransfer/multiModem.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>

namespace {

class FuzzPeerLink final : public XferLink {
public:
    explicit FuzzPeerLink(std::deque<QByteArray> segments) : m_segments(std::move(segments)) {}

    qint64 bytesAvailable() override { return m_pending.size(); }
    QByteArray read(qint64 max) override
    {
        const QByteArray out = m_pending.left(max);
        m_pending.remove(0, out.size());
        return out;
    }
    bool write(const QByteArray&) override
    {
        release();
        return m_open;
    }
    bool isOpen() override { return m_open || !m_segments.empty(); }
    QCoro::Task<bool> waitReadable(const CoopToken& token, int) override
    {
        if (m_pending.isEmpty())
            release();
        // Give the event loop a turn, as a real wait would.
        co_return co_await token.yield();
    }

private:
    void release()
    {
        if (m_segments.empty()) {
            m_open = false;
            return;
        }
        m_pending += m_segments.front();
        m_segments.pop_front();
    }

    std::deque<QByteArray> m_segments;
    QByteArray m_pending;
    bool m_open = true;
};

XferTiming instantTiming()
{
    XferTiming t;
    t.timeoutMs = 20;
    t.shortReadMs = 5;
    t.purgeQuietMs = 0;
    t.purgeLimitMs = 20;
    t.abortGapMs = 0;
    t.waitSliceMs = 1;
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const int mode = XferCore::XMODEM + in.byte() % 4;  // XMODEM, -CRC, -1K, YMODEM
    std::deque<QByteArray> segments;
    while (!in.atEnd())
        segments.push_back(in.take(in.word()));

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("in"));
    FUZZ_CHECK(QDir().mkpath(folder));
    const QString target = mode == XferCore::YMODEM ? folder : folder + QStringLiteral("/x.bin");

    auto xm = multiModem::create(std::make_unique<FuzzPeerLink>(std::move(segments)), mode, 4, instantTiming());
    QEventLoop loop;
    QObject::connect(xm.get(), &multiModem::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    xm->Receive(target);
    if (xm->isRunning())
        loop.exec();
    FUZZ_CHECK(!xm->isRunning());
    FUZZ_CHECK(xm->Status >= -1 || xm->Status == -10);

    // Everything written is inside the target folder.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        FUZZ_CHECK(path == folder || path.startsWith(folder + u'/'));
    }
    return 0;
}
