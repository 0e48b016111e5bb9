// Keys typed quickly while a screen reader listens over AT-SPI (Qt then holds each key until
// the reader's bus has seen it), on the program's own X server with twm, typed with xdotool
// while a TCP peer on 127.0.0.1 floods the terminal: each chord of Alt and a menu's letter,
// typed at full speed, opens that menu of the bar, round after round; in Connection Options,
// choosing a row of the port list that opens a dialog opens it once, chosen with the keys in
// the open list or with Return on the closed list.
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestEvents.h"
#include "TestRegistry.h"

#include <QTest>
#include <QTimer>

class tst_ReaderKeysAtspi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void fastChordsOpenTheirMenus();
    void actionRowOpensOneDialog_data();
    void actionRowOpensOneDialog();

private:
    void type(const QString& keys) { m_desktop.type(keys); }
    AtspiNode window(const QString& namePrefix, int timeoutMs = 60000) { return m_desktop.window(namePrefix, timeoutMs); }
    // The first node under `root`, breadth first, that the predicate takes; waited for.
    AtspiNode find(const AtspiNode& root, const std::function<bool(const AtspiNode&)>& take, int timeoutMs = 30000);
    QList<AtspiNode> focused(const AtspiNode& window) { return m_desktop.focused(window); }
    // The program's shown windows whose name begins so.
    int shownWindows(const QString& namePrefix);

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    AtspiNode m_app;
    QTimer m_flood;
};

void tst_ReaderKeysAtspi::initTestCase()
{
    QVERIFY2(m_desktop.start(), m_desktop.error().constData());
    QVERIFY2(m_desktop.x().startWindowManager(), m_desktop.x().error().constData());
    m_reader = &m_desktop.reader();
    // Before the program starts, which asks the registry what is listened for.
    QVERIFY2(m_reader->listen({QStringLiteral("object:state-changed"), QStringLiteral("focus:")}),
             qPrintable(m_reader->lastError()));
    QVERIFY2(m_desktop.runProgram(QStringLiteral("AutoConnect = true\n")), m_desktop.error().constData());
    m_app = m_desktop.application();
    QVERIFY2(m_app.isValid(), "the program never joined the accessibility bus");
    QVERIFY(window(QStringLiteral("peer")).isValid());
    // The terminal has the keyboard, as after a click on its title (twm gives it to the
    // window the pointer enters, and the pointer is off the windows).
    quint32 id = 0;
    QVERIFY(QTest::qWaitFor([&] { return (id = m_desktop.x().windowNamed(QStringLiteral("peer.QuillmarSettings"))) != 0; },
                            30000));
    m_desktop.x().run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)});
    // The program kept at work: lines as fast as this loop runs.
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += QByteArray::number(i) + " the quick brown fox jumps over the lazy dog\r\n";
    connect(&m_flood, &QTimer::timeout, this, [this, lines] { m_desktop.peer().send(lines); });
    m_flood.start(20);
}

void tst_ReaderKeysAtspi::cleanupTestCase()
{
    m_flood.stop();
    m_desktop.stopProgram();
}

AtspiNode tst_ReaderKeysAtspi::find(const AtspiNode& root, const std::function<bool(const AtspiNode&)>& take, int timeoutMs)
{
    AtspiNode found;
    (void)QTest::qWaitFor([&] {
        QList<AtspiNode> toVisit{root};
        for (int visited = 0; !toVisit.isEmpty() && visited < 5000; ++visited) {
            const AtspiNode node = toVisit.takeFirst();
            if (take(node)) {
                found = node;
                return true;
            }
            toVisit += m_reader->children(node);
        }
        return false;
    }, timeoutMs);
    return found;
}

int tst_ReaderKeysAtspi::shownWindows(const QString& namePrefix)
{
    int shown = 0;
    for (const AtspiNode& w : m_reader->children(m_app))
        if (m_reader->name(w).startsWith(namePrefix) && m_reader->states(w).contains(Atspi::StateShowing))
            ++shown;
    return shown;
}

void tst_ReaderKeysAtspi::fastChordsOpenTheirMenus()
{
    const AtspiNode terminal = window(QStringLiteral("peer"));
    const AtspiNode bar = find(terminal, [&](const AtspiNode& n) { return m_reader->role(n) == Atspi::RoleMenuBar; });
    QVERIFY2(bar.isValid(), "the terminal window has no menu bar");
    QList<std::pair<QString, AtspiNode>> menus;  // the bar's menus shown, with the menu under each
    for (const AtspiNode& entry : m_reader->children(bar))
        if (m_reader->states(entry).contains(Atspi::StateShowing))
            menus.append({m_reader->name(entry), m_reader->children(entry).value(0)});
    QVERIFY2(menus.size() >= 8, qPrintable(QString::number(menus.size())));

    QStringList missed;
    for (int round = 0; round < 3; ++round) {
        for (const auto& [name, menu] : std::as_const(menus)) {
            // Alt and the letter in one chord, as fast as xdotool types.
            type(QStringLiteral("alt+") + name.at(0).toLower());
            const auto shown = [&, menu = menu] { return m_reader->states(menu).contains(Atspi::StateShowing); };
            if (!QTest::qWaitFor(shown, 10000)) {
                missed << QStringLiteral("%1 (round %2)").arg(name).arg(round + 1);
                // Whatever holds the keyboard lets it go before the next chord.
                type(QStringLiteral("Escape"));
                continue;
            }
            type(QStringLiteral("Escape"));
            QVERIFY2(QTest::qWaitFor([&] { return !shown(); }, 30000), qPrintable(name));
        }
    }
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("no menu showed for ") + missed.join(QStringLiteral(", "))));
}

