#include "XvfbDisplay.h"

#include "TestProgress.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Display numbers tried, lowest first (from XvfbDisplay::FirstNumber), and how many servers
// are started before giving up.
constexpr int kLastNumber = 999;
constexpr int kStarts = 8;
// /proc/net/unix lists every socket of the network namespace: read a bounded amount.
constexpr qint64 kSocketTableLimit = 64 * 1024 * 1024;

// twm as a plain placing window manager: every font the one built into the X server (no font
// package needed), a new window placed at once where twm chooses rather than by a click.
const char kTwmConfiguration[] = "TitleFont \"fixed\"\n"
                                 "ResizeFont \"fixed\"\n"
                                 "MenuFont \"fixed\"\n"
                                 "IconFont \"fixed\"\n"
                                 "IconManagerFont \"fixed\"\n"
                                 "RandomPlacement\n"
                                 "NoGrabServer\n";

// openbox as a desktop's manager: new windows take the keyboard as its rules allow (a window
// mapped with a user time of 0 does not), placed where it likes; no session manager.
const char kOpenboxConfiguration[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
</openbox_config>
)";

// The value after "<label>:" in xwininfo's output.
QString field(const QString& text, const QString& label)
{
    const QRegularExpression re(QStringLiteral("^\\s*") + QRegularExpression::escape(label) + QStringLiteral(":\\s*(\\S+)"),
                                QRegularExpression::MultilineOption);
    return re.match(text).captured(1);
}

quint32 windowId(const QString& text)
{
    bool ok = false;
    const quint32 id = text.toUInt(&ok, 0);
    return ok ? id : 0;
}

QByteArray socketName(int number)
{
    return "/tmp/.X11-unix/X" + QByteArray::number(number);
}

// Whether the socket table of this network namespace lists a socket bound to the name, as a
// path or abstract ("@name").
bool socketListed(const QByteArray& name)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    QByteArray all;
    while (all.size() < kSocketTableLimit) {
        const QByteArray piece = table.read(64 * 1024);
        if (piece.isEmpty())
            break;
        all += piece;
    }
    // Each line ends with the bound name, if any: "Num RefCount Protocol Flags Type St Inode Path".
    for (const QByteArray& line : all.split('\n')) {
        const QByteArray path = line.mid(line.lastIndexOf(' ') + 1);
        if (path == name || path == '@' + name)
            return true;
    }
    return false;
}

// The process listening at the Unix socket address (a leading NUL for an abstract name):
// > 0 its id, 0 when something answered that is no process of this namespace, -errno when
// the connect failed.
qint64 listenerAt(const QByteArray& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -errno;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, address.constData(), size_t(qMin(address.size(), qsizetype(sizeof a.sun_path))));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(qMin(address.size(), qsizetype(sizeof a.sun_path))));
    qint64 result = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), length) != 0) {
        // A listener whose queue is full answers EAGAIN: something is there, not known what.
        result = errno == EAGAIN ? 0 : -errno;
    } else {
        // The listener's credentials as they were when it called listen().
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
            result = peer.pid;
    }
    ::close(fd);
    return result;
}

}  // namespace

XvfbDisplay::XvfbDisplay(const QSize& screen) : m_screen(screen) {}

QStringList XvfbDisplay::missingTools(bool withWindowManager)
{
    QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xwininfo")};
    if (withWindowManager)
        tools << QStringLiteral("twm");
    QStringList missing;
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing;
}

bool XvfbDisplay::numberFree(int number)
{
    struct stat st {};
    const QByteArray lock = "/tmp/.X" + QByteArray::number(number) + "-lock";
    const QByteArray name = socketName(number);
    return ::lstat(lock.constData(), &st) != 0 && ::lstat(name.constData(), &st) != 0 && !socketListed(name);
}

qint64 XvfbDisplay::answeringProcess(int number)
{
    const QByteArray name = socketName(number);
    qint64 pid = listenerAt('\0' + name);
    if (pid == -ENOENT || pid == -ECONNREFUSED)
        pid = listenerAt(name);
    return qMax(pid, qint64(0));
}

bool XvfbDisplay::start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_error = "Xvfb is needed (scripts/install-deps installs it)";
        return false;
    }
    m_error.clear();
    int number = FirstNumber;
    for (int starts = 0; starts < kStarts; ++starts, ++number) {
        while (number <= kLastNumber && !numberFree(number))
            ++number;
        if (number > kLastNumber)
            break;
        if (startOn(number))
            return true;
    }
    m_error.prepend("no X server of this test's own came up:\n");
    return false;
}

