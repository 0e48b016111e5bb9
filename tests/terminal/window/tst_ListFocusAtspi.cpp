// The focus as a screen reader follows it over AT-SPI: as a window opens, and at each stop as
// Tab goes round its controls and comes back, one node alone of those shown has the focused
// state, and one focus event told it (as it opens, nothing else is told but the menu that
// opened it). Coming back to a list is heard as its current row (the page shown),
// the arrow keys move to the next page's row and Tab then goes round that page, every page.
// Tab enters radio buttons on the chosen one. Checked in Connection Options, Preferences, the
// macro manager, Send String and About (text areas, whose viewport Qt reports focused too,
// radio buttons, a link), typed with xdotool on the program's own X server; and the
// terminal's view as the window opens.
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestEvents.h"
#include "TestRegistry.h"

#include <QTest>

class tst_ListFocusAtspi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void theTerminalsViewIsOneFocus();
    void oneFocusAtEachStop_data();
    void oneFocusAtEachStop();

private:
    void type(const QString& keys);
    // The program's shown window whose name begins so; waited for.
    AtspiNode window(const QString& namePrefix, int timeoutMs = 60000);
    // The nodes of the window that are shown and report the focus.
    QList<AtspiNode> focused(const AtspiNode& window);
    QString describe(const QList<AtspiNode>& nodes);
    // The focused nodes once two looks in a row find the same (none after a long wait).
    QList<AtspiNode> settledFocus(const AtspiNode& window);
    // The next stop after the keys: the focus moved from `from` to one node alone, and a focus
    // event was heard for it. An invalid node, with `why` said, when not.
    AtspiNode moveFocus(const AtspiNode& window, const QString& keys, const AtspiNode& from, QString& why);

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    AtspiNode m_app;
};

namespace {

// More stops than any page has controls: a round that does not come back within them never does.
constexpr int kMostStops = 40;
// More pages than any list shows.
constexpr int kMostPages = 30;

}  // namespace

void tst_ListFocusAtspi::initTestCase()
{
    QVERIFY2(m_desktop.start(), m_desktop.error().constData());
    m_reader = &m_desktop.reader();
    // Before the program starts, which asks the registry what is listened for.
    QVERIFY2(m_reader->listen({QStringLiteral("object:state-changed"), QStringLiteral("focus:")}),
             qPrintable(m_reader->lastError()));
    // Two macros, for the macro manager's list.
    QVERIFY2(m_desktop.runProgram(QStringLiteral("AutoConnect = true\nTxMacro = ATZ\tReset\nTxMacro = AT&F\tFactory\n")),
             m_desktop.error().constData());
    m_app = m_desktop.application();
    QVERIFY2(m_app.isValid(), "the program never joined the accessibility bus");
    QVERIFY(window(QStringLiteral("peer")).isValid());
}

void tst_ListFocusAtspi::cleanupTestCase()
{
    m_desktop.stopProgram();
}

void tst_ListFocusAtspi::cleanup()
{
    FailureRecord::saveIfFailed();  // before the desktop is tidied
    m_desktop.closeWindowsBut(QStringLiteral("peer"));
}

void tst_ListFocusAtspi::type(const QString& keys)
{
    m_desktop.type(keys);
}

AtspiNode tst_ListFocusAtspi::window(const QString& namePrefix, int timeoutMs)
{
    return m_desktop.window(namePrefix, timeoutMs);
}

QList<AtspiNode> tst_ListFocusAtspi::focused(const AtspiNode& window)
{
    return m_desktop.focused(window);
}

QString tst_ListFocusAtspi::describe(const QList<AtspiNode>& nodes)
{
    QStringList said;
    for (const AtspiNode& n : nodes)
        said << QStringLiteral("\"%1\" (role %2)").arg(m_reader->name(n)).arg(m_reader->role(n));
    return said.join(QStringLiteral(", "));
}

QList<AtspiNode> tst_ListFocusAtspi::settledFocus(const AtspiNode& window)
{
    QList<AtspiNode> now;
    QString before;
    if (!QTest::qWaitFor([&] {
            now = focused(window);
            return !now.isEmpty() && std::exchange(before, describe(now)) == describe(now);
        }, 30000))
        return {};
    return now;
}

