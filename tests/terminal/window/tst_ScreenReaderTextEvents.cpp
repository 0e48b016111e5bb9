// What a screen reader following the received text over AT-SPI is told, replayed on a copy
// of the text: the program runs on its own X server and accessibility bus, a TCP peer on
// 127.0.0.1 sends lines, menus and keys act as a user's. For plain text, ANSI colours and
// time stamps, and for lines coming one by one past the buffer's size, a burst of more than
// half a window, Clear Data and the first lines after it, a Find during a flow with a
// selection made before it, and Select All: the events told in order on the copy give the
// text the reader reads; each removal carries the text it removes; a line shown before and
// after is never removed nor inserted; lines coming one by one are inserted at the end and
// the top trimmed at the start, and the view keeps all it showed. The hex view tells the
// rows that new bytes fill as children added, cells that read those bytes.
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestEvents.h"
#include "TestRegistry.h"
#include "prefs/PreferencesNew.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>
#include <optional>

namespace {

// The receive buffer.
constexpr int kBufferBytes = 10000;

// Received bytes as the plain view shows them, without the time stamps.
QString visible(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    return QString::fromLatin1(bytes).remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
}

// The whole lines of a text that an event's text holds, from `at` in `text` (the copy the
// event applies to, its text in place).
QStringList wholeLines(const QString& text, int at, int size)
{
    QStringList lines;
    int start = at;
    if (at > 0 && text.at(at - 1) != u'\n') {
        const qsizetype lf = text.indexOf(u'\n', at);
        start = lf < 0 || lf >= at + size ? at + size : int(lf) + 1;
    }
    while (start < at + size) {
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0 || lf >= at + size)
            break;
        lines << text.mid(start, lf + 1 - start);
        start = int(lf) + 1;
    }
    return lines;
}

QSet<QString> linesOf(const QString& text)
{
    QSet<QString> lines;
    for (const QString& line : wholeLines(text, 0, int(text.size())))
        lines.insert(line);
    return lines;
}

}  // namespace

class tst_ScreenReaderTextEvents : public QObject {
    Q_OBJECT
public:
    enum class Mode { Plain, Colours, Stamps };
    enum class Action { Trickle, Burst, FindWithSelection, SelectAll, Clear };

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eventsReplayTheText_data();
    void eventsReplayTheText();
    void hexRowsThatFillAreTold();

private:
    bool run(Mode mode);
    bool choose(const QString& menu, const QString& item, const std::function<bool()>& done);
    AtspiNode find(const std::function<bool(const AtspiNode&, uint role)>& take, int timeoutMs = 60000);
    AtspiNode plainView();
    bool heardAll();
    // Lines from the peer, `count` of them, numbered on from the last; returns their bytes.
    QByteArray lines(int count);
    // Sends them and waits until the view shows their end.
    bool sendShown(const QByteArray& bytes);
    // The events told since the copy was taken, replayed on it: an empty string when the
    // rules hold, else what broke them. `trickle`: removals only from the first line on,
    // insertions only at the end or in the first line (made afresh from where the buffer now
    // begins: a sequence cut there reads as text).
    QString replay(QString& copy, const QSet<QString>& stay, bool trickle);

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;
    AtspiNode m_app;
    AtspiNode m_menuBar;
    AtspiNode m_view;
    std::optional<Mode> m_mode;
    QByteArray m_sent;
    int m_line = 0;
};

Q_DECLARE_METATYPE(tst_ScreenReaderTextEvents::Mode)
Q_DECLARE_METATYPE(tst_ScreenReaderTextEvents::Action)

void tst_ScreenReaderTextEvents::initTestCase()
{
    QVERIFY2(m_desktop.start(), m_desktop.error().constData());
    m_reader = &m_desktop.reader();
    QVERIFY2(m_reader->listen({QStringLiteral("object:text-changed"), QStringLiteral("object:children-changed")}),
             qPrintable(m_reader->lastError()));
    PreferencesNew prefs(QStringLiteral("Quillmar"));
    prefs.Put(QStringLiteral("Pref_AllowNotifications"), false);
    prefs.Put(QStringLiteral("Pref_UpdateCheck"), false);
    // The view goes on with the flow while a selection scrolls it.
    prefs.Put(QStringLiteral("Pref_SmartPause"), false);
    QVERIFY(prefs.WriteFile());
}

