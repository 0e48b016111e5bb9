/*
 * Sets up a pseudo-terminal line and names its ends by links in a temporary folder. For Direct,
 * this process holds both ends from openpty() and pathA() links to the slave; otherwise a socat
 * process joins two ptys, linked as pathA() and pathB(). readAtMaster() and lineSettings() use
 * m_master, which only Direct opens. restart() runs stop() before start(), so the old links are
 * gone when the new ones are made.
 */
#include "PtyPair.h"

#include "TestProgress.h"

#include <QFileInfo>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair(Kind kind) : m_kind(kind)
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
    if (m_kind == Direct) {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return false;
        // Children get the master only when asked (PtyStampPeer); the slave held here keeps
        // the line up while the program under test has it closed.
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
        // Raw mode keeps the terminal layer from echoing bytes or translating them, such as a
        // carriage return into a newline.
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        return QFile::link(QString::fromLocal8Bit(name), pathA());
    }
    m_socat = std::make_unique<QProcess>();
    // socat's notices and warnings go to the test's own error output.
    m_socat->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_socat->start(QStringLiteral("socat"),
                   {QStringLiteral("-d"), QStringLiteral("-d"),
                    QStringLiteral("pty,raw,echo=0,link=%1").arg(pathA()),
                    QStringLiteral("pty,raw,echo=0,link=%1").arg(pathB())});
    if (!m_socat->waitForStarted(5000))
        return false;
    // A started socat may not have made its ptys yet, so both links must resolve before the pair
    // counts as ready.
    return QTest::qWaitFor([this] {
        return QFileInfo::exists(pathA()) && QFileInfo::exists(pathB());
    }, 5000);
}

void PtyPair::stop()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    // With -1 here, a second stop() cannot close a descriptor number that has been reused since.
    m_master = m_slave = -1;
    if (m_kind == Direct)
        QFile::remove(pathA());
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

QByteArray PtyPair::readAtMaster(qsizetype count)
{
    QByteArray got;
    const auto readMore = [&] {
        pollfd p{m_master, POLLIN, 0};
        char buffer[4096];
        // The zero timeout takes only what is already there, so the read does not block the wait
        // around it.
        while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        return got.size();
    };
    // The running total serves as the measure of progress; the result may hold more than count
    // bytes, or fewer if the wait ends early.
    waitOnProgress([&] { return readMore() >= count; }, readMore);
    return got;
}

QByteArray PtyPair::lineSettings() const
{
    // On Linux the master reports the slave's settings, so this shows what the program set on its
    // end. Flags are in octal, speeds in decimal and control characters in hex, which lets two
    // states be compared as text.
    termios t{};
    if (::tcgetattr(m_master, &t) != 0)
        return "none";
    return QByteArray::number(t.c_iflag, 8) + ' ' + QByteArray::number(t.c_oflag, 8) + ' '
           + QByteArray::number(t.c_cflag, 8) + ' ' + QByteArray::number(t.c_lflag, 8) + ' '
           + QByteArray::number(qulonglong(cfgetispeed(&t))) + ' ' + QByteArray::number(qulonglong(cfgetospeed(&t)))
           + ' ' + QByteArray(reinterpret_cast<const char*>(t.c_cc), sizeof t.c_cc).toHex();
}

bool PtyPair::restart()
{
    stop();
    m_ok = start();
    return m_ok;
}
