// The dialogs' lists as a screen reader follows the keyboard focus over AT-SPI: Tab goes round
// a dialog's controls and comes back to its list of pages, and at each stop one node alone of
// those shown has the focused state, the one a focus event was heard for. Coming back to the
// list is heard as its current row (the page shown), the arrow keys move to the next page's
// row and Tab then goes round that page. Checked in Connection Options, Preferences and the
// macro manager, typed with xdotool on the program's own X server.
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
    void oneFocusAtEachStop_data();
    void oneFocusAtEachStop();

private:
    void type(const QString& keys);
    // The program's shown window whose name begins so; waited for.
    AtspiNode window(const QString& namePrefix, int timeoutMs = 60000);
    // The nodes of the window that are shown and report the focus.
    QList<AtspiNode> focused(const AtspiNode& window);
    QString describe(const QList<AtspiNode>& nodes);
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
    if (!QTest::qWaitFor(heard, 10000)) {
        QStringList told;
        for (const AtspiReader::Event& e : m_reader->events(QStringLiteral("Focus")))
            told << describe({e.node});
        why = keys + QStringLiteral(": no focus event for ") + describe(now) + QStringLiteral("; heard: ") +
              told.join(QStringLiteral(", "));
        return {};
    }
    return now.first();
}

void tst_ListFocusAtspi::oneFocusAtEachStop_data()
{
    QTest::addColumn<QString>("keys");   // that open the window, or
    QTest::addColumn<QString>("menu");   // the menu and item that do
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");  // its name's beginning
    QTest::addColumn<bool>("pages");     // its list shows pages: the next row shows another
    QTest::newRow("Connection Options") << QStringLiteral("ctrl+i") << QString() << QString()
                                        << QStringLiteral("Connection Options") << true;
    QTest::newRow("Preferences") << QStringLiteral("ctrl+comma") << QString() << QString() << QStringLiteral("Preferences")
                                 << true;
    QTest::newRow("macro manager") << QString() << QStringLiteral("Macros") << QStringLiteral("Manage Macros...")
                                   << QStringLiteral("Transmit Macros") << false;
}

void tst_ListFocusAtspi::oneFocusAtEachStop()
{
    QFETCH(QString, keys);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(bool, pages);
    const AtspiNode terminal = window(QStringLiteral("peer"));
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

    // Where the focus is as it opens: the list (its current row).
    QList<AtspiNode> first;
    QString before;
    QVERIFY(QTest::qWaitFor([&] {
        first = focused(dialog);
        return !first.isEmpty() && std::exchange(before, describe(first)) == describe(first);
    }, 30000));
    QVERIFY2(first.size() == 1, qPrintable(QStringLiteral("as it opens: ") + describe(first)));
    const uint listRole = m_reader->role(first.first());
    const QString firstRow = m_reader->name(first.first());

    // Round the controls and back; in a dialog of pages, then the next page's.
    AtspiNode at = first.first();
    for (int round = 0; round < (pages ? 2 : 1); ++round) {
        QStringList stops{m_reader->name(at)};
        bool back = false;
        for (int stop = 0; stop < kMostStops && !back; ++stop) {
            QString why;
            at = moveFocus(dialog, QStringLiteral("Tab"), at, why);
            QVERIFY2(at.isValid(), qPrintable(QStringLiteral("after %1: %2").arg(stops.join(QStringLiteral(", ")), why)));
            back = m_reader->role(at) == listRole && m_reader->name(at) == stops.first();
            stops << m_reader->name(at);
        }
        qInfo("%s, round %d: %s", qPrintable(title), round + 1, qPrintable(stops.join(QStringLiteral(" > "))));
        QVERIFY2(back, qPrintable(QStringLiteral("Tab never came back to the list: ") + stops.join(QStringLiteral(", "))));
        if (pages && round == 0) {
            // The next row: the arrow key moves the focus, and the page, there.
            QString why;
            at = moveFocus(dialog, QStringLiteral("Down"), at, why);
            QVERIFY2(at.isValid(), qPrintable(why));
            QCOMPARE(m_reader->role(at), listRole);
            QVERIFY2(m_reader->name(at) != firstRow, qPrintable(firstRow));
        }
    }
    type(QStringLiteral("Escape"));
    QVERIFY(QTest::qWaitFor([&] { return !m_reader->states(dialog).contains(Atspi::StateShowing); }, 30000));
    // The keys back with the terminal before the next window opens.
    QVERIFY(QTest::qWaitFor([&] { return !focused(terminal).isEmpty(); }, 30000));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ListFocusAtspi)
#include "tst_ListFocusAtspi.moc"
