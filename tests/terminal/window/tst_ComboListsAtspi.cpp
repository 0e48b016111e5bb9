// Combo boxes as a screen reader reads them over AT-SPI, on the program's own X server with
// twm, typed with xdotool: in Connection Options and Preferences every combo box, on every
// page, has its list as its child (the list's parent is the combo box, its child count the
// children it gives), the same node from the first time it is read, the list holds rows, and
// the row selected is the one the combo box is named by. In Connection Options, on the first combo box Tab reaches, the arrow key moves the
// choice to the next row: the combo box is named by it, the name change is told and the row
// is selected; Alt+Down opens the list on that row, focused and told once, and Escape closes
// it. (tests/dialogs/tst_ComboLists checks every combo box of every window in process.)
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestEvents.h"
#include "TestRegistry.h"

#include <QTest>

class tst_ComboListsAtspi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void comboBoxesHaveTheirRows_data();
    void comboBoxesHaveTheirRows();

private:
    // The combo box's list and rows; `why` says what is wrong (empty: nothing).
    QList<AtspiNode> rowsOf(const AtspiNode& combo, QString& why);
    // The one focused node of the window, once it differs from `from`; invalid when never.
    AtspiNode focusMovesFrom(const AtspiNode& window, const AtspiNode& from);
    QString describe(const AtspiNode& node) { return QStringLiteral("\"%1\" (role %2)").arg(m_reader->name(node)).arg(m_reader->role(node)); }

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    AtspiNode m_app;
};

void tst_ComboListsAtspi::initTestCase()
{
    QVERIFY2(m_desktop.start(), m_desktop.error().constData());
    QVERIFY2(m_desktop.x().startWindowManager(), m_desktop.x().error().constData());
    m_reader = &m_desktop.reader();
    // Before the program starts, which asks the registry what is listened for; as a screen
    // reader listens for values (Qt tells a combo box's new choice only then).
    QVERIFY2(m_reader->listen({QStringLiteral("object:state-changed"), QStringLiteral("focus:"),
                               QStringLiteral("object:property-change:accessible-name"),
                               QStringLiteral("object:property-change:accessible-value")}),
             qPrintable(m_reader->lastError()));
    QVERIFY2(m_desktop.runProgram(QStringLiteral("AutoConnect = true\n")), m_desktop.error().constData());
    m_app = m_desktop.application();
    QVERIFY2(m_app.isValid(), "the program never joined the accessibility bus");
    QVERIFY(m_desktop.window(QStringLiteral("peer")).isValid());
    // The terminal has the keyboard, as after a click on its title.
    quint32 id = 0;
    QVERIFY(QTest::qWaitFor([&] { return (id = m_desktop.x().windowNamed(QStringLiteral("peer.QuillmarSettings"))) != 0; },
                            30000));
    m_desktop.x().run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)});
}

void tst_ComboListsAtspi::cleanupTestCase()
{
    m_desktop.stopProgram();
}

void tst_ComboListsAtspi::cleanup()
{
    FailureRecord::saveIfFailed();  // before the desktop is tidied
    m_desktop.closeWindowsBut(QStringLiteral("peer"));
}

QList<AtspiNode> tst_ComboListsAtspi::rowsOf(const AtspiNode& combo, QString& why)
{
    const QList<AtspiNode> children = m_reader->children(combo);
    const AtspiNode list = children.value(0);
    if (!list.isValid() || m_reader->role(list) != Atspi::RoleList) {
        why = QStringLiteral("has no list (%1 children)").arg(children.size());
        return {};
    }
    if (m_reader->childCount(combo) != children.size() || !(m_reader->parent(list) == combo)) {
        why = QStringLiteral("its list's parent or its child count is wrong");
        return {};
    }
    const QList<AtspiNode> rows = m_reader->children(list);
    if (rows.isEmpty() || m_reader->childCount(list) != rows.size()) {
        why = QStringLiteral("its list has %1 rows, %2 counted").arg(rows.size()).arg(m_reader->childCount(list));
        return {};
    }
    QStringList selected;
    for (const AtspiNode& row : rows) {
        if (m_reader->role(row) != Atspi::RoleListItem) {
            why = QStringLiteral("a row of role %1").arg(m_reader->role(row));
            return {};
        }
        if (m_reader->states(row).contains(Atspi::StateSelected))
            selected << m_reader->name(row);
    }
    if (selected != QStringList{m_reader->name(combo)})
        why = QStringLiteral("rows selected: [%1]").arg(selected.join(u'|'));
    return rows;
}

AtspiNode tst_ComboListsAtspi::focusMovesFrom(const AtspiNode& window, const AtspiNode& from)
{
    // The same in two looks in a row: a look the move overtook may see the old focus and the new.
    QList<AtspiNode> now;
    QList<AtspiNode> before;
    const bool moved = QTest::qWaitFor([&] {
        now = m_desktop.focused(window);
        return now.size() == 1 && !(now.first() == from) && std::exchange(before, now) == now;
    }, 30000);
    return moved ? now.first() : AtspiNode();
}