AtspiNode tst_ListFocusAtspi::moveFocus(const AtspiNode& window, const QString& keys, const AtspiNode& from, QString& why)
{
    m_reader->clearEvents();
    type(keys);
    // Moved, and the same in two looks in a row: a look that the move overtook may see the
    // old focus and the new.
    QList<AtspiNode> now;
    QString before;
    if (!QTest::qWaitFor([&] {
            now = focused(window);
            return !now.isEmpty() && std::exchange(before, describe(now)) == describe(now)
                   && !(now.size() == 1 && now.first() == from);
        }, 30000)) {
        why = keys + QStringLiteral(": the focus stayed on ") + describe(now);
        return {};
    }
    if (now.size() != 1) {
        why = keys + QStringLiteral(": the focus is on ") + describe(now);
        return {};
    }
    // The reader heard it go there.
    const auto heard = [&] {
        m_reader->name(m_app);  // the events sent before the answer have come
        drainEventLoop();
        return !m_reader->events(QStringLiteral("Focus"), now.first()).isEmpty();
    };
    const bool wasHeard = QTest::qWaitFor(heard, 10000);
    // All it told for the move has come with the answer heard after it: one focus event.
    const QList<AtspiReader::Event> all = m_reader->events(QStringLiteral("Focus"));
    if (!wasHeard || all.size() != 1) {
        QStringList told;
        for (const AtspiReader::Event& e : all)
            told << describe({e.node});
        why = keys + QStringLiteral(": focus on ") + describe(now) + QStringLiteral(", heard: ") +
              told.join(QStringLiteral(", "));
        return {};
    }
    return now.first();
}

void tst_ListFocusAtspi::theTerminalsViewIsOneFocus()
{
    // The plain view as the window opens: the text area, not its viewport too.
    const QList<AtspiNode> now = settledFocus(window(QStringLiteral("peer")));
    QVERIFY2(now.size() == 1, qPrintable(describe(now)));
    QCOMPARE(m_reader->name(now.first()), QStringLiteral("Received Text"));
}

void tst_ListFocusAtspi::oneFocusAtEachStop_data()
{
    QTest::addColumn<QString>("keys");   // that open the window, or
    QTest::addColumn<QString>("menu");   // the menu and item that do
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");  // its name's beginning
    QTest::addColumn<bool>("pages");     // it opens on a list of pages: each row shows another
    QTest::addColumn<QString>("close");  // the keys that close it
    const QString escape = QStringLiteral("Escape");
    QTest::newRow("Connection Options") << QStringLiteral("ctrl+i") << QString() << QString()
                                        << QStringLiteral("Connection Options") << true << escape;
    QTest::newRow("Preferences") << QStringLiteral("ctrl+comma") << QString() << QString() << QStringLiteral("Preferences")
                                 << true << escape;
    QTest::newRow("macro manager") << QString() << QStringLiteral("Macros") << QStringLiteral("Manage Macros...")
                                   << QStringLiteral("Transmit Macros") << false << escape;
    QTest::newRow("Send String") << QStringLiteral("ctrl+t") << QString() << QString() << QStringLiteral("Send String")
                                 << false << QStringLiteral("ctrl+w");
    QTest::newRow("About") << QString() << QStringLiteral("Help") << QStringLiteral("About Quillmar")
                           << QStringLiteral("About Quillmar") << false << escape;
}

