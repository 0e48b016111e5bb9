// Terminal windows under a window manager that frames and places them (twm, on an X server of
// the test's own), read as a screen reader reads them over AT-SPI: whatever size the cascade,
// the desktop or the user gives a window, its status bar (the quick menu button along the
// band's whole height, the lights) and its text view, down to the last line received, lie
// inside its client area as the X server has it, the view above the status bar. Checked for
// a cascade of windows opened with Ctrl+N and one handed over by a later copy, at scale 1
// (where the cascade makes windows smaller from the sixth on) and at scale 1.5 on a
// 1366 x 768 screen (from the second on), and again after the windows are resized to 600 and
// to 400 pixels high. AT-SPI gives places in the program's logical pixels (the screen's
// divided by the scale): the client area is compared in those.
#include "FailureRecord.h"
#include "AtspiBus.h"
#include "AtspiReader.h"
#include "QuillmarProcess.h"
#include "SessionBus.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QTest>
#include <cmath>
#include <memory>

class tst_LayoutUnderWindowManager : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase();
    void cleanupTestCase();
    void statusBarAndLastLineInside_data();
    void statusBarAndLastLineInside();

private:
    // What lies outside the window's client area, or where it should not be; empty when
    // the window's layout is sound. lastLine: text whose last character must be in view.
    QStringList layoutProblems(const QString& window, const QString& lastLine, double scale);
    // Waits until every window's layout is sound; false with the problems left.
    bool allLaidOut(const QStringList& windows, const QString& peerWindow, double scale, QStringList& problems);

    // Stopped in the reverse order: the X server last.
    XvfbDisplay m_x{QSize(1366, 768)};
    SessionBus m_session;
    AtspiBus m_atspi;
    std::unique_ptr<AtspiReader> m_reader;
};

namespace {

const QString kLastLine = QStringLiteral("line 100");

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A rectangle of the screen's pixels in logical pixels: every logical pixel it touches.
QRect logical(const QRect& screen, double scale)
{
    return QRect(QPoint(int(std::floor(screen.left() / scale)), int(std::floor(screen.top() / scale))),
                 QPoint(int(std::ceil((screen.right() + 1) / scale)) - 1, int(std::ceil((screen.bottom() + 1) / scale)) - 1));
}

}  // namespace

void tst_LayoutUnderWindowManager::initTestCase()
{
    const QStringList missing = XvfbDisplay::missingTools(true);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    QVERIFY2(m_x.start(), m_x.error().constData());
    QVERIFY2(m_x.startWindowManager(), m_x.error().constData());
    QVERIFY2(m_session.start(), m_session.error().constData());
    QVERIFY2(m_atspi.start(m_session.address(), m_x.display()), m_atspi.error().constData());
    m_reader = std::make_unique<AtspiReader>(m_atspi.address());
    QVERIFY(m_reader->isConnected());
}

void tst_LayoutUnderWindowManager::cleanupTestCase()
{
    m_reader.reset();
}

QStringList tst_LayoutUnderWindowManager::layoutProblems(const QString& window, const QString& lastLine, double scale)
{
    AtspiNode frame;
    for (const AtspiNode& app : m_reader->applications())
        for (const AtspiNode& node : m_reader->children(app))
            if (m_reader->name(node) == window)
                frame = node;
    if (!frame.isValid())
        return {window + QStringLiteral(": not on the bus")};
    // The client area where the X server has it, and the window where the program says it is.
    const QRect screenClient = m_x.clientOf(m_x.windowNamed(window));
    if (screenClient.isEmpty())
        return {window + QStringLiteral(": not on the screen")};
    const QRect client = logical(screenClient, scale);
    const QRect said = m_reader->extents(frame);
    if (!client.contains(said) || said.width() < client.width() - 1 || said.height() < client.height() - 1)
        return {QStringLiteral("%1: the window said at %2, its client area %3 (%4 on the screen)")
                    .arg(window, rectText(said), rectText(client), rectText(screenClient))};
    static const QStringList status{"Quick Menu", "TX", "RX", "RTS", "CTS", "DTR", "DSR", "DCD", "RI"};
    QHash<QString, QRect> seen;
    AtspiNode view;
    for (const AtspiNode& node : m_reader->tree(frame)) {
        const QString name = m_reader->name(node);
        const bool isView = name.startsWith(QStringLiteral("Received Text"));
        if ((!isView && !status.contains(name)) || !m_reader->states(node).contains(Atspi::StateShowing))
            continue;  // a label that its light speaks for, a view not in use
        seen.insert(name, m_reader->extents(node));
        if (isView)
            view = node;
    }
    QStringList problems;
    const auto problem = [&](const QString& what, const QRect& r) {
        problems << QStringLiteral("%1: %2 at %3, client area %4").arg(window, what, rectText(r), rectText(client));
    };
    for (const QString& name : status) {
        if (!seen.contains(name))
            problems << window + QStringLiteral(": no ") + name;
        else if (!client.contains(seen.value(name)))
            problem(name, seen.value(name));
    }
    // The quick menu spans the status bar's band down to the window's bottom edge.
    const QRect quickMenu = seen.value(QStringLiteral("Quick Menu"));
    if (quickMenu.isValid() && qAbs(quickMenu.bottom() - client.bottom()) > 2)
        problem(QStringLiteral("Quick Menu not at the bottom"), quickMenu);
    if (!view.isValid()) {
        problems << window + QStringLiteral(": no text view");
        return problems;
    }
    // The view's frame is laid a pixel past the client area's left, top and right edges.
    const QRect viewRect = m_reader->extents(view);
    if (!client.adjusted(-1, -1, 1, 0).contains(viewRect) || (quickMenu.isValid() && viewRect.bottom() >= quickMenu.top()))
        problem(QStringLiteral("text view"), viewRect);
    if (!lastLine.isEmpty()) {
        const int at = m_reader->text(view).lastIndexOf(lastLine);
        if (at < 0) {
            problems << window + QStringLiteral(": no ") + lastLine;
        } else {
            const QRect character = m_reader->characterExtents(view, at + int(lastLine.size()) - 1);
            if (!viewRect.contains(character) || !client.contains(character)
                || (quickMenu.isValid() && character.bottom() >= quickMenu.top()))
                problem(QStringLiteral("last line"), character);
        }
    }
    return problems;
}

