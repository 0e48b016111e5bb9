// Every window the program opens from a key takes the keyboard, on the program's own X server
// under twm (whose focus follows the pointer; the pointer is off the windows) with a screen
// reader listening over AT-SPI: each menu item of the terminal's and the help window's bars,
// each item of the views' context menus and each button of the dialogs that opens a window,
// reached and pressed by keys alone (Return on a menu item, Space on a button, Return on a
// list's action row). Within a short wait one node of the new window is focused, and Tab
// moves on inside it while no other window has a focused node. The bar's items that open a
// window (their caption ends in "...") each have a row.
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestEvents.h"
#include "TestRegistry.h"
#include "prefs/PreferencesNew.h"

#include <QTest>

namespace {

// How a row reaches its window, step by step (ScreenReaderDesktop::step); the last step opens
// the window the row checks.
struct Opener {
    const char* name;
    QStringList steps;
    const char* closer = "Escape";  // keys that close the window opened
};

const QStringList kOptions{"menu Connection/Options...", "window Connection Options"};
const QStringList kPrefs{"menu File/Preferences...", "window Preferences"};
const QStringList kHelp{"menu Help/Help...", "window Quillmar Help"};
const QStringList kChart{"menu View/Chart"};
const QStringList kKeywordFormat = kOptions + QStringList{"page Terminal", "tab Add...", "keys space", "window Keyword Format"};

QList<Opener> openers()
{
    return {
        // The terminal's bar.
        {"File > New", {"menu File/New"}, "ctrl+w"},
        {"File > Open...", {"menu File/Open..."}},
        {"File > Save As...", {"menu File/Save As..."}},
        {"File > Print...", {"menu File/Print..."}},
        {"File > Page Setup...", {"menu File/Page Setup..."}},
        {"File > Preferences...", {"menu File/Preferences..."}},
        {"Session > Open Session...", {"menu Session/Open Session..."}},
        {"Session > Save Session As...", {"menu Session/Save Session As..."}},
        {"Edit > Find > Find...", {"menu Edit/Find/Find..."}},
        {"Connection > Options...", {"menu Connection/Options..."}},
        {"Connection > Send String...", {"menu Connection/Send String..."}},
        {"Connection > Send File(s)...", {"menu Connection/Send File(s)..."}},
        {"Connection > Receive File(s)...", {"menu Connection/Receive File(s)..."}},
        {"Connection > File Capture > Start...", {"menu Connection/File Capture/Start..."}},
        {"Connection > File Capture > Append...", {"menu Connection/File Capture/Append..."}},
        {"Macros > Manage Macros...", {"menu Macros/Manage Macros..."}},
        {"Help > Help...", {"menu Help/Help..."}},
        {"Help > Check for Update...", {"menu Help/Check for Update..."}},
        {"Help > About Quillmar...", {"menu Help/About Quillmar"}},
        // The views' context menus.
        {"plain view: Save Selection...", {"keys ctrl+a", "context Save Selection..."}},
        {"plain view: Save Receive Buffer Contents...", {"context Save Receive Buffer Contents..."}},
        {"plain view: Font Settings...", {"context Font Settings..."}},
        {"hex view: Save Receive Buffer Contents (Hex)...", {"menu View/Hex", "context Save Receive Buffer Contents (Hex)..."}},
        {"hex view: Font Settings...", {"menu View/Hex", "context Font Settings..."}},
        {"chart: Chart Properties...", kChart + QStringList{"context Chart Properties..."}},
        {"chart: Trace Properties...", kChart + QStringList{"context Trace Properties..."}},
        {"chart: Save Chart Data...", kChart + QStringList{"context Save Chart Data..."}},
        {"chart: Save Data with Time Stamps...", kChart + QStringList{"context Save Data with Time Stamps..."}},
        {"chart: Help...", kChart + QStringList{"context Help..."}},
        // The dialogs' buttons and action rows.
        {"Send File(s): Select File(s)...", {"menu Connection/Send File(s)...", "window File Transfer", "keys Return"}},
        {"Receive File(s): Select Destination...", {"menu Connection/Receive File(s)...", "window File Transfer", "keys Return"}},
        {"Options: Help...", kOptions + QStringList{"tab Help...", "keys space"}},
        {"Options: Baudrate Custom...", kOptions + QStringList{"page Serial Port", "tab Baud", "keys End Return"}},
        {"Options: keyword Add...", kKeywordFormat},
        {"Options: Manage Macros...", kOptions + QStringList{"page Macros", "tab Manage Macros...", "keys space"}},
        {"Options: capture folder", kOptions + QStringList{"page File Capture", "tab Capture File Location", "keys space"}},
        {"Options: text colour", kOptions + QStringList{"page Fonts", "tab Text Color", "keys space"}},
        {"Options: background colour", kOptions + QStringList{"page Fonts", "tab Background Color", "keys space"}},
        {"Options: local echo colour", kOptions + QStringList{"page Fonts", "tab Local Echo Color", "keys space"}},
        {"Options: text size Other...", kOptions + QStringList{"page Fonts", "tab Size", "keys End Return"}},
        {"Keyword Format: colour", kKeywordFormat + QStringList{"tab Color", "keys space"}},
        {"Preferences: Help...", kPrefs + QStringList{"tab Help...", "keys space"}},
        {"Preferences: Check now", kPrefs + QStringList{"page Updates", "tab Check now", "keys space"}},
        {"Transmit Macros: Help...", {"menu Macros/Manage Macros...", "window Transmit Macros", "tab Help...", "keys space"}},
        {"Chart Properties: Help...", kChart + QStringList{"context Chart Properties...", "window Chart Properties", "tab Help...", "keys space"}},
        {"Trace Properties: Help...", kChart + QStringList{"context Trace Properties...", "window Trace Properties", "tab Help...", "keys space"}},
        {"Trace Properties: colour", kChart + QStringList{"context Trace Properties...", "window Trace Properties", "tab Color", "keys space"}},
        // The help window's bar.
        {"Help window: File > Print...", kHelp + QStringList{"menu File/Print..."}},
        {"Help window: Edit > Find > Find...", kHelp + QStringList{"menu Edit/Find/Find..."}},
        {"Help window: Help > Check for Update...", kHelp + QStringList{"menu Help/Check for Update..."}},
        {"Help window: Help > About Quillmar...", kHelp + QStringList{"menu Help/About Quillmar"}},
    };
}

// Items that open no window of the program: the browser opens their page.
const QStringList kOpenNoWindow{QStringLiteral("Donate..."), QStringLiteral("Visit Website...")};

}  // namespace