void tst_ReaderKeysAtspi::actionRowOpensOneDialog_data()
{
    QTest::addColumn<QString>("title");   // of the dialog the row opens
    QTest::addColumn<QString>("keys");    // that choose the row
    // The list shows the terminal's TCP port (closed); "Custom..." is the row above it and
    // "TCP Connection..." the row below. In the open list the arrows move to the row and Return
    // chooses it; on the closed list the arrows select the row and Return chooses it.
    QTest::newRow("TCP Connection..., open list") << "TCP Configuration" << "alt+Down Down Return";
    QTest::newRow("Custom..., open list") << "Custom Serial Port" << "alt+Down Up Return";
    QTest::newRow("TCP Connection..., closed list") << "TCP Configuration" << "Down Return";
    QTest::newRow("Custom..., closed list") << "Custom Serial Port" << "Up Return";
}

void tst_ReaderKeysAtspi::actionRowOpensOneDialog()
{
    QFETCH(QString, title);
    QFETCH(QString, keys);
    // The port list takes a choice only while the port is closed: Ctrl+K disconnects.
    m_flood.stop();
    if (m_desktop.peer().isConnected()) {
        type(QStringLiteral("ctrl+k"));
        QVERIFY(m_desktop.peer().waitForDisconnect(30000));
    }
    type(QStringLiteral("ctrl+i"));
    const AtspiNode options = window(QStringLiteral("Connection Options"));
    QVERIFY2(options.isValid(), "Ctrl+I opened no Connection Options");
    const auto focusedOne = [&] {
        const QList<AtspiNode> now = focused(options);
        return now.size() == 1 ? now.first() : AtspiNode();
    };
    // The page list has the focus; Tab goes round the page to the port list, its first list.
    AtspiNode at;
    QVERIFY(QTest::qWaitFor([&] { return (at = focusedOne()).isValid(); }, 30000));
    QStringList stops{m_reader->name(at)};
    const auto move = [&](const QString& key) {
        const AtspiNode before = at;
        type(key);
        const bool moved = QTest::qWaitFor([&] { return (at = focusedOne()).isValid() && !(at == before); }, 30000);
        stops << QStringLiteral("%1: %2 (%3)").arg(key, m_reader->name(at)).arg(m_reader->role(at));
        return moved;
    };
    // The port list is the control before the port's information button.
    for (int stop = 0; stop < 10 && m_reader->name(at) != u"Port Information"; ++stop)
        QVERIFY2(move(QStringLiteral("Tab")), qPrintable(stops.join(QStringLiteral(" > "))));
    QVERIFY2(move(QStringLiteral("shift+Tab")), qPrintable(stops.join(QStringLiteral(" > "))));
    QVERIFY2(m_reader->name(at).startsWith(u"TCP:127.0.0.1:"), qPrintable(stops.join(QStringLiteral(" > "))));

    type(keys);
    // One dialog: cancelled, the options dialog has the keyboard again and none is left.
    QVERIFY2(window(title).isValid(), qPrintable(keys + QStringLiteral(" opened no ") + title));
    type(QStringLiteral("Escape"));
    QVERIFY2(QTest::qWaitFor([&] { return shownWindows(title) == 0 && focusedOne().isValid(); }, 30000),
             qPrintable(QStringLiteral("%1 shown after Escape: %2").arg(title).arg(shownWindows(title))));
    // Tab comes after whatever the choice left queued: it moves on in the options dialog.
    at = focusedOne();
    type(QStringLiteral("Tab"));
    QVERIFY2(QTest::qWaitFor([&] {
        const AtspiNode now = focusedOne();
        return now.isValid() && !(now == at);
    }, 30000), qPrintable(QStringLiteral("Tab did not move in the options dialog; %1 shown: %2").arg(title).arg(shownWindows(title))));
    QCOMPARE(shownWindows(title), 0);
    type(QStringLiteral("Escape"));
    QVERIFY(QTest::qWaitFor([&] { return !m_reader->states(options).contains(Atspi::StateShowing); }, 30000));
}

void tst_ReaderKeysAtspi::cleanup()
{
    FailureRecord::saveIfFailed();  // before the desktop is tidied
    m_desktop.closeWindowsBut(QStringLiteral("peer"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ReaderKeysAtspi)
#include "tst_ReaderKeysAtspi.moc"
