// Context menus by keys, on the program's own X server under twm with a screen reader
// listening over AT-SPI: on the windows' widgets that have a context menu (the plain view,
// wrapped and not, the hex view, the chart, the help page), the Menu key and Shift+F10 each
// open it, and the menu tells its first item as it opens, before any other key. Escape gives
// the widget the keyboard back, and a view sends nothing of Shift+F10 to the peer. The menus
// of the dialogs' menu buttons (Port Information, the toolbar's Add...) tell their first item
// too when Space opens them.
#include "AtspiReader.h"
#include "OpenedWindows.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

// A widget reached by keys from the terminal's plain view (ScreenReaderDesktop::step);
// `view` rows are the terminal's views, which send typed keys to the peer.
struct Place {
    const char* name;
    QStringList steps;
    bool view = false;
};


QList<Place> places()
{
    return {
        {"plain view", {}, true},
        {"plain view, not wrapped", {"keys ctrl+shift+w"}, true},
        {"hex view", {"menu View/Hex"}, true},
        {"chart", {"menu View/Chart"}, true},
        {"help page", {"menu Help/Help...", "window Quillmar Help"}},
    };
}

}  // namespace

class tst_ContextMenuKeysAtspi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void contextMenuTellsItsFirstItem_data();
    void contextMenuTellsItsFirstItem();
    void menuButtonTellsItsFirstItem_data();
    void menuButtonTellsItsFirstItem();

private:
    // No item a key can choose comes before it in its menu.
    bool isFirstItem(const AtspiNode& item)
    {
        for (const AtspiNode& sibling : m_reader->children(m_reader->parent(item))) {
            if (sibling == item)
                return true;
            if (m_reader->states(sibling).contains(Atspi::StateEnabled) && !m_reader->name(sibling).isEmpty())
                return false;
        }
        return false;
    }
    AtspiNode focusedOne(const AtspiNode& window)
    {
        const QList<AtspiNode> now = m_desktop.focused(window);
        return now.size() == 1 ? now.first() : AtspiNode();
    }

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    AtspiNode m_terminal;
    AtspiNode m_current;  // the window the steps work in
};

void tst_ContextMenuKeysAtspi::initTestCase()
{
    const QString error = m_desktop.startForKeys({}, m_terminal);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_reader = &m_desktop.reader();
}

void tst_ContextMenuKeysAtspi::cleanupTestCase()
{
    m_desktop.stopProgram();
}

void tst_ContextMenuKeysAtspi::cleanup()
{
    m_desktop.closeWindowsBut(QStringLiteral("peer"));
}

void tst_ContextMenuKeysAtspi::contextMenuTellsItsFirstItem_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("view");
    QTest::addColumn<QString>("key");
    for (const char* key : {"Menu", "shift+F10"})
        for (const Place& p : places())
            QTest::addRow("%s, %s", p.name, key) << p.steps << p.view << QString::fromLatin1(key);
}

void tst_ContextMenuKeysAtspi::contextMenuTellsItsFirstItem()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, view);
    QFETCH(QString, key);
    m_current = m_terminal;
    for (const QString& s : std::as_const(steps))
        QVERIFY2(m_desktop.step(s, m_current), qPrintable(s));
    AtspiNode widget;
    QVERIFY(QTest::qWaitFor([&] { return (widget = focusedOne(m_current)).isValid(); }, 30000));
    const QString widgetName = m_reader->name(widget);
    (void)m_desktop.peer().take();

    int seen = m_reader->events(QStringLiteral("Focus")).size();
    m_desktop.type(key);
    const AtspiNode first = m_desktop.nextMenuItemTold(seen, 10000);
    QVERIFY2(first.isValid(), qPrintable(QStringLiteral("%1 on %2: no menu item told").arg(key, widgetName)));
    QVERIFY2(m_reader->states(first).contains(Atspi::StateFocused), qPrintable(m_reader->name(first)));
    qInfo("%s on %s: %s", qPrintable(key), qPrintable(widgetName), qPrintable(m_reader->name(first)));
    QVERIFY2(isFirstItem(first), qPrintable(m_reader->name(first)));
    m_desktop.type(QStringLiteral("Escape"));
    QVERIFY2(QTest::qWaitFor([&] { return focusedOne(m_current) == widget; }, 10000),
             qPrintable(widgetName + QStringLiteral(" did not get the keyboard back")));
    if (view) {
        // The keys go to the peer again, and nothing of the menu key went before them.
        m_desktop.type(QStringLiteral("x"));
        QVERIFY(m_desktop.peer().waitForBytes(1, 10000));
        QCOMPARE(m_desktop.peer().take(), QByteArray("x"));
        if (steps.contains(QStringLiteral("keys ctrl+shift+w")))
            m_desktop.type(QStringLiteral("ctrl+shift+w"));
        if (!steps.isEmpty() && steps.first().startsWith(QLatin1String("menu View/")))
            QVERIFY(m_desktop.chooseByKeys(QStringLiteral("alt+v"), {QStringLiteral("Plain Text")}));
    }
}

void tst_ContextMenuKeysAtspi::menuButtonTellsItsFirstItem_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("Port Information") << OpenedWindows::kOptions + QStringList{"page Serial Port", "tab Port Information"};
    QTest::newRow("toolbar's Add...") << OpenedWindows::kOptions + QStringList{"page Toolbar", "tab Add..."};
}

void tst_ContextMenuKeysAtspi::menuButtonTellsItsFirstItem()
{
    QFETCH(QStringList, steps);
    m_current = m_terminal;
    for (const QString& s : std::as_const(steps))
        QVERIFY2(m_desktop.step(s, m_current), qPrintable(s));
    const AtspiNode button = focusedOne(m_current);
    QVERIFY(button.isValid());
    int seen = m_reader->events(QStringLiteral("Focus")).size();
    m_desktop.type(QStringLiteral("space"));
    const AtspiNode first = m_desktop.nextMenuItemTold(seen, 10000);
    QVERIFY2(first.isValid(), qPrintable(m_reader->name(button) + QStringLiteral(": no menu item told")));
    qInfo("%s: %s", qPrintable(m_reader->name(button)), qPrintable(m_reader->name(first)));
    QVERIFY2(isFirstItem(first), qPrintable(m_reader->name(first)));
    m_desktop.type(QStringLiteral("Escape"));
    QVERIFY(QTest::qWaitFor([&] { return focusedOne(m_current) == button; }, 10000));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ContextMenuKeysAtspi)
#include "tst_ContextMenuKeysAtspi.moc"