void tst_ScreenReaderTextEvents::cleanupTestCase()
{
    m_desktop.stopProgram();
}

bool tst_ScreenReaderTextEvents::run(Mode mode)
{
    if (m_mode == mode)
        return true;
    const QString before = m_app.service;
    m_desktop.stopProgram();
    m_mode.reset();
    m_menuBar = m_view = AtspiNode();
    m_sent.clear();
    QString settings = QStringLiteral("AutoConnect = true\nShowConnectionTimer = false\nRXBufferSize = %1\n").arg(kBufferBytes);
    if (mode == Mode::Colours)
        settings += QStringLiteral("HandleANSIFormatting = true\n");
    if (mode == Mode::Stamps)
        settings += QStringLiteral("RXDataTimeStamp = true\n");
    if (!m_desktop.runProgram(settings)) {
        qWarning("%s", m_desktop.error().constData());
        return false;
    }
    // The program that just started, not one the registry still lists.
    (void)QTest::qWaitFor([&] {
        m_app = m_reader->applications().value(0);
        return m_app.isValid() && m_app.service != before;
    }, 40000);
    m_view = plainView();
    if (!m_app.isValid() || !m_view.isValid())
        return false;
    m_mode = mode;
    // The buffer filled, a few lines at a time.
    while (m_sent.size() < kBufferBytes + 2000)
        if (!sendShown(lines(6)))
            return false;
    return heardAll();
}

bool tst_ScreenReaderTextEvents::choose(const QString& menu, const QString& item, const std::function<bool()>& done)
{
    if (!m_menuBar.isValid())
        m_menuBar = find([](const AtspiNode&, uint role) { return role == Atspi::RoleMenuBar; });
    return m_desktop.choose(m_menuBar, menu, item, done);
}

AtspiNode tst_ScreenReaderTextEvents::find(const std::function<bool(const AtspiNode&, uint role)>& take, int timeoutMs)
{
    AtspiNode found;
    (void)QTest::qWaitFor([&] {
        QList<AtspiNode> toVisit = m_reader->children(m_app);
        for (int visited = 0; !toVisit.isEmpty() && visited < 5000; ++visited) {
            const AtspiNode node = toVisit.takeLast();
            const uint role = m_reader->role(node);
            if (take(node, role)) {
                found = node;
                return true;
            }
            if (role == Atspi::RoleMenuBar || role == Atspi::RoleMenu || role == Atspi::RolePopupMenu)
                continue;
            const QList<AtspiNode> below = m_reader->children(node);
            for (auto it = below.rbegin(); it != below.rend(); ++it)
                toVisit << *it;
        }
        return false;
    }, timeoutMs);
    return found;
}

AtspiNode tst_ScreenReaderTextEvents::plainView()
{
    return find([&](const AtspiNode& n, uint role) {
        return role == Atspi::RoleText && m_reader->name(n).startsWith(QLatin1String("Received Text"))
               && m_reader->states(n).contains(Atspi::StateShowing);
    });
}

bool tst_ScreenReaderTextEvents::heardAll()
{
    // The bus keeps a sender's order: its events came before its answer.
    m_reader->name(m_app);
    return drainEventLoop();
}

QByteArray tst_ScreenReaderTextEvents::lines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i, ++m_line) {
        // Lines of other lengths, so the buffer drops its front anywhere in a line.
        const QByteArray text = "line " + QByteArray::number(100000 + m_line) + ' '
                                + QByteArray(10 + (m_line * 7) % 40, char('a' + m_line % 26));
        bytes += m_mode == Mode::Colours ? "\x1b[3" + QByteArray::number(m_line % 7 + 1) + 'm' + text + "\x1b[0m end\r\n"
                                         : text + " end\r\n";
    }
    return bytes;
}

