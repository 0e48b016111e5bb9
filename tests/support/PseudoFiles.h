// Files whose reported size is not their length, as every Linux machine has them: the
// environment of a child process under /proc (size 0, holding as many bytes as the
// environment it was started with) and a network attribute under /sys (size 4096, holding
// a few bytes; absent where /sys is not mounted).
//
//   PseudoFiles::ProcEnviron env(100 * 1024);
//   send(env.path());  ...  QCOMPARE(received, env.content());
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>
#include <algorithm>

namespace PseudoFiles {

// /proc/<pid>/environ of a sleeping child whose environment holds about `bytes` bytes.
class ProcEnviron {
public:
    explicit ProcEnviron(qsizetype bytes)
    {
        QProcessEnvironment env;
        // Each variable stays below the kernel's limit of one argument string (128 KiB).
        for (int i = 0, left = int(bytes); left > 0; ++i) {
            const int n = std::min(left, 60000);
            env.insert(QStringLiteral("QUILLMAR_FILL_%1").arg(i), QString(n, QChar(u'a' + i % 26)));
            left -= n;
        }
        m_child.setProcessEnvironment(env);
        m_child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        if (!m_child.waitForStarted(10000))
            return;
        m_path = QStringLiteral("/proc/%1/environ").arg(m_child.processId());
        // The new program's environment shows only once its exec has set it up.
        if (!QTest::qWaitFor([&] { return content().size() >= bytes; }, 10000))
            m_path.clear();
    }
    ~ProcEnviron()
    {
        m_child.kill();
        m_child.waitForFinished(5000);
    }
    ProcEnviron(const ProcEnviron&) = delete;
    ProcEnviron& operator=(const ProcEnviron&) = delete;

    // Empty when the child could not start.
    QString path() const { return m_path; }
    // Its bytes, read to the end (QFile reads a file of size 0 until it ends).
    QByteArray content() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QProcess m_child;
    QString m_path;
};

// A file under /sys that reports more bytes than it holds; empty where there is none.
inline QString shortSysfsFile()
{
    const QString path = QStringLiteral("/sys/class/net/lo/mtu");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray held = f.readAll();
    return !held.isEmpty() && QFileInfo(path).size() > held.size() ? path : QString();
}

} // namespace PseudoFiles
