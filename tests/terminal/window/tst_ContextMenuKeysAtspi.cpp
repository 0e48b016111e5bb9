// Context menus by keys, on the program's own X server under twm with a screen reader
// listening over AT-SPI: on the windows' widgets that have a context menu (the plain view,
// wrapped and not, the hex view, the chart, the help page) and on every text field of every
// dialog (Tab goes round each dialog, each page of those with pages, and stops at each), the
// Menu key and Shift+F10 each open it, and the menu tells its first item as it opens, before
// any other key, also a menu with no item to choose (an empty field's with nothing to paste).
// Escape gives the widget the keyboard back, and a view sends nothing of Shift+F10 to the
// peer. The menus of the dialogs' menu buttons (Port Information, the toolbar's Add...) tell
// their first item too when Space, the Menu key or Shift+F10 opens them.
#include "FailureRecord.h"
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

// The windows with text fields (the dialogs' tables and their own fields), reached by keys
// from the terminal's plain view; the last step shows the window. `pages`: it opens on a list
// of pages, each of which Tab goes round.
struct FieldsWindow {
    const char* name;
    QStringList steps;
    bool pages = false;
};

// The port list offers its dialogs while the port is closed (Ctrl+K); the list is the stop
// before Port Information, on the terminal's TCP port, between Custom... and TCP Connection....
const QStringList kPortList = QStringList{"keys ctrl+k"} + OpenedWindows::kOptions
                              + QStringList{"page Serial Port", "tab Port Information", "keys shift+Tab"};

QList<FieldsWindow> fieldsWindows()
{
    return {
        {"Send String", {"menu Connection/Send String...", "window Send String"}},
        {"Find", {"menu Edit/Find/Find...", "window Find"}},
        {"Find in hex", {"menu View/Hex", "menu Edit/Find/Find...", "window Find"}},
        {"Help's Find", OpenedWindows::kHelp + QStringList{"menu Edit/Find/Find...", "window Find"}},
        {"Connection Options", OpenedWindows::kOptions, true},
        {"Preferences", OpenedWindows::kPrefs, true},
        {"Baudrate", OpenedWindows::kOptions + QStringList{"page Serial Port", "tab Port Information", "keys Tab", "keys End Return", "window Baudrate"}},
        {"Font Size", OpenedWindows::kOptions + QStringList{"page Fonts", "tab Monospace", "keys Tab", "keys End Return", "window Font Size"}},
        {"Keyword Format", OpenedWindows::kKeywordFormat},
        {"Chart Properties", OpenedWindows::kChart + QStringList{"context Chart Properties...", "window Chart Properties"}},
        {"Trace Properties", OpenedWindows::kChart + QStringList{"context Trace Properties...", "window Trace Properties"}},
        {"About", {"menu Help/About Quillmar", "window About Quillmar"}},
        {"TCP Configuration", kPortList + QStringList{"keys Down Return", "window TCP Configuration"}},
        {"Custom Serial Port", kPortList + QStringList{"keys Up Return", "window Custom Serial Port"}},
    };
}

// Text fields as AT-SPI tells them.
bool isTextField(uint role)
{
    return role == Atspi::RoleText || role == Atspi::RolePasswordText || role == Atspi::RoleEntry;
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
    void textFieldsTellTheirMenu_data();
    void textFieldsTellTheirMenu();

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
    // The widget's context menu by `key` tells its first item, and Escape gives the widget
    // the keyboard back; an error, or empty.
    QString contextMenuTold(const AtspiNode& widget, const QString& key);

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
    FailureRecord::saveIfFailed();  // before the desktop is tidied
    m_desktop.closeWindowsBut(QStringLiteral("peer"));
    // Connected again after a row that closed the port.
    if (!m_desktop.peer().isConnected()) {
        (void)QTest::qWaitFor([&] { return focusedOne(m_terminal).isValid(); }, 10000);
        m_desktop.type(QStringLiteral("ctrl+k"));
        QVERIFY(m_desktop.peer().waitForConnection(30000));
    }
}

QString tst_ContextMenuKeysAtspi::contextMenuTold(const AtspiNode& widget, const QString& key)
{
    const QString widgetName = m_reader->name(widget);
    int seen = m_reader->events(QStringLiteral("Focus")).size();
    m_desktop.type(key);
    const AtspiNode first = m_desktop.nextMenuItemTold(seen, 10000);
    if (!first.isValid())
        return QStringLiteral("%1 on %2: no menu item told").arg(key, widgetName);
    const QString item = m_reader->name(first);
    QString error;
    if (!m_reader->states(first).contains(Atspi::StateFocused))
        error = QStringLiteral("%1 on %2: %3 told, not focused").arg(key, widgetName, item);
    else if (!isFirstItem(first))
        error = QStringLiteral("%1 on %2: %3 told, not the first item").arg(key, widgetName, item);
    // The menu goes, and the widget has the keyboard again (Qt keeps it its focus widget
    // while the menu is open).
    m_desktop.type(QStringLiteral("Escape"));
    if (!QTest::qWaitFor([&] {
            return !m_reader->states(first).contains(Atspi::StateShowing) && m_reader->states(widget).contains(Atspi::StateFocused);
        }, 10000))
        error += QStringLiteral("; %1 did not get the keyboard back").arg(widgetName);
    qInfo("%s on %s: %s", qPrintable(key), qPrintable(widgetName), qPrintable(item));
    return error;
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
    (void)m_desktop.peer().take();
    const QString error = contextMenuTold(widget, key);
    QVERIFY2(error.isEmpty(), qPrintable(error));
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
    QTest::addColumn<QString>("key");
    const QList<std::pair<const char*, QStringList>> buttons{
        {"Port Information", OpenedWindows::kOptions + QStringList{"page Serial Port", "tab Port Information"}},
        {"toolbar's Add...", OpenedWindows::kOptions + QStringList{"page Toolbar", "tab Add..."}}};
    for (const char* key : {"space", "Menu", "shift+F10"})
        for (const auto& [name, steps] : buttons)
            QTest::addRow("%s, %s", name, key) << steps << QString::fromLatin1(key);
}

