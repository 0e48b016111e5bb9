// The private X server picks a display number that nothing else holds: a server in another
// network namespace (its lock file and socket file here, its abstract socket elsewhere), one
// in another mount namespace (only its abstract socket seen here), a bare listener on the
// socket file or the abstract name, and a lock file of a live process each keep their number,
// while the fixture's server answers on a number of its own with the root size asked. The
// lowest free number, which a desktop session starting meanwhile would take, stays free. The
// server does not reset when its last client leaves.
#include "TestRegistry.h"
#include "HelperProcess.h"
#include "XvfbDisplay.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_XvfbDisplay : public QObject {
    Q_OBJECT
private slots:
    void heldNumberIsLeftAlone_data();
    void heldNumberIsLeftAlone();
    void lowNumbersAreLeftToDesktops();
    void serverOutlivesItsClients();
};

namespace {

enum class Holder { OtherNetwork, OtherMount, SocketFile, AbstractSocket, LockFile };

const QSize kOurs(1000, 700);
const char kTheirs[] = "800x600x24";

QString lockPath(int number)
{
    return QStringLiteral("/tmp/.X%1-lock").arg(number);
}

// Makes the holder take display :number; false when it could not (another test took the
// number meanwhile, or a namespace is not ours to make).
bool hold(Holder kind, int number, HelperProcess& holder)
{
    const QString display = QLatin1Char(':') + QString::number(number);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    const QStringList server{QStringLiteral("Xvfb"), display, QStringLiteral("-screen"), QStringLiteral("0"),
                             QString::fromLatin1(kTheirs), QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    bool started = false;
    switch (kind) {
    case Holder::OtherNetwork:
        started = holder.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-n")} + server);
        break;
    case Holder::OtherMount:
        // A /tmp of its own: its lock file and socket file are not seen here.
        started = holder.start(QStringLiteral("unshare"),
                               QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                           QStringLiteral("mount -t tmpfs tmpfs /tmp && exec \"$@\""), QStringLiteral("sh")} +
                                   server);
        break;
    case Holder::SocketFile:
        started = holder.start(QStringLiteral("socat"), {QStringLiteral("UNIX-LISTEN:%1,fork").arg(socket), QStringLiteral("/dev/null")});
        break;
    case Holder::AbstractSocket:
        started = holder.start(QStringLiteral("socat"), {QStringLiteral("ABSTRACT-LISTEN:%1,fork").arg(socket), QStringLiteral("/dev/null")});
        break;
    case Holder::LockFile: {
        // As a server writes it: its process id in ten columns.
        const int fd = ::open(QFile::encodeName(lockPath(number)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (fd < 0)
            return false;
        const QByteArray pid = QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n';
        const bool written = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
        ::close(fd);
        return written;
    }
    }
    // Held once the listener is there; a holder that lost the number to another test ends.
    if (started && QTest::qWaitFor([&] {
            return !holder.running() || XvfbDisplay::answeringProcess(number) == holder.processId();
        }, 30000) && holder.running())
        return true;
    holder.stop();
    return false;
}

QSize rootSize(const QByteArray& xwininfo)
{
    const auto value = [&](const char* label) {
        const QRegularExpression re(QStringLiteral("^\\s*%1:\\s*(\\d+)").arg(QLatin1String(label)),
                                    QRegularExpression::MultilineOption);
        return re.match(QString::fromLatin1(xwininfo)).captured(1).toInt();
    };
    return QSize(value("Width"), value("Height"));
}

}  // namespace

void tst_XvfbDisplay::heldNumberIsLeftAlone_data()
{
    QTest::addColumn<Holder>("kind");
    QTest::addColumn<bool>("needsRoot");
    QTest::newRow("server in another network namespace") << Holder::OtherNetwork << true;
    QTest::newRow("server in another mount namespace") << Holder::OtherMount << true;
    QTest::newRow("listener on the socket file") << Holder::SocketFile << false;
    QTest::newRow("listener on the abstract name") << Holder::AbstractSocket << false;
    QTest::newRow("lock file of a live process") << Holder::LockFile << false;
}

void tst_XvfbDisplay::heldNumberIsLeftAlone()
{
    QFETCH(Holder, kind);
    QFETCH(bool, needsRoot);
    const QStringList missing = XvfbDisplay::missingTools(false);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    if (needsRoot && ::geteuid() != 0)
        QSKIP("needs root: holds a display from another namespace (unshare)");

    // Where X servers make their socket files, as the listeners need it.
    if (::mkdir("/tmp/.X11-unix", 01777) == 0)
        ::chmod("/tmp/.X11-unix", 01777);

    // The lowest free number the fixture takes from; the next one when a test running beside
    // this one takes it first.
    HelperProcess holder;
    int number = XvfbDisplay::FirstNumber;
    bool held = false;
    for (int tries = 0; tries < 20 && !held; ++tries, ++number) {
        while (!XvfbDisplay::numberFree(number))
            ++number;
        held = hold(kind, number, holder);
    }
    --number;
    QVERIFY2(held, holder.errors().constData());
    const QString theirs = QLatin1Char(':') + QString::number(number);

    XvfbDisplay x(kOurs);
    const bool started = x.start();
    if (kind == Holder::LockFile)
        QFile::remove(lockPath(number));
    QVERIFY2(started, x.error().constData());
    QVERIFY2(x.display() != theirs, qPrintable(x.display()));
    QCOMPARE(rootSize(x.run(QStringLiteral("xwininfo"), {QStringLiteral("-root")})), kOurs);
}

void tst_XvfbDisplay::lowNumbersAreLeftToDesktops()
{
    const QStringList missing = XvfbDisplay::missingTools(false);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    // The number a display manager starting now would give a desktop session.
    int lowest = 0;
    while (!XvfbDisplay::numberFree(lowest))
        ++lowest;
    XvfbDisplay x(kOurs);
    QVERIFY2(x.start(), x.error().constData());
    QVERIFY2(x.display().mid(1).toInt() >= XvfbDisplay::FirstNumber,
             qPrintable(QStringLiteral("took %1; a desktop starting now would take :%2").arg(x.display()).arg(lowest)));
}

void tst_XvfbDisplay::serverOutlivesItsClients()
{
    const QStringList missing = XvfbDisplay::missingTools(false);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    // A server that resets when its last client leaves turns away a client coming meanwhile
    // (twm just after the fixture's own check); a reset would also drop the root's properties.
    XvfbDisplay x(kOurs);
    QVERIFY2(x.start(), x.error().constData());
    x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("QUILLMAR_MARK"),
                                    QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("QUILLMAR_MARK"), QStringLiteral("kept")});
    const QByteArray mark = x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("QUILLMAR_MARK")});
    QVERIFY2(mark.contains("\"kept\""), mark.constData());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_XvfbDisplay)
#include "tst_XvfbDisplay.moc"