class tst_OpenedWindowsTakeKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyBarItemThatOpensAWindowHasARow();
    void openedWindowTakesTheKeyboard_data();
    void openedWindowTakesTheKeyboard();

private:
    // The window shown since `before`; waited for.
    AtspiNode newWindow(const QList<AtspiNode>& before);

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    AtspiNode m_terminal;
    AtspiNode m_current;  // the window the steps work in
    bool m_viewChanged = false;  // a step showed another view than the plain one
};

void tst_OpenedWindowsTakeKeys::initTestCase()
{
    // Help in the program's own window; an update check that fails at once.
    PreferencesNew prefs(QStringLiteral("Quillmar"));
    prefs.Put(QStringLiteral("Pref_AllowNotifications"), false);
    prefs.Put(QStringLiteral("Pref_HelpUseBrowser"), false);
    prefs.Put(QStringLiteral("Pref_UpdateCheck"), false);
    prefs.Put(QStringLiteral("Pref_UpdateServer"), QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort()));
    QVERIFY(prefs.WriteFile());
    QVERIFY2(m_desktop.start(), m_desktop.error().constData());
    QVERIFY2(m_desktop.x().startWindowManager(), m_desktop.x().error().constData());
    m_reader = &m_desktop.reader();
    QVERIFY2(m_reader->listen({QStringLiteral("object:state-changed"), QStringLiteral("focus:")}),
             qPrintable(m_reader->lastError()));
    QVERIFY2(m_desktop.runProgram(QStringLiteral("AutoConnect = true\n")), m_desktop.error().constData());
    QVERIFY2(m_desktop.application().isValid(), "the program never joined the accessibility bus");
    m_terminal = m_desktop.window(QStringLiteral("peer"));
    QVERIFY(m_terminal.isValid());
    quint32 id = 0;
    QVERIFY(QTest::qWaitFor([&] { return (id = m_desktop.x().windowNamed(QStringLiteral("peer.QuillmarSettings"))) != 0; },
                            30000));
    m_desktop.x().run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)});
    // Lines of numbers: text to save, a chart with a trace.
    m_desktop.peer().send("1,2\r\n2,4\r\n3,6\r\n4,8\r\n");
    QVERIFY(QTest::qWaitFor([&] { return m_desktop.focused(m_terminal).size() == 1; }, 30000));
}

void tst_OpenedWindowsTakeKeys::cleanupTestCase()
{
    m_desktop.stopProgram();
}

void tst_OpenedWindowsTakeKeys::cleanup()
{
    m_desktop.closeWindowsBut(QStringLiteral("peer"));
    // The plain view again, with the keyboard.
    if (m_viewChanged)
        (void)m_desktop.chooseByKeys(QStringLiteral("alt+v"), {QStringLiteral("Plain Text")});
    m_viewChanged = false;
    (void)QTest::qWaitFor([&] { return m_desktop.focused(m_terminal).size() == 1; }, 10000);
}

