#include "XvfbDisplay.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// twm as a plain placing window manager: every font the one built into the X server (no font
// package needed), a new window placed at once where twm chooses rather than by a click.
const char kTwmConfiguration[] = "TitleFont \"fixed\"\n"
                                 "ResizeFont \"fixed\"\n"
                                 "MenuFont \"fixed\"\n"
                                 "IconFont \"fixed\"\n"
                                 "IconManagerFont \"fixed\"\n"
                                 "RandomPlacement\n"
                                 "NoGrabServer\n";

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

bool XvfbDisplay::start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_error = "Xvfb is needed (scripts/install-deps installs it)";
        return false;
    }
    const QString size = QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height());
    if (!m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), size, QStringLiteral("-nolisten"), QStringLiteral("tcp")})) {
        m_error = "Xvfb did not start";
        return false;
    }
    const QByteArray number = m_server.waitForLine().trimmed();
    if (number.isEmpty()) {
        m_error = "Xvfb gave no display number";
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

bool XvfbDisplay::startWindowManager()
{
    if (m_display.isEmpty() || !m_dir.isValid())
        return false;
    const QString rc = m_dir.filePath(QStringLiteral("twmrc"));
    QFile f(rc);
    if (!f.open(QIODevice::WriteOnly) || f.write(kTwmConfiguration) != qint64(sizeof kTwmConfiguration - 1))
        return false;
    f.close();
    m_manager.setEnv(QStringLiteral("DISPLAY"), m_display);
    if (!m_manager.start(QStringLiteral("twm"), {QStringLiteral("-f"), rc})) {
        m_error = "twm did not start";
        return false;
    }
    // twm takes the screen over before it makes its own windows (menus, the size box).
    const QRegularExpression children(QStringLiteral("(\\d+) child"));
    const auto managing = [&] {
        const QString tree =
            QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}));
        return children.match(tree).captured(1).toInt() > 0;
    };
    if (!QTest::qWaitFor([&] { return !m_manager.running() || managing(); }, 10000) || !m_manager.running()) {
        m_error = "twm did not take the screen";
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