void tst_ContextMenuKeysAtspi::menuButtonTellsItsFirstItem()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, key);
    m_current = m_terminal;
    for (const QString& s : std::as_const(steps))
        QVERIFY2(m_desktop.step(s, m_current), qPrintable(s));
    const AtspiNode button = focusedOne(m_current);
    QVERIFY(button.isValid());
    int seen = m_reader->events(QStringLiteral("Focus")).size();
    m_desktop.type(key);
    const AtspiNode first = m_desktop.nextMenuItemTold(seen, 10000);
    QVERIFY2(first.isValid(), qPrintable(QStringLiteral("%1 on %2: no menu item told").arg(key, m_reader->name(button))));
    qInfo("%s: %s", qPrintable(m_reader->name(button)), qPrintable(m_reader->name(first)));
    QVERIFY2(isFirstItem(first), qPrintable(m_reader->name(first)));
    m_desktop.type(QStringLiteral("Escape"));
    QVERIFY(QTest::qWaitFor([&] { return focusedOne(m_current) == button; }, 10000));
}

void tst_ContextMenuKeysAtspi::textFieldsTellTheirMenu_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("pages");
    for (const FieldsWindow& w : fieldsWindows())
        QTest::newRow(w.name) << w.steps << w.pages;
}

void tst_ContextMenuKeysAtspi::textFieldsTellTheirMenu()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, pages);
    m_current = m_terminal;
    for (const QString& s : std::as_const(steps))
        QVERIFY2(m_desktop.step(s, m_current), qPrintable(s));
    AtspiNode at;
    QVERIFY(QTest::qWaitFor([&] { return (at = focusedOne(m_current)).isValid(); }, 30000));
    // In a window of pages, as many rounds as the page list has rows, from its first.
    int rounds = 1;
    if (pages) {
        m_desktop.type(QStringLiteral("Home"));
        const AtspiNode list = m_reader->parent(at);
        rounds = int(m_reader->children(list).size());
        QVERIFY2(rounds > 1, qPrintable(m_reader->name(at)));
        QVERIFY(QTest::qWaitFor([&] { return (at = focusedOne(m_current)).isValid() && m_reader->indexInParent(at) == 0; }, 10000));
    }
    QStringList fields;
    QStringList errors;
    // The next stop, as the reader is told it: a node told as focused after the key that the
    // window still reports focused. A focus event still on its way as the key was typed (the
    // window's first focus, a stop the focus passed through) tells an older stop.
    const auto moveOn = [&](const QString& key) {
        const AtspiNode before = at;
        const qsizetype seen = m_reader->events(QStringLiteral("Focus")).size();
        m_desktop.type(key);
        return QTest::qWaitFor([&] {
            const AtspiNode now = focusedOne(m_current);
            if (!now.isValid() || now == before)
                return false;
            const QList<AtspiReader::Event> told = m_reader->events(QStringLiteral("Focus"));
            for (qsizetype i = seen; i < told.size(); ++i)
                if (told[i].node == now) {
                    at = now;
                    return true;
                }
            return false;
        }, 10000);
    };
    for (int round = 0; round < rounds; ++round) {
        const AtspiNode start = at;
        QStringList stops;
        do {
            stops << m_reader->name(at);
            if (isTextField(m_reader->role(at))) {
                fields << m_reader->name(at);
                for (const char* key : {"Menu", "shift+F10"})
                    if (const QString error = contextMenuTold(at, QString::fromLatin1(key)); !error.isEmpty())
                        errors << error;
            }
            QVERIFY2(stops.size() < 80 && moveOn(QStringLiteral("Tab")),
                     qPrintable(QStringLiteral("Tab did not go round: ") + stops.join(QStringLiteral(" > "))));
        } while (!(at == start));
        if (round + 1 < rounds)
            QVERIFY2(moveOn(QStringLiteral("Down")), qPrintable(m_reader->name(at)));
    }
    qInfo("%s", qPrintable(fields.join(QStringLiteral(", "))));
    QVERIFY2(!fields.isEmpty(), "no text field");
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QStringLiteral("\n"))));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ContextMenuKeysAtspi)
#include "tst_ContextMenuKeysAtspi.moc"