bool tst_ScreenReaderTextEvents::sendShown(const QByteArray& bytes)
{
    m_desktop.peer().send(bytes);
    m_sent += bytes;
    const QString end = visible(bytes).right(20);  // (after a time stamp)
    const bool shown = QTest::qWaitFor([&] { return m_reader->text(m_view).endsWith(end); }, 30000);
    if (!shown)
        qWarning("not shown: \"%s\"; the view ends \"%s\"", qPrintable(end), qPrintable(m_reader->text(m_view).right(80)));
    return shown;
}

QString tst_ScreenReaderTextEvents::replay(QString& copy, const QSet<QString>& stay, bool trickle)
{
    const QList<AtspiReader::Event> events = m_reader->events(QStringLiteral("TextChanged"), m_view);
    QStringList told;
    for (const AtspiReader::Event& e : events)
        told << QStringLiteral("%1 at %2 of %3: \"%4\"").arg(e.detail).arg(e.detail1).arg(e.detail2).arg(e.value.left(60));
    const QString heard = QStringLiteral(" (heard: ") + told.join(QStringLiteral("; ")) + u')';
    for (const AtspiReader::Event& e : events) {
        const QString value = QString(e.value).replace(QChar(QChar::ParagraphSeparator), u'\n');
        if (e.detail2 != value.size() || e.detail1 < 0 || e.detail1 > copy.size())
            return QStringLiteral("an event out of the text") + heard;
        QStringList lines;
        if (e.detail == QLatin1String("delete")) {
            if (copy.mid(e.detail1, e.detail2) != value)
                return QStringLiteral("a removal told as \"%1\" removed \"%2\"").arg(value.left(60), copy.mid(e.detail1, e.detail2).left(60))
                       + heard;
            if (trickle && e.detail1 > copy.indexOf(u'\n'))
                return QStringLiteral("a removal not at the start") + heard;
            lines = wholeLines(copy, e.detail1, e.detail2);
            copy.remove(e.detail1, e.detail2);
        } else if (e.detail == QLatin1String("insert")) {
            if (trickle && e.detail1 != copy.size() && (e.detail1 > copy.indexOf(u'\n') || value.contains(u'\n')))
                return QStringLiteral("an insertion not at the end") + heard;
            copy.insert(e.detail1, value);
            lines = wholeLines(copy, e.detail1, e.detail2);
        } else {
            return QStringLiteral("an event of another kind") + heard;
        }
        for (const QString& line : std::as_const(lines))
            if (stay.contains(line))
                return QStringLiteral("a line shown all along was %1: \"%2\"").arg(e.detail, line.trimmed()) + heard;
    }
    return QString();
}

void tst_ScreenReaderTextEvents::eventsReplayTheText_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Action>("action");
    const QList<std::pair<const char*, Mode>> modes{
        {"plain", Mode::Plain}, {"colours", Mode::Colours}, {"time stamps", Mode::Stamps}};
    const QList<std::pair<const char*, Action>> actions{{"lines one by one", Action::Trickle},
                                                        {"a burst", Action::Burst},
                                                        {"Find with a selection", Action::FindWithSelection},
                                                        {"Select All", Action::SelectAll},
                                                        {"Clear Data", Action::Clear}};
    for (const auto& [modeName, mode] : modes)
        for (const auto& [actionName, action] : actions)
            QTest::addRow("%s, %s", modeName, actionName) << mode << action;
}