void tst_ComboListsAtspi::comboBoxesHaveTheirRows_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("byKeys");  // a combo box on the page it opens on, chosen by keys
    QTest::newRow("Connection Options") << QStringLiteral("ctrl+i") << QStringLiteral("Connection Options") << true;
    QTest::newRow("Preferences") << QStringLiteral("ctrl+comma") << QStringLiteral("Preferences") << false;
}

void tst_ComboListsAtspi::comboBoxesHaveTheirRows()
{
    QFETCH(QString, keys);
    QFETCH(QString, title);
    QFETCH(bool, byKeys);
    m_desktop.type(keys);
    const AtspiNode dialog = m_desktop.window(title);
    QVERIFY2(dialog.isValid(), qPrintable(keys + QStringLiteral(" opened no ") + title));

    // Every combo box, on every page, with the list the walk was given first (the walk is
    // depth first: a node's first child comes right after it).
    QList<AtspiNode> combos;
    QList<AtspiNode> firstLists;
    const QList<AtspiNode> nodes = m_reader->tree(dialog);
    for (int i = 0; i < nodes.size(); ++i)
        if (m_reader->role(nodes[i]) == Atspi::RoleComboBox) {
            combos << nodes[i];
            firstLists << nodes.value(i + 1);
        }
    QVERIFY(!combos.isEmpty());
    QStringList problems;
    for (int i = 0; i < combos.size(); ++i) {
        QString why;
        (void)rowsOf(combos[i], why);
        // A reader keeps the node it was given.
        if (why.isEmpty() && !(m_reader->children(combos[i]).value(0) == firstLists[i]))
            why = QStringLiteral("its list is another node than the one first given");
        if (!why.isEmpty())
            problems << describe(combos[i]) + QStringLiteral(": ") + why;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(combos.size()) + QStringLiteral(" combo boxes: ") + problems.join(QStringLiteral("; "))));

    if (!byKeys)
        return;

    // Tab to the first combo box of the page.
    AtspiNode at = focusMovesFrom(dialog, {});
    QVERIFY(at.isValid());
    QStringList stops{describe(at)};
    for (int stop = 0; stop < 40 && m_reader->role(at) != Atspi::RoleComboBox; ++stop) {
        m_desktop.type(QStringLiteral("Tab"));
        at = focusMovesFrom(dialog, at);
        QVERIFY2(at.isValid(), qPrintable(stops.join(QStringLiteral(" > "))));
        stops << describe(at);
    }
    QVERIFY2(m_reader->role(at) == Atspi::RoleComboBox, qPrintable(stops.join(QStringLiteral(" > "))));
    const AtspiNode combo = at;
    QString why;
    const QList<AtspiNode> rows = rowsOf(combo, why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY2(rows.size() > 1, qPrintable(describe(combo)));
    int current = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (m_reader->states(rows[i]).contains(Atspi::StateSelected))
            current = i;

    // The arrow key chooses the next row.
    const bool down = current + 1 < rows.size();
    const int next = down ? current + 1 : current - 1;
    const QString chosen = m_reader->name(rows[next]);
    m_reader->clearEvents();
    m_desktop.type(down ? QStringLiteral("Down") : QStringLiteral("Up"));
    QVERIFY2(QTest::qWaitFor([&] { return m_reader->name(combo) == chosen; }, 30000),
             qPrintable(QStringLiteral("%1 after the arrow key, %2 chosen").arg(describe(combo), chosen)));
    QVERIFY(m_desktop.heardAll(m_app));
    QVERIFY2(!m_reader->events(QStringLiteral("PropertyChange"), combo).isEmpty(), "the name change was not told");
    (void)rowsOf(combo, why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(m_reader->states(rows[next]).contains(Atspi::StateSelected));

    // Opened: the chosen row has the focus, told once; Escape closes the list on it.
    const AtspiNode list = m_reader->children(combo).value(0);
    m_reader->clearEvents();
    m_desktop.type(QStringLiteral("alt+Down"));
    const AtspiNode opened = focusMovesFrom(dialog, combo);
    QVERIFY2(opened == rows[next], qPrintable(QStringLiteral("open, the focus is on ") + describe(opened)));
    QVERIFY(m_reader->states(list).contains(Atspi::StateShowing));
    QVERIFY(m_desktop.heardAll(m_app));
    const QList<AtspiReader::Event> told = m_reader->events(QStringLiteral("Focus"));
    QStringList heard;
    for (const AtspiReader::Event& e : told)
        heard << describe(e.node);
    QVERIFY2(told.size() == 1 && told.first().node == opened, qPrintable(QStringLiteral("heard: ") + heard.join(QStringLiteral(", "))));
    QVERIFY(m_reader->states(opened).contains(Atspi::StateSelected));
    QCOMPARE(m_reader->children(list), rows);
    m_desktop.type(QStringLiteral("Escape"));
    QCOMPARE(focusMovesFrom(dialog, opened), combo);
    QVERIFY(!m_reader->states(list).contains(Atspi::StateShowing));
    QCOMPARE(m_reader->name(combo), chosen);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ComboListsAtspi)
#include "tst_ComboListsAtspi.moc"
