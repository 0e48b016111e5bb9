#include "PtyPair.h"

#include <QFileInfo>
#include <QTest>

PtyPair::PtyPair()
{
    m_ok = start();
}

PtyPair::~PtyPair()
{
    stop();
}

bool PtyPair::start()
{
    if (!m_dir.isValid())
        return false;
    m_socat = std::make_unique<QProcess>();
    m_socat->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_socat->setStandardErrorFile(QProcess::nullDevice());
    m_socat->start(QStringLiteral("socat"),
                   {QStringLiteral("-d"), QStringLiteral("-d"),
                    QStringLiteral("pty,raw,echo=0,link=%1").arg(pathA()),
                    QStringLiteral("pty,raw,echo=0,link=%1").arg(pathB())});
    if (!m_socat->waitForStarted(5000))
        return false;
    return QTest::qWaitFor([this] {
        return QFileInfo::exists(pathA()) && QFileInfo::exists(pathB());
    }, 5000);
}

void PtyPair::stop()
{
    if (!m_socat)
        return;
    if (m_socat->state() != QProcess::NotRunning) {
        m_socat->terminate();
        if (!m_socat->waitForFinished(2000)) {
            m_socat->kill();
            m_socat->waitForFinished(2000);
        }
    }
    m_socat.reset();
    // socat removes its links on a clean exit; make sure after a kill too.
    QFile::remove(pathA());
    QFile::remove(pathB());
}

bool PtyPair::restart()
{
    stop();
    m_ok = start();
    return m_ok;
}
