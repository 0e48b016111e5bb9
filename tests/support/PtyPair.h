// PtyPair: two connected pseudo-terminals made by socat, reachable as <dir>/A and <dir>/B,
// used as a real serial line in tests. socat is ended by the destructor, also when a test
// fails; restart() brings the pair back under the same link names (a re-plugged device).
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class PtyPair {
public:
    PtyPair();  // starts socat and waits for both links
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_ok; }
    QString pathA() const { return m_dir.filePath(QStringLiteral("A")); }
    QString pathB() const { return m_dir.filePath(QStringLiteral("B")); }

    void stop();     // ends socat: both ptys vanish
    bool restart();  // stop, then start again under the same names

private:
    bool start();
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_socat;
    bool m_ok = false;
};