bool XvfbDisplay::startOn(int number)
{
    m_record.reset();
    m_server.stop();
    const QString display = QLatin1Char(':') + QString::number(number);
    const QString size = QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height());
    // Without -displayfd the server takes the lock file of its number, as other servers and
    // xvfb-run expect; it ends at once when another one holds the lock or a socket. Without
    // -noreset it resets as its last client leaves and turns away one connecting meanwhile.
    if (!m_server.start(QStringLiteral("Xvfb"),
                        {display, QStringLiteral("-screen"), QStringLiteral("0"), size, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-noreset")})) {
        m_error += display.toLatin1() + ": Xvfb did not start\n";
        return false;
    }
    const qint64 pid = m_server.processId();
    const bool listening = waitOnChild(pid, QStringLiteral("Xvfb answering on ") + display,
                                       [&] { return !m_server.running() || answeringProcess(number) == pid; }, m_bound)
                           && m_server.running();
    if (!listening) {
        m_error += display.toLatin1()
                   + (!m_server.running()            ? ": Xvfb ended\n"
                      : answeringProcess(number) != 0 ? ": another server answers there\n"
                                                      : ": Xvfb did not answer\n");
        m_server.stop();
        return false;
    }
    // The server answers: its root is the size asked.
    m_display = display;
    const QString root = QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}));
    const QSize got(field(root, QStringLiteral("Width")).toInt(), field(root, QStringLiteral("Height")).toInt());
    if (got != m_screen || answeringProcess(number) != pid) {
        m_error += display.toLatin1() + ": the server there is not this one (root " + QByteArray::number(got.width()) + 'x' +
                   QByteArray::number(got.height()) + ")\n";
        m_display.clear();
        m_server.stop();
        return false;
    }
    m_record.emplace([this](const QString& folder) {
        return FailureRecord::saveScreen(m_display, folder + QStringLiteral("/screen-%1.png").arg(m_display.mid(1)));
    });
    return true;
}

QString XvfbDisplay::program(Manager manager)
{
    return manager == Manager::Openbox ? QStringLiteral("openbox") : QStringLiteral("twm");
}

bool XvfbDisplay::startWindowManager(Manager manager)
{
    if (m_display.isEmpty() || !m_dir.isValid())
        return false;
    m_manager.stop();
    const bool openbox = manager == Manager::Openbox;
    const QString rc = m_dir.filePath(openbox ? QStringLiteral("rc.xml") : QStringLiteral("twmrc"));
    const QByteArray configuration = openbox ? QByteArray(kOpenboxConfiguration) : QByteArray(kTwmConfiguration);
    QFile f(rc);
    if (!f.open(QIODevice::WriteOnly) || f.write(configuration) != configuration.size())
        return false;
    f.close();
    m_manager.setEnv(QStringLiteral("DISPLAY"), m_display);
    const QStringList arguments = openbox ? QStringList{QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), rc}
                                          : QStringList{QStringLiteral("-f"), rc};
    if (!m_manager.start(program(manager), arguments)) {
        m_error = program(manager).toUtf8() + " did not start";
        return false;
    }
    // twm takes the screen over before it makes its own windows (menus, the size box);
    // openbox names its check window on the root once it manages the screen.
    const QRegularExpression children(QStringLiteral("(\\d+) child"));
    const auto managing = [&] {
        if (openbox)
            return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains("window id");
        const QString tree =
            QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}));
        return children.match(tree).captured(1).toInt() > 0;
    };
    if (!waitOnChild(m_manager.processId(), program(manager) + QStringLiteral(" taking the screen"),
                     [&] { return !m_manager.running() || managing(); }, m_bound)
        || !m_manager.running()) {
        m_error = program(manager).toUtf8() + " did not take the screen";
        return false;
    }
    return true;
}

QByteArray XvfbDisplay::run(const QString& program, const QStringList& arguments) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return p.readAllStandardOutput();
}

quint32 XvfbDisplay::windowNamed(const QString& name) const
{
    const QList<QByteArray> ids =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$')})
            .trimmed()
            .split('\n');
    return ids.size() == 1 ? ids.first().toUInt() : 0;
}

QRect XvfbDisplay::clientOf(quint32 window) const
{
    const QString info =
        QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}));
    if (field(info, QStringLiteral("Width")).isEmpty())
        return {};
    const int border = field(info, QStringLiteral("Border width")).toInt();
    // xwininfo gives the corner outside the border.
    return QRect(field(info, QStringLiteral("Absolute upper-left X")).toInt() + border,
                 field(info, QStringLiteral("Absolute upper-left Y")).toInt() + border,
                 field(info, QStringLiteral("Width")).toInt(), field(info, QStringLiteral("Height")).toInt());
}

QRect XvfbDisplay::frameOf(quint32 window) const
{
    // Up the window tree to the child of the root: the frame a reparenting manager made.
    quint32 top = window;
    for (int depth = 0; top && depth < 16; ++depth) {
        const QString tree = QString::fromLatin1(
            run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(top)}));
        const quint32 root = windowId(field(tree, QStringLiteral("Root window id")));
        const quint32 parent = windowId(field(tree, QStringLiteral("Parent window id")));
        if (!root || !parent)
            return {};
        if (parent == root)
            break;
        top = parent;
    }
    const QString info = QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(top)}));
    if (field(info, QStringLiteral("Width")).isEmpty())
        return {};
    const int border = field(info, QStringLiteral("Border width")).toInt();
    return QRect(field(info, QStringLiteral("Absolute upper-left X")).toInt(),
                 field(info, QStringLiteral("Absolute upper-left Y")).toInt(),
                 field(info, QStringLiteral("Width")).toInt() + 2 * border,
                 field(info, QStringLiteral("Height")).toInt() + 2 * border);
}