void tst_ScreenReaderTextEvents::eventsReplayTheText()
{
    QFETCH(Mode, mode);
    QFETCH(Action, action);
    QVERIFY2(run(mode), "the program did not start and fill its view");
    QVERIFY(heardAll());
    m_reader->clearEvents();
    QString copy = m_reader->text(m_view);
    const QSet<QString> before = linesOf(copy);
    const auto check = [&](bool trickle) {
        QVERIFY(heardAll());
        const QString now = m_reader->text(m_view);
        const QSet<QString> stay = linesOf(now).intersect(before);
        const QString broken = replay(copy, stay, trickle);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QCOMPARE(copy, now);
    };

    switch (action) {
    case Action::Trickle: {
        const qsizetype shownLines = before.size();
        for (int arrival = 0; arrival < 8; ++arrival) {
            const QSet<QString> was = linesOf(m_reader->text(m_view));
            m_reader->clearEvents();
            copy = m_reader->text(m_view);
            QVERIFY(sendShown(lines(1 + arrival % 2)));
            QVERIFY(heardAll());
            const QString now = m_reader->text(m_view);
            const QString broken = replay(copy, linesOf(now).intersect(was), true);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("arrival %1: ").arg(arrival) + broken));
            QCOMPARE(copy, now);
        }
        // The view still shows all it showed: none of its lines drawn anew without the others.
        QVERIFY2(linesOf(m_reader->text(m_view)).size() + 2 >= shownLines,
                 qPrintable(QStringLiteral("%1 lines shown, %2 before").arg(linesOf(m_reader->text(m_view)).size()).arg(shownLines)));
        break;
    }
    case Action::Burst:
        // More than half a window at once: 150 lines.
        QVERIFY(sendShown(lines(150)));
        check(false);
        break;
    case Action::FindWithSelection: {
        // A line near the top selected as a screen reader selects, then a flow, and during it
        // a Find of a line the buffer holds above the view's window (a burst made the window
        // smaller): the window moves up to it.
        const int top = int(copy.indexOf(u'\n')) + 1;
        QVERIFY(m_reader->select(m_view, top, top + 30));
        QVERIFY(sendShown(lines(3)));
        m_desktop.type(QStringLiteral("ctrl+f"));
        const AtspiNode findWindow = m_desktop.window(QStringLiteral("Find"));
        QVERIFY2(findWindow.isValid(), "Ctrl+F opened no Find window");
        QVERIFY(sendShown(lines(2)));
        QString needle;
        for (const QByteArray& line : m_sent.right(kBufferBytes / 2).split('\n').mid(1)) {
            const qsizetype at = line.indexOf("line 1");
            if (at >= 0 && !m_reader->text(m_view).contains(QString::fromLatin1(line.mid(at, 11)))) {
                needle = QString::fromLatin1(line.mid(at + 5, 6));
                break;
            }
        }
        QVERIFY2(!needle.isEmpty(), "every line the buffer holds is in the view's window");
        QStringList keys;
        for (const QChar c : std::as_const(needle))
            keys << QString(c);
        m_desktop.type(keys.join(u' '));
        QVERIFY(sendShown(lines(2)));
        m_desktop.type(QStringLiteral("Return"));
        QVERIFY(QTest::qWaitFor([&] { return !m_reader->states(findWindow).contains(Atspi::StateShowing); }, 20000));
        QVERIFY2(QTest::qWaitFor([&] { return m_reader->text(m_view).contains(QStringLiteral("line ") + needle); }, 20000),
                 "Find did not show the line");
        QVERIFY(sendShown(lines(3)));
        check(false);
        break;
    }
    case Action::SelectAll:
        QVERIFY(choose(QStringLiteral("Edit"), QStringLiteral("Select All"), [] { return true; }));
        QVERIFY(sendShown(lines(2)));
        check(false);
        break;
    case Action::Clear: {
        QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Clear Data"),
                       [&] { return m_reader->text(m_view).isEmpty(); }));
        check(false);
        // The first lines into the empty view: inserted, nothing removed.
        m_reader->clearEvents();
        copy.clear();
        QVERIFY(sendShown(lines(2)));
        QVERIFY(heardAll());
        for (const AtspiReader::Event& e : m_reader->events(QStringLiteral("TextChanged"), m_view))
            QVERIFY2(e.detail == QLatin1String("insert"), qPrintable(QStringLiteral("%1 of %2").arg(e.detail).arg(e.detail2)));
        const QString broken = replay(copy, {}, true);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QCOMPARE(copy, m_reader->text(m_view));
        m_mode.reset();  // the next row starts afresh
        break;
    }
    }
}

