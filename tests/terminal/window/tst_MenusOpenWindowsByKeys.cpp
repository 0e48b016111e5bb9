// Every window the program opens from a menu item chosen by keys takes the keyboard: each
// item of the terminal's bar and of the views' context menus (the Menu key) that opens a
// window of the program, under twm with a screen reader listening (OpenedWindows.h). The
// bar's items that open a window (their caption ends in "...") each have a row.
#include "FailureRecord.h"
#include "OpenedWindows.h"
#include "TempPrefs.h"
#include "TestRegistry.h"

namespace {

// Items that open no window of the program: the browser opens their page.
const QStringList kOpenNoWindow{QStringLiteral("Donate..."), QStringLiteral("Visit Website...")};

QList<OpenedWindows::Opener> openers()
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
        {"chart: Chart Properties...", OpenedWindows::kChart + QStringList{"context Chart Properties..."}},
        {"chart: Trace Properties...", OpenedWindows::kChart + QStringList{"context Trace Properties..."}},
        {"chart: Save Chart Data...", OpenedWindows::kChart + QStringList{"context Save Chart Data..."}},
        {"chart: Save Data with Time Stamps...", OpenedWindows::kChart + QStringList{"context Save Data with Time Stamps..."}},
        {"chart: Help...", OpenedWindows::kChart + QStringList{"context Help..."}},
    };
}

}  // namespace

class tst_MenusOpenWindowsByKeys : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase()
    {
        const QString error = m_desktop.startForKeys({}, m_terminal);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_desktop.stopProgram(); }
    void everyBarItemThatOpensAWindowHasARow();
    void openedWindowTakesTheKeyboard_data() { OpenedWindows::addRows(openers()); }
    void openedWindowTakesTheKeyboard()
    {
        const QString error = OpenedWindows::checkRow(m_desktop, m_terminal);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void terminalKeptOnTopTakesNoKeyboard();

private:
    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiNode m_terminal;
};

void tst_MenusOpenWindowsByKeys::everyBarItemThatOpensAWindowHasARow()
{
    AtspiReader& reader = m_desktop.reader();
    QStringList rows;
    for (const OpenedWindows::Opener& o : openers())
        for (const QString& s : o.steps)
            if (s.startsWith(QLatin1String("menu ")))
                rows << s.mid(s.lastIndexOf(u'/') + 1);
    const AtspiNode bar = m_desktop.find(m_desktop.application(), [&](const AtspiNode& n, uint role) {
        return role == Atspi::RoleMenuBar && n.service == m_terminal.service;
    });
    QVERIFY2(bar.isValid(), "the terminal has no menu bar");
    QStringList missing;
    QList<AtspiNode> toVisit = reader.children(bar);
    int items = 0;
    while (!toVisit.isEmpty()) {
        const AtspiNode node = toVisit.takeFirst();
        const QString name = reader.name(node);
        toVisit += reader.children(node);
        if (reader.role(node) == Atspi::RoleMenu)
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

// A message shown by a key in one terminal while another is kept on top: the message takes
// the keyboard and gives it back to the terminal the key was typed in. The terminal kept on
// top is shown again twice meanwhile (let go of the top and back), and takes nothing.
void tst_MenusOpenWindowsByKeys::terminalKeptOnTopTakesNoKeyboard()
{
    AtspiNode current = m_terminal;
    for (const QString& s : OpenedWindows::kOptions + QStringList{"page Miscellaneous", "tab Always keep window on top", "keys space Return"})
        QVERIFY2(m_desktop.step(s, current), qPrintable(s));
    QVERIFY(QTest::qWaitFor([&] { return m_desktop.focused(m_terminal).size() == 1; }, 30000));
    const AtspiNode view = m_desktop.focused(m_terminal).first();
    const QList<AtspiNode> before = m_desktop.shownWindows();
    m_desktop.type(QStringLiteral("ctrl+n"));
    AtspiNode other;
    QVERIFY(QTest::qWaitFor([&] {
        for (const AtspiNode& w : m_desktop.shownWindows())
            if (!before.contains(w) && m_desktop.focused(w).size() == 1)
                other = w;
        return other.isValid();
    }, 30000));
    const auto onlyOtherFocused = [&] { return m_desktop.focused(other).size() == 1 && m_desktop.focused(m_terminal).isEmpty(); };
    QVERIFY(QTest::qWaitFor(onlyOtherFocused, 30000));
    // Save Session: the new terminal was never saved, which a message says.
    QVERIFY(m_desktop.heardAll(m_desktop.application()));
    const qsizetype told = m_desktop.reader().events(QStringLiteral("Focus"), view).size();
    current = other;
    QVERIFY(m_desktop.step(QStringLiteral("menu Session/Save Session"), current));
    QVERIFY(m_desktop.step(QStringLiteral("window Quillmar - Warning"), current));
    m_desktop.type(QStringLiteral("Escape"));
    // The session of the saved terminal is offered a file name next.
    QVERIFY(m_desktop.step(QStringLiteral("window Save Quillmar Session"), current));
    m_desktop.type(QStringLiteral("Escape"));
    QVERIFY2(QTest::qWaitFor(onlyOtherFocused, 30000),
             qPrintable(QStringLiteral("focused: %1 in the new terminal, %2 in the one kept on top")
                            .arg(m_desktop.focused(other).size()).arg(m_desktop.focused(m_terminal).size())));
    // Nor did it have the keyboard for a moment: a reader would have told its view.
    QVERIFY(m_desktop.heardAll(m_desktop.application()));
    QCOMPARE(m_desktop.reader().events(QStringLiteral("Focus"), view).size(), told);
    // Unchanged, it closes at once.
    m_desktop.type(QStringLiteral("ctrl+w"));
    QVERIFY(QTest::qWaitFor([&] { return !m_desktop.shownWindows().contains(other); }, 30000));
    current = m_terminal;
    for (const QString& s : OpenedWindows::kOptions + QStringList{"page Miscellaneous", "tab Always keep window on top", "keys space Return"})
        QVERIFY2(m_desktop.step(s, current), qPrintable(s));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_MenusOpenWindowsByKeys)
#include "tst_MenusOpenWindowsByKeys.moc"