void tst_OpenedWindowsTakeKeys::everyBarItemThatOpensAWindowHasARow()
{
    QStringList rows;
    for (const Opener& o : openers())
        for (const QString& s : o.steps)
            if (s.startsWith(QLatin1String("menu ")))
                rows << s.mid(s.lastIndexOf(u'/') + 1);
    const AtspiNode bar = m_desktop.find(m_desktop.application(), [&](const AtspiNode& n, uint role) {
        return role == Atspi::RoleMenuBar && n.service == m_terminal.service;
    });
    QVERIFY2(bar.isValid(), "the terminal has no menu bar");
    QStringList missing;
    QList<AtspiNode> toVisit = m_reader->children(bar);
    int items = 0;
    while (!toVisit.isEmpty()) {
        const AtspiNode node = toVisit.takeFirst();
        const QString name = m_reader->name(node);
        toVisit += m_reader->children(node);
        if (m_reader->role(node) == Atspi::RoleMenu)
            continue;
        ++items;
        // "About Quillmar" is told without its dots.
        const bool opens = name.endsWith(QLatin1String("...")) || name.startsWith(QLatin1String("About "));
        if (opens && !kOpenNoWindow.contains(name)
            && std::none_of(rows.cbegin(), rows.cend(), [&](const QString& r) { return name.startsWith(r); }))
            missing << name;
    }
    QVERIFY2(items > 40, qPrintable(QString::number(items)));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no row opens: ") + missing.join(QStringLiteral(", "))));
}

void tst_OpenedWindowsTakeKeys::openedWindowTakesTheKeyboard_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("closer");
    for (const Opener& o : openers())
        QTest::newRow(o.name) << o.steps << QString::fromLatin1(o.closer);
}

AtspiNode tst_OpenedWindowsTakeKeys::newWindow(const QList<AtspiNode>& before)
{
    AtspiNode found;
    (void)QTest::qWaitFor([&] {
        for (const AtspiNode& w : m_desktop.shownWindows())
            if (!before.contains(w))
                found = w;
        return found.isValid();
    }, 30000);
    return found;
}

void tst_OpenedWindowsTakeKeys::openedWindowTakesTheKeyboard()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, closer);
    m_current = m_terminal;
    m_viewChanged = steps.first().startsWith(QLatin1String("menu View/"));
    const QString last = steps.takeLast();
    for (const QString& s : std::as_const(steps))
        QVERIFY2(m_desktop.step(s, m_current), qPrintable(s));
    const QList<AtspiNode> before = m_desktop.shownWindows();
    QVERIFY2(m_desktop.step(last, m_current), qPrintable(last));
    const AtspiNode opened = newWindow(before);
    QVERIFY2(opened.isValid(), "no window opened");
    const QString title = m_reader->name(opened);
    // Every other window, and whether one of them has a focused node.
    const auto focusElsewhere = [&] {
        for (const AtspiNode& w : m_desktop.shownWindows())
            if (!(w == opened) && !m_desktop.focused(w).isEmpty())
                return m_reader->name(w);
        return QString();
    };
    const auto focusedOne = [&] {
        const QList<AtspiNode> now = m_desktop.focused(opened);
        return now.size() == 1 ? now.first() : AtspiNode();
    };
    AtspiNode at;
    QVERIFY2(QTest::qWaitFor([&] { return (at = focusedOne()).isValid(); }, 10000),
             qPrintable(QStringLiteral("%1: %2 nodes focused; focus in %3").arg(title).arg(m_desktop.focused(opened).size()).arg(focusElsewhere())));
    QVERIFY2(focusElsewhere().isEmpty(), qPrintable(title + QStringLiteral(": focus also in ") + focusElsewhere()));
    // Tab moves on inside it (a window of one stop keeps it).
    const QString first = m_reader->name(at);
    m_desktop.type(QStringLiteral("Tab"));
    QVERIFY2(QTest::qWaitFor([&] { return focusedOne().isValid() && focusElsewhere().isEmpty() && !(focusedOne() == at); }, 10000)
                 || (focusedOne() == at && focusElsewhere().isEmpty()),
             qPrintable(QStringLiteral("%1: Tab from %2 left the window; focus in %3").arg(title, first, focusElsewhere())));
    qInfo("%s: %s, then %s", qPrintable(title), qPrintable(first), qPrintable(m_reader->name(focusedOne())));
    m_desktop.type(closer);
    QVERIFY(QTest::qWaitFor([&] { return !m_desktop.shownWindows().contains(opened); }, 30000));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_OpenedWindowsTakeKeys)
#include "tst_OpenedWindowsTakeKeys.moc"
