// A terminal opened through NamedFile never becomes the controlling terminal of the opener,
// also when it leads a session without one (as a program started by a desktop does), in
// every access mode. Linux gives none on a write-only open whatever the flags; a read-capable
// open takes it unless O_NOCTTY is given.
#include "TestRegistry.h"
#include "files/NamedFile.h"

#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

class tst_NamedFile : public QObject {
    Q_OBJECT
private slots:
    void aTtyNeverBecomesTheControllingTerminal_data();
    void aTtyNeverBecomesTheControllingTerminal();
};

void tst_NamedFile::aTtyNeverBecomesTheControllingTerminal_data()
{
    QTest::addColumn<int>("access");
    QTest::newRow("read and write") << O_RDWR;
    QTest::newRow("read") << O_RDONLY;
    QTest::newRow("write") << O_WRONLY;
}

void tst_NamedFile::aTtyNeverBecomesTheControllingTerminal()
{
    QFETCH(int, access);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    int answer[2];
    QCOMPARE(::pipe2(answer, O_CLOEXEC), 0);

    // A child leads a session of its own without a terminal, opens the tty and tells what
    // the tty's session is then: 0 for none, -1 when the open failed.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::setsid();
        const NamedFile f = NamedFile::open(slave, access, NamedFile::CharDevice);
        pid_t session = -1;
        if (f.isOpen() && ::ioctl(master, TIOCGSID, &session) != 0)
            session = errno == ENOTTY ? 0 : -2;
        const bool told = ::write(answer[1], &session, sizeof session) == ssize_t(sizeof session);
        ::_exit(told ? 0 : 1);
    }
    ::close(answer[1]);
    pid_t session = -3;
    const ssize_t got = ::read(answer[0], &session, sizeof session);
    ::close(answer[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(got, ssize_t(sizeof session));
    QVERIFY2(session != -1, "the tty was not opened");
    QCOMPARE(session, pid_t(0));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_NamedFile)
#include "tst_NamedFile.moc"