void tst_ScreenReaderTextEvents::hexRowsThatFillAreTold()
{
    QVERIFY2(run(Mode::Plain), "the program did not start and fill its view");
    AtspiNode table;
    QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Hex"), [&] {
        table = find([&](const AtspiNode& n, uint role) {
            return role == Atspi::RoleTable && m_reader->states(n).contains(Atspi::StateShowing);
        }, 1);
        return table.isValid();
    }));
    QVERIFY(QTest::qWaitFor([&] { return m_reader->rowCount(table) > 0; }, 10000));
    m_mode.reset();  // the plain view is not shown any more
    // The full buffer dropping its front at each arrival, then emptied and filling.
    QByteArray held = m_sent.right(kBufferBytes);
    for (int arrival = 0; arrival < 8; ++arrival) {
        if (arrival == 4) {
            QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Clear Data"), [&] { return m_reader->rowCount(table) == 0; }));
            held.clear();
        }
        QVERIFY(heardAll());
        m_reader->clearEvents();
        const QByteArray bytes = lines(1);
        m_desktop.peer().send(bytes);
        m_sent += bytes;
        held = (held + bytes).right(kBufferBytes);
        // The characters of the last rows end as the line sent does.
        QString end;
        for (const char c : bytes.right(20))
            end += quint8(c) < 32 ? QChar(u'.') : QChar(QLatin1Char(c));
        const auto lastRows = [&] {
            const int rows = m_reader->rowCount(table);
            QString text;
            for (int row = qMax(0, rows - 4); row < rows; ++row)
                text += m_reader->text(m_reader->cellAt(table, row, 1));
            return text;
        };
        QVERIFY2(QTest::qWaitFor([&] { return lastRows().endsWith(end); }, 20000), qPrintable(lastRows()));
        QVERIFY(heardAll());
        // The cells told as added: the last rows' (their index row by row), reading the bytes
        // that came last.
        const int rows = m_reader->rowCount(table);
        QString told;
        QSet<int> indexes;
        for (const AtspiReader::Event& e : m_reader->events(QStringLiteral("ChildrenChanged"), table)) {
            if (e.detail != QLatin1String("add"))
                continue;
            QVERIFY2(e.child.isValid(), "a child added without its node");
            // (Qt tells the table's number of children as the event's index.)
            const int index = m_reader->indexInParent(e.child);
            const QString what = QStringLiteral("arrival %1: child %2 of %3 rows").arg(arrival).arg(index).arg(rows);
            QVERIFY2(index >= 0 && index < 2 * rows, qPrintable(what));
            QVERIFY2(m_reader->text(e.child) == m_reader->text(m_reader->cellAt(table, index / 2, index % 2)), qPrintable(what));
            indexes.insert(index);
        }
        QStringList toldList;
        for (const int index : std::as_const(indexes))
            toldList << QString::number(index);
        QVERIFY2(indexes.contains(2 * (rows - 1)) && indexes.contains(2 * (rows - 1) + 1),
                 qPrintable(QStringLiteral("arrival %1: the last row, %2, was not told (told: %3)")
                                .arg(arrival)
                                .arg(rows - 1)
                                .arg(toldList.join(u' '))));
        // Every row the arrival filled.
        const int perRow = int(m_reader->text(m_reader->cellAt(table, 0, 1)).size());
        const int firstNew = int(qMax<qsizetype>(0, held.size() - bytes.size())) / qMax(perRow, 1);
        for (int row = qMin(firstNew, rows - 1); row < rows; ++row)
            QVERIFY2(indexes.contains(2 * row), qPrintable(QStringLiteral("arrival %1: row %2 of %3 not told").arg(arrival).arg(row).arg(rows)));
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ScreenReaderTextEvents)
#include "tst_ScreenReaderTextEvents.moc"