void tst_ListFocusAtspi::oneFocusAtEachStop()
{
    QFETCH(QString, keys);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(bool, pages);
    QFETCH(QString, close);
    const AtspiNode terminal = window(QStringLiteral("peer"));
    // What the window before told in closing is in.
    QVERIFY(m_desktop.heardAll(m_app));
    m_reader->clearEvents();
    AtspiNode dialog;
    const auto opened = [&] { return (dialog = window(title, 1)).isValid(); };
    if (!keys.isEmpty()) {
        type(keys);
        (void)QTest::qWaitFor(opened, 60000);
    } else {
        // The menu bar, near the window's top.
        AtspiNode menuBar;
        QList<AtspiNode> level{terminal};
        for (int depth = 0; depth < 4 && !menuBar.isValid(); ++depth) {
            QList<AtspiNode> below;
            for (const AtspiNode& n : std::as_const(level))
                below += m_reader->children(n);
            for (const AtspiNode& n : std::as_const(below))
                if (m_reader->role(n) == Atspi::RoleMenuBar)
                    menuBar = n;
            level = below;
        }
        QVERIFY2(menuBar.isValid(), "the terminal window has no menu bar");
        (void)m_desktop.choose(menuBar, menu, item, opened);
    }
    QVERIFY2(dialog.isValid(), qPrintable(keys + menu + QStringLiteral(" opened no ") + title));

    // Where the focus is as it opens: in a window of pages, the list (its current row).
    const QList<AtspiNode> first = settledFocus(dialog);
    QVERIFY2(first.size() == 1, qPrintable(QStringLiteral("as it opens: ") + describe(first)));
    const uint firstRole = m_reader->role(first.first());
    // Told once, as it opened, and nothing else but the menu on the way.
    QVERIFY(m_desktop.heardAll(m_app));
    const QList<AtspiNode> nodes = m_reader->tree(dialog);
    QList<AtspiNode> told;
    for (const AtspiReader::Event& e : m_reader->events(QStringLiteral("Focus")))
        if (const uint role = m_reader->role(e.node);
            role != Atspi::RoleMenuItem && role != Atspi::RoleMenu && role != Atspi::RoleMenuBar)
            told << e.node;
    QVERIFY2(told == first, qPrintable(QStringLiteral("as it opens, heard: ") + describe(told)));
    int rounds = 1;
    if (pages) {
        // As many rounds as the list has rows.
        for (const AtspiNode& n : nodes)
            if ((m_reader->role(n) == Atspi::RoleList || m_reader->role(n) == Atspi::RoleTree)
                && m_reader->children(n).contains(first.first()))
                rounds = int(m_reader->children(n).size());
        QVERIFY2(rounds > 1 && rounds < kMostPages, qPrintable(QStringLiteral("%1 pages").arg(rounds)));
    }

    // Round the controls and back; in a window of pages, then the next page's.
    AtspiNode at = first.first();
    for (int round = 0; round < rounds; ++round) {
        const QString row = m_reader->name(at);
        QStringList stops{row};
        bool back = false;
        for (int stop = 0; stop < kMostStops && !back; ++stop) {
            QString why;
            at = moveFocus(dialog, QStringLiteral("Tab"), at, why);
            QVERIFY2(at.isValid(), qPrintable(QStringLiteral("after %1: %2").arg(stops.join(QStringLiteral(", ")), why)));
            back = m_reader->role(at) == firstRole && m_reader->name(at) == row;
            stops << m_reader->name(at);
            // Tab enters radio buttons on the chosen one.
            QVERIFY2(m_reader->role(at) != Atspi::RoleRadioButton || m_reader->states(at).contains(Atspi::StateChecked),
                     qPrintable(QStringLiteral("Tab stopped on a radio button not chosen: ") + stops.join(QStringLiteral(", "))));
        }
        qInfo("%s, round %d: %s", qPrintable(title), round + 1, qPrintable(stops.join(QStringLiteral(" > "))));
        QVERIFY2(back, qPrintable(QStringLiteral("Tab never came back: ") + stops.join(QStringLiteral(", "))));
        if (round + 1 < rounds) {
            // The next row: the arrow key moves the focus, and the page, there.
            QString why;
            at = moveFocus(dialog, QStringLiteral("Down"), at, why);
            QVERIFY2(at.isValid(), qPrintable(why));
            QCOMPARE(m_reader->role(at), firstRole);
            QVERIFY2(m_reader->name(at) != row, qPrintable(row));
        }
    }
    type(close);
    QVERIFY(QTest::qWaitFor([&] { return !m_reader->states(dialog).contains(Atspi::StateShowing); }, 30000));
    // The keys back with the terminal before the next window opens.
    QVERIFY(QTest::qWaitFor([&] { return !focused(terminal).isEmpty(); }, 30000));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ListFocusAtspi)
#include "tst_ListFocusAtspi.moc"
