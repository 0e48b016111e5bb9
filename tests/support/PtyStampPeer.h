// PtyStampPeer: a python3 process on one end of a pty (PtyPair's B side) that notes the
// monotonic time of every read and, in echo mode, writes each read straight back. Tests
// measure pacing from its time stamps and test remote-echo waits against it. It is stopped
// by its destructor, also when a test fails.
//
//   PtyStampPeer peer(pair.pathB(), PtyStampPeer::Echo);
//   QVERIFY(peer.waitReady());
//   const qint64 start = PtyStampPeer::nowUs(); ... send ...
//   ... QVERIFY(peer.waitForBytes(3)); peer.byteTimesUs()[k] - start ...
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <memory>

class PtyStampPeer {
public:
    enum Mode { Silent, Echo };
    // readDelayMs: the peer opens the pty at once but starts reading only this much later.
    PtyStampPeer(const QString& path, Mode mode, int readDelayMs = 0);
    // On the master of a Direct PtyPair (PtyPair::masterFd()), passed to the peer process.
    PtyStampPeer(int masterFd, Mode mode, int readDelayMs = 0);
    ~PtyStampPeer();
    PtyStampPeer(const PtyStampPeer&) = delete;
    PtyStampPeer& operator=(const PtyStampPeer&) = delete;

    bool waitReady(int timeoutMs = 15000);
    // Waits until at least `count` bytes have arrived; false once none has arrived for stallMs.
    bool waitForBytes(qsizetype count, int stallMs = 10000);
    QByteArray received() const { return m_bytes; }
    // The arrival time of each received byte (the time of the read that brought it), in
    // microseconds of the monotonic clock.
    QList<qint64> byteTimesUs() const { return m_times; }
    // Sends bytes from the peer's side.
    void send(const QByteArray& bytes);
    // Now on the clock of the time stamps. Taken before a send starts, it is a time the
    // sender's waits are counted after: a byte due k delays into the run is read no earlier
    // than this plus those delays, however late the peer's reads come.
    static qint64 nowUs();

private:
    void start(const QString& end, Mode mode, int readDelayMs);
    void readLines();
    std::unique_ptr<QProcess> m_proc;
    QByteArray m_pending;
    QByteArray m_bytes;
    QList<qint64> m_times;
    bool m_ready = false;
};
