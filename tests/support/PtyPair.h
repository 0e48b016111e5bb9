// PtyPair: two connected pseudo-terminals made by socat, reachable as <dir>/A and <dir>/B,
// used as a real serial line in tests. socat is ended by the destructor, also when a test
// fails; restart() brings the pair back under the same link names (a re-plugged device).
// A Direct pair is one pty made in the test process with no relay between the ends: <dir>/A
// links to its slave and masterFd() is the other end, for a PtyStampPeer. A large send
// through socat has lost a ~2 KiB piece on a loaded machine with no word from socat; a test
// that counts every byte of a large send uses a Direct pair.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class PtyPair {
public:
    enum Kind { Socat, Direct };
    explicit PtyPair(Kind kind = Socat);  // starts socat and waits for both links
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_ok; }
    QString pathA() const { return m_dir.filePath(QStringLiteral("A")); }
    QString pathB() const { return m_dir.filePath(QStringLiteral("B")); }
    int masterFd() const { return m_master; }  // Direct only, else -1; pathB() is unused
    // Direct only: what the master end read from now on, once `count` bytes came or nothing
    // more came for long (TestProgress).
    QByteArray readAtMaster(qsizetype count);
    // Direct only: the line's settings (modes, speeds, control characters) as text.
    QByteArray lineSettings() const;

    void stop();     // ends socat (or closes the Direct pty): the ptys vanish
    bool restart();  // stop, then start again under the same names

private:
    bool start();
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_socat;
    bool m_ok = false;
    Kind m_kind;
    int m_master = -1;
    int m_slave = -1;
};