bool tst_LayoutUnderWindowManager::allLaidOut(const QStringList& windows, const QString& peerWindow, double scale,
                                              QStringList& problems)
{
    return QTest::qWaitFor([&] {
        problems.clear();
        for (const QString& w : windows)
            problems += layoutProblems(w, w == peerWindow ? kLastLine : QString(), scale);
        return problems.isEmpty();
    }, 15000);
}

void tst_LayoutUnderWindowManager::statusBarAndLastLineInside_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("newWindows");  // opened with Ctrl+N after the first
    QTest::newRow("scale 1") << QStringLiteral("1") << 6;
    QTest::newRow("scale 1.5") << QStringLiteral("1.5") << 2;
}

void tst_LayoutUnderWindowManager::statusBarAndLastLineInside()
{
    QFETCH(QString, scale);
    QFETCH(int, newWindows);
    TempPrefs prefs;
    const auto onDisplay = [&](QuillmarProcess& app) {
        app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setEnv(QStringLiteral("DISPLAY"), m_x.display());
        app.setEnv(QStringLiteral("QT_SCALE_FACTOR"), scale);
        app.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_session.address());
        // The bus is found as a desktop offers it, switched on as while a screen reader runs.
        for (const char* name : {"AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "NO_AT_BRIDGE"})
            app.unsetEnv(QString::fromLatin1(name));
    };
    QuillmarProcess first;
    onDisplay(first);
    QVERIFY(first.start());
    QVERIFY2(first.waitForOutput("window shown: \"Untitled_0\""), first.output().constData());
    QStringList windows{QStringLiteral("Untitled_0")};

    // Ctrl+N typed into the newest window, as many times as the row asks.
    for (int i = 1; i <= newWindows; ++i) {
        quint32 newest = 0;
        QVERIFY2(QTest::qWaitFor([&] { return (newest = m_x.windowNamed(windows.last())) != 0; }, 10000),
                 qPrintable(windows.last()));
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(newest)});
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+n")});
        windows << QStringLiteral("Untitled_%1").arg(i);
        QVERIFY2(first.waitForOutput("window shown: \"" + windows.last().toUtf8() + '"'), first.output().constData());
    }

    // A window handed over by a later copy, connected to a peer that sends 100 lines.
    const std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    const QString peerWindow = QStringLiteral("peer.QuillmarSettings");
    const QString file = QDir::home().filePath(peerWindow);
    TestFiles::writeBytes(file, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n").arg(peer->port()).toUtf8());
    QuillmarProcess later;
    onDisplay(later);
    QVERIFY(later.start({file}));
    QVERIFY2(later.waitForExit(), later.output().constData());
    QVERIFY2(peer->waitForConnection(30000), first.output().constData());
    // The untouched first window makes way for the file's.
    QVERIFY2(QTest::qWaitFor([&] { return m_x.windowNamed(windows.first()) == 0; }, 10000), first.output().constData());
    windows.removeFirst();
    windows << peerWindow;
    QByteArray lines;
    for (int i = 1; i <= 100; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    peer->send(lines);

    // Where the cascade and the desktop left them.
    QStringList problems;
    QVERIFY2(allLaidOut(windows, peerWindow, scale.toDouble(), problems), qPrintable(problems.join(u'\n')));
    for (const AtspiNode& app : m_reader->applications())
        for (const AtspiNode& node : m_reader->children(app))
            if (m_reader->name(node) == peerWindow)
                qInfo("%s at scale %s: %s over AT-SPI, %s on the screen", qPrintable(peerWindow), qPrintable(scale),
                      qPrintable(rectText(m_reader->extents(node))), qPrintable(rectText(m_x.clientOf(m_x.windowNamed(peerWindow)))));

    // Made smaller by hand, in two steps.
    for (const QString& resized : {windows.last(), windows.at(windows.size() - 2)}) {
        quint32 id = 0;
        QVERIFY2(QTest::qWaitFor([&] { return (id = m_x.windowNamed(resized)) != 0; }, 10000), qPrintable(resized));
        for (int height : {600, 400}) {
            const int width = m_x.clientOf(id).width();
            m_x.run(QStringLiteral("xdotool"),
                    {QStringLiteral("windowsize"), QString::number(id), QString::number(width), QString::number(height)});
            QVERIFY2(QTest::qWaitFor([&] { return m_x.clientOf(id).height() == height; }, 10000),
                     qPrintable(resized + QStringLiteral(": ") + rectText(m_x.clientOf(id))));
            QVERIFY2(allLaidOut(windows, peerWindow, scale.toDouble(), problems),
                     qPrintable(QStringLiteral("%1 high: ").arg(height) + problems.join(u'\n')));
        }
    }

    first.process().terminate();
    QVERIFY(first.waitForExit());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_LayoutUnderWindowManager)
#include "tst_LayoutUnderWindowManager.moc"
