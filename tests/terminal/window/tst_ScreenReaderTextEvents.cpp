// What a screen reader following the received text over AT-SPI is told, replayed on a copy
// of the text: the program runs on its own X server with twm and accessibility bus, a TCP
// peer on 127.0.0.1 sends lines, menus are chosen as a screen reader chooses them and keys
// typed. For plain text, ANSI colours, time stamps, keyword colours and text appended as it
// comes (direct append), each row in a program of its own, and for lines coming one by one
// past the buffer's size, a burst of more than half a window, 5,000 lines in one send (which
// TCP hands over in pieces and the program reads in several), a Find during a flow with a
// selection made before it, Select All, lines that came while the hex view showed, wrapping
// switched off and on (the other text area takes the text), lines in thousands of colours and
// Page Up through them, Clear Data and the first lines after it, and Page Up and Page Down (as
// they scroll with "Use Home/End/PgUp/PgDown to scroll") from the small window a burst
// leaves to the buffer's first line and back: each action is told once, as its whole change
// (a removal and an insertion, or that at the start and again after the text kept between),
// and the events told in order on the copy give the text the reader reads; each removal
// carries the text it removes; a line shown before and after is never removed nor inserted;
// lines coming one by one are inserted at the end and the top trimmed at the start, and the
// view shows all the buffer holds; the lines a page up takes in at the top are inserted at
// the start. The hex view tells the rows that new bytes fill as children added, cells that
// read those bytes.
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestRegistry.h"
#include "prefs/PreferencesNew.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>
#include <optional>

namespace {

// The receive buffer.
constexpr int kViewBytes = 10000;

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

// The lines a text holds whole; an empty one (what is left of a line whose front the buffer
// dropped up to its line end) tells nothing apart from another.
QSet<QString> linesOf(const QString& text)
{
    QSet<QString> lines;
    for (const QString& line : wholeLines(text, 0, int(text.size())))
        if (line != QLatin1String("\n"))
            lines.insert(line);
    return lines;
}

}  // namespace

class tst_ScreenReaderTextEvents : public QObject {
    Q_OBJECT
public:
    enum class Mode { Plain, Colours, Stamps, Keywords, Direct };
    enum class Action { Trickle, Burst, LargeSend, FindWithSelection, SelectAll, SwitchView, Wrap, ManyColours, Clear, PageKeys };

private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase();
    void cleanupTestCase();
    void eventsReplayTheText_data();
    void eventsReplayTheText();
    void hexRowsThatFillAreTold();

private:
    // A program of its own, its view filled; `smartPause` as the preference.
    bool run(Mode mode, bool smartPause = false, int bufferBytes = kViewBytes);
    bool choose(const QString& menu, const QString& item, const std::function<bool()>& done);
    AtspiNode find(const std::function<bool(const AtspiNode&, uint role)>& take, int timeoutMs = 60000);
    AtspiNode plainView();
    bool heardAll();
    // Lines from the peer, `count` of them, numbered on from the last; returns their bytes.
    QByteArray lines(int count);
    // Sends them and waits until the view shows their end.
    bool sendShown(const QByteArray& bytes);
    // The events told since the copy was taken, for one action, replayed on it: an empty
    // string when the rules hold, else what broke them. The action told once: one change (a
    // removal, an insertion or both), or one at the start and one after the text kept.
    // `Edges`: removals only from the first line on, insertions only at the end or in the
    // first line (made afresh from where the buffer now begins: a sequence cut there reads as
    // text); `Up`: insertions only at the start, removals only at the end.
    enum class Where { Anywhere, Edges, Up };
    QString replay(QString& copy, const QSet<QString>& stay, Where where) { return replay(m_view, copy, stay, where); }
    QString replay(const AtspiNode& view, QString& copy, const QSet<QString>& stay, Where where);
    // One action on the view: the events it told checked as replay() does.
    void act(const char* what, const std::function<void()>& action, Where where = Where::Anywhere);
    // Presses the key (xdotool's name) until done() holds, each press one action.
    void pressUntil(const QString& key, const std::function<bool()>& done, Where where);
    // The number of the first line the buffer holds whole (`stamp`: the length of each
    // line's time stamp).
    int firstHeld(int stamp) const;
    // Where a character of the view is on the screen, against the view's area: above,
    // in it, or below it (-1, 0, 1).
    int onScreen(int offset);
    // The text area of that name, shown or not; invalid when none was made.
    AtspiNode textArea(const QString& name, int timeoutMs);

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
    QVERIFY2(m_desktop.x().startWindowManager(), m_desktop.x().error().constData());
    m_reader = &m_desktop.reader();
    QVERIFY2(m_reader->listen({QStringLiteral("object:text-changed"), QStringLiteral("object:children-changed")}),
             qPrintable(m_reader->lastError()));
}

void tst_ScreenReaderTextEvents::cleanupTestCase()
{
    m_desktop.stopProgram();
}

bool tst_ScreenReaderTextEvents::run(Mode mode, bool smartPause, int bufferBytes)
{
    // Each row starts from a program of its own, so what one left in the text area (its
    // looks, its window) cannot carry another's check.
    const QString before = m_app.service;
    m_desktop.stopProgram();
    m_mode.reset();
    PreferencesNew prefs(QStringLiteral("Quillmar"));
    prefs.Put(QStringLiteral("Pref_AllowNotifications"), false);
    prefs.Put(QStringLiteral("Pref_UpdateCheck"), false);
    prefs.Put(QStringLiteral("Pref_UseScrollKeys"), true);
    // Off: the view goes on with the flow while a selection scrolls it.
    prefs.Put(QStringLiteral("Pref_SmartPause"), smartPause);
    if (!prefs.WriteFile())
        return false;
    m_menuBar = m_view = AtspiNode();
    m_sent.clear();
    QString settings = QStringLiteral("AutoConnect = true\nShowConnectionTimer = false\nRXBufferSize = %1\n").arg(bufferBytes);
    if (mode == Mode::Colours)
        settings += QStringLiteral("HandleANSIFormatting = true\n");
    if (mode == Mode::Stamps)
        settings += QStringLiteral("RXDataTimeStamp = true\n");
    if (mode == Mode::Keywords)
        settings += QStringLiteral("UseKeywordFormatting = true\nKeywordFormat = Text=end\tColor=&h00CC0000\tBold=True\t"
                                   "Italic=False\tUnderline=False\tFormatLine=False\tCaseSensitive=False\n");
    if (mode == Mode::Direct)
        settings += QStringLiteral("DirectRXtoTextDisplay = true\n");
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
    // The terminal has the keyboard, as after a click on its title (twm gives it to the
    // window the pointer enters, and the pointer is off the windows).
    m_desktop.x().run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")});
    quint32 id = 0;
    if (!QTest::qWaitFor([&] { return (id = m_desktop.x().windowNamed(QStringLiteral("peer.QuillmarSettings"))) != 0; }, 30000))
        return false;
    m_desktop.x().run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)});
    m_mode = mode;
    // The buffer filled, a few lines at a time (fewer than a window takes at once).
    while (m_sent.size() < kViewBytes + 2000)
        if (!sendShown(lines(30)))
            return false;
    return heardAll();
}

bool tst_ScreenReaderTextEvents::choose(const QString& menu, const QString& item, const std::function<bool()>& done)
{
    if (!m_menuBar.isValid())
        m_menuBar = find([](const AtspiNode&, uint role) { return role == Atspi::RoleMenuBar; });
    // The menu opened and its item pressed as a screen reader's commands do (the keys that
    // open a menu are another test's matter).
    AtspiNode entry, popup, found;
    for (const AtspiNode& e : m_reader->children(m_menuBar))
        if (m_reader->name(e) == menu)
            entry = e;
    popup = m_reader->children(entry).value(0);
    for (const AtspiNode& i : m_reader->children(popup))
        if (m_reader->name(i) == item)
            found = i;
    if (!found.isValid())
        return false;
    const auto shown = [&] { return m_reader->states(popup).contains(Atspi::StateShowing); };
    for (int tries = 0; tries < 3; ++tries) {
        if (!shown() && !(m_reader->doAction(entry, QStringLiteral("ShowMenu")) && QTest::qWaitFor(shown, 15000)))
            continue;
        if (m_reader->doAction(found, QStringLiteral("Press")) && QTest::qWaitFor(done, 30000))
            return true;
    }
    qWarning("%s > %s: not chosen", qPrintable(menu), qPrintable(item));
    return false;
}

AtspiNode tst_ScreenReaderTextEvents::find(const std::function<bool(const AtspiNode&, uint role)>& take, int timeoutMs)
{
    return m_desktop.find(m_app, take, timeoutMs);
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
    return m_desktop.heardAll(m_app);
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

AtspiNode tst_ScreenReaderTextEvents::textArea(const QString& name, int timeoutMs)
{
    return find([&](const AtspiNode& n, uint role) { return role == Atspi::RoleText && m_reader->name(n) == name; }, timeoutMs);
}

QString tst_ScreenReaderTextEvents::replay(const AtspiNode& view, QString& copy, const QSet<QString>& stay, Where where)
{
    const QList<AtspiReader::Event> events = m_reader->events(QStringLiteral("TextChanged"), view);
    QStringList told;
    for (const AtspiReader::Event& e : events)
        told << QStringLiteral("%1 at %2 of %3: \"%4\"").arg(e.detail).arg(e.detail1).arg(e.detail2).arg(e.value.left(60));
    const QString heard = QStringLiteral(" (heard: ") + told.join(QStringLiteral("; ")) + u')';
    // The changes told: a removal, an insertion, or a removal and an insertion where it was.
    struct Change {
        int at;
        int removed;
        int inserted;
    };
    QList<Change> changes;
    for (const AtspiReader::Event& e : events) {
        const QString value = QString(e.value).replace(QChar(QChar::ParagraphSeparator), u'\n');
        if (e.detail2 != value.size() || e.detail1 < 0 || e.detail1 > copy.size())
            return QStringLiteral("an event out of the text") + heard;
        QStringList lines;
        if (e.detail == QLatin1String("delete")) {
            changes.append({e.detail1, e.detail2, 0});
            if (copy.mid(e.detail1, e.detail2) != value)
                return QStringLiteral("a removal told as \"%1\" removed \"%2\"").arg(value.left(60), copy.mid(e.detail1, e.detail2).left(60))
                       + heard;
            if (where == Where::Edges && e.detail1 > copy.indexOf(u'\n'))
                return QStringLiteral("a removal not at the start") + heard;
            if (where == Where::Up && e.detail1 + e.detail2 != copy.size())
                return QStringLiteral("a removal not at the end") + heard;
            lines = wholeLines(copy, e.detail1, e.detail2);
            copy.remove(e.detail1, e.detail2);
        } else if (e.detail == QLatin1String("insert")) {
            if (!changes.isEmpty() && changes.last().at == e.detail1 && changes.last().removed > 0 && changes.last().inserted == 0)
                changes.last().inserted = e.detail2;
            else
                changes.append({e.detail1, 0, e.detail2});
            if (where == Where::Edges && e.detail1 != copy.size() && (e.detail1 > copy.indexOf(u'\n') || value.contains(u'\n')))
                return QStringLiteral("an insertion not at the end") + heard;
            if (where == Where::Up && e.detail1 != 0)
                return QStringLiteral("an insertion not at the start") + heard;
            copy.insert(e.detail1, value);
            lines = wholeLines(copy, e.detail1, e.detail2);
        } else {
            return QStringLiteral("an event of another kind") + heard;
        }
        for (const QString& line : std::as_const(lines))
            if (stay.contains(line))
                return QStringLiteral("a line shown all along was %1: \"%2\"").arg(e.detail, line.trimmed()) + heard;
        // Told once, as its whole change: one change, or one at the start and one after the
        // text kept between them (lines gone at one end, come at the other).
        if (changes.size() > 2 || (changes.size() == 2 && changes[1].at <= changes[0].at + changes[0].inserted))
            return QStringLiteral("one action told in steps") + heard;
    }
    return QString();
}

void tst_ScreenReaderTextEvents::act(const char* what, const std::function<void()>& action, Where where)
{
    QVERIFY(heardAll());
    m_reader->clearEvents();
    QString copy = m_reader->text(m_view);
    const QSet<QString> before = linesOf(copy);
    action();
    if (QTest::currentTestFailed())
        return;
    // Until what was told gives the text now (the last of it may still be on its way).
    QString told;
    QString now;
    QString broken;
    (void)QTest::qWaitFor([&] {
        if (!heardAll())
            return false;
        now = m_reader->text(m_view);
        told = copy;
        broken = replay(told, linesOf(now).intersect(before), where);
        return !broken.isEmpty() || told == now;
    }, 20000);
    QVERIFY2(broken.isEmpty(), qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + broken));
    QCOMPARE(told, now);
}

void tst_ScreenReaderTextEvents::pressUntil(const QString& key, const std::function<bool()>& done, Where where)
{
    for (int press = 0; !done(); ++press) {
        QVERIFY2(press < 400, qPrintable(key + QStringLiteral(" never got there")));
        const int caret = m_reader->caretOffset(m_view);
        act(qPrintable(QStringLiteral("%1 %2").arg(key).arg(press)), [&] {
            m_desktop.type(key);
            // Each press moves the insertion point (a page, or to the first or last line).
            QVERIFY2(QTest::qWaitFor([&] { return m_reader->caretOffset(m_view) != caret; }, 20000),
                     qPrintable(QStringLiteral("%1 moved nothing; the view starts \"%2\"").arg(key, m_reader->text(m_view).left(60))));
        }, where);
        if (QTest::currentTestFailed())
            return;
    }
}

int tst_ScreenReaderTextEvents::firstHeld(int stamp) const
{
    // Each line with its stamp, counted back from the newest while the buffer holds it.
    const QList<QByteArray> sent = m_sent.split('\n');
    qsizetype bytes = 0;
    qsizetype k = sent.size() - 2;
    while (k >= 0 && bytes + sent[k].size() + 1 + stamp <= kViewBytes)
        bytes += sent[k--].size() + 1 + stamp;
    return 100000 + int(m_line - (sent.size() - 2 - k));
}

int tst_ScreenReaderTextEvents::onScreen(int offset)
{
    const QRect area = m_reader->extents(m_view);
    const QRect c = m_reader->characterExtents(m_view, offset);
    return c.center().y() < area.top() ? -1 : c.center().y() > area.bottom() ? 1 : 0;
}

void tst_ScreenReaderTextEvents::eventsReplayTheText_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Action>("action");
    const QList<std::pair<const char*, Mode>> modes{{"plain", Mode::Plain},
                                                    {"colours", Mode::Colours},
                                                    {"time stamps", Mode::Stamps},
                                                    {"keywords", Mode::Keywords},
                                                    {"direct append", Mode::Direct}};
    const QList<std::pair<const char*, Action>> actions{{"lines one by one", Action::Trickle},
                                                        {"a burst", Action::Burst},
                                                        {"5,000 lines in one send", Action::LargeSend},
                                                        {"Find with a selection", Action::FindWithSelection},
                                                        {"Select All", Action::SelectAll},
                                                        {"the hex view and back", Action::SwitchView},
                                                        {"wrapping off and on", Action::Wrap},
                                                        {"Clear Data", Action::Clear},
                                                        {"Page Up and Page Down", Action::PageKeys}};
    for (const auto& [modeName, mode] : modes) {
        for (const auto& [actionName, action] : actions) {
            if (action == Action::Clear && mode == Mode::Colours)
                QTest::addRow("%s, lines in thousands of colours", modeName) << mode << Action::ManyColours;
            QTest::addRow("%s, %s", modeName, actionName) << mode << action;
        }
    }
}

void tst_ScreenReaderTextEvents::eventsReplayTheText()
{
    QFETCH(Mode, mode);
    QFETCH(Action, action);
    // Smart pause on (as by default) where the user scrolls away from the end; lines in many
    // colours fill a buffer larger than the window they cost.
    QVERIFY2(run(mode, action == Action::PageKeys, action == Action::ManyColours ? 25 * kViewBytes : kViewBytes),
             "the program did not start and fill its view");

    switch (action) {
    case Action::Trickle: {
        for (int arrival = 0; arrival < 8; ++arrival) {
            act(qPrintable(QStringLiteral("arrival %1").arg(arrival)), [&] { QVERIFY(sendShown(lines(1 + arrival % 2))); },
                Where::Edges);
            if (QTest::currentTestFailed())
                return;
        }
        // The view shows all the buffer holds (fewer lines than a window takes): its lines are
        // not drawn anew at each arrival as a smaller window of the end.
        const QString shown = m_reader->text(m_view);
        if (mode == Mode::Direct) {
            // The text appended as it came: at least what the buffer holds.
            const QString held = visible(m_sent.right(kViewBytes));
            QVERIFY2(shown.endsWith(held), qPrintable(QStringLiteral("%1 characters shown of the %2 held").arg(shown.size()).arg(held.size())));
        } else if (mode != Mode::Stamps) {
            const QString held = visible(m_sent.right(kViewBytes));
            QVERIFY2(held.endsWith(shown) && shown.size() + 8 >= held.size(),
                     qPrintable(QStringLiteral("%1 of the %2 characters held shown").arg(shown.size()).arg(held.size())));
        } else {
            // The lines the buffer holds, each with its stamp.
            const QString last = shown.section(u'\n', -2, -2);
            const qsizetype stamp = last.indexOf(QLatin1String("line 1"));
            QVERIFY(stamp > 0);
            const int held = m_line + 100000 - firstHeld(int(stamp));
            QVERIFY2(linesOf(shown).size() + 1 >= held,
                     qPrintable(QStringLiteral("%1 of the %2 lines held shown").arg(linesOf(shown).size()).arg(held)));
        }
        break;
    }
    case Action::Burst:
        // More than half a window at once: 150 lines.
        act("the burst", [&] { QVERIFY(sendShown(lines(150))); });
        break;
    case Action::LargeSend:
        // Many times the buffer in one send (which TCP hands over in several pieces and the
        // program reads in several), after a quiet moment longer than the display's pause
        // after an update (the refresh interval, 100 ms), so nothing holds back a draw: one
        // update, told once.
        QVERIFY(heardAll());
        QTest::qWait(3 * 100);
        act("5,000 lines", [&] { QVERIFY(sendShown(lines(5000))); });
        break;
    case Action::FindWithSelection: {
        // A line near the top selected as a screen reader selects, then a flow, and during it
        // a Find of a line the buffer holds above the view's window (a burst makes the window
        // smaller): the window moves up to it.
        act("the burst", [&] { QVERIFY(sendShown(lines(150))); });
        const QString text = m_reader->text(m_view);
        const int top = int(text.indexOf(u'\n')) + 1;
        act("the selection", [&] { QVERIFY(m_reader->select(m_view, top, top + 30)); });
        act("lines", [&] { QVERIFY(sendShown(lines(3))); });
        AtspiNode findWindow;
        act("Find's window", [&] {
            m_desktop.type(QStringLiteral("ctrl+f"));
            findWindow = m_desktop.window(QStringLiteral("Find"));
            QVERIFY2(findWindow.isValid(), "Ctrl+F opened no Find window");
        });
        act("lines", [&] { QVERIFY(sendShown(lines(2))); });
        QString needle;
        for (const QByteArray& line : m_sent.right(kViewBytes / 2).split('\n').mid(1)) {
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
        act("lines", [&] { QVERIFY(sendShown(lines(2))); });
        act("Find", [&] {
            m_desktop.type(QStringLiteral("Return"));
            QVERIFY(QTest::qWaitFor([&] { return !m_reader->states(findWindow).contains(Atspi::StateShowing); }, 20000));
            QVERIFY2(QTest::qWaitFor([&] { return m_reader->text(m_view).contains(QStringLiteral("line ") + needle); }, 20000),
                     "Find did not show the line");
        });
        act("lines", [&] { QVERIFY(sendShown(lines(3))); });
        break;
    }
    case Action::SelectAll:
        // All of the text selected, nothing of it told again.
        act("Select All", [&] {
            QVERIFY(choose(QStringLiteral("Edit"), QStringLiteral("Select All"), [&] {
                return m_reader->selection(m_view) == std::make_pair(0, m_reader->characterCount(m_view));
            }));
        });
        act("lines", [&] { QVERIFY(sendShown(lines(2))); });
        break;
    case Action::SwitchView: {
        // Lines come while the hex view shows; the plain view shows them when it is back.
        act("the hex view", [&] {
            QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Hex"),
                           [&] { return !m_reader->states(m_view).contains(Atspi::StateShowing); }));
            const QByteArray more = lines(3);
            m_desktop.peer().send(more);
            m_sent += more;
        });
        act("the plain view", [&] {
            QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Plain Text"),
                           [&] { return m_reader->states(m_view).contains(Atspi::StateShowing); }));
            QVERIFY(QTest::qWaitFor([&] { return m_reader->text(m_view).endsWith(visible(m_sent).right(20)); }, 20000));
        });
        break;
    }
    case Action::Wrap: {
        // The other text area (made at its first use) takes the text, then this one again.
        const QString unwrappedName = QStringLiteral("Received Text, Unwrapped");
        const AtspiNode wrapped = m_view;
        AtspiNode unwrapped = textArea(unwrappedName, 1);
        QVERIFY(heardAll());
        m_reader->clearEvents();
        QString other = unwrapped.isValid() ? m_reader->text(unwrapped) : QString();
        const QSet<QString> otherBefore = linesOf(other);
        QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Wrap Text"), [&] {
            unwrapped = textArea(unwrappedName, 1);
            return unwrapped.isValid() && m_reader->states(unwrapped).contains(Atspi::StateShowing);
        }));
        QVERIFY(QTest::qWaitFor([&] { return m_reader->text(unwrapped).endsWith(visible(m_sent).right(20)); }, 20000));
        QVERIFY(heardAll());
        const QString otherNow = m_reader->text(unwrapped);
        const QString broken = replay(unwrapped, other, linesOf(otherNow).intersect(otherBefore), Where::Anywhere);
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("wrapping off: ") + broken));
        QCOMPARE(other, otherNow);
        m_view = unwrapped;
        act("lines", [&] { QVERIFY(sendShown(lines(2))); });
        m_view = wrapped;
        act("wrapping on", [&] {
            QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Wrap Text"),
                           [&] { return m_reader->states(m_view).contains(Atspi::StateShowing); }));
            QVERIFY(QTest::qWaitFor([&] { return m_reader->text(m_view).endsWith(visible(m_sent).right(20)); }, 20000));
        });
        act("lines", [&] { QVERIFY(sendShown(lines(2))); });
        break;
    }
    case Action::ManyColours: {
        // Lines of many colours each, the last going on into the next line, until the text
        // area has held thousands of looks: a window drawn anew (moved by Page Up) empties
        // the document of them first.
        const int firstColoured = 100000 + m_line;
        for (int block = 0; block < 20; ++block) {
            QByteArray bytes;
            for (int line = 0; line < 6; ++line, ++m_line) {
                const QByteArray number = QByteArray::number(100000 + m_line);
                bytes += "line " + number + ' ';
                for (int part = 0; part < 80; ++part) {
                    const int colour = m_line * 80 + part;
                    bytes += "\x1b[38;2;" + QByteArray::number(colour % 256) + ';' + QByteArray::number(colour / 256 % 256)
                             + ";128m" + char('a' + part % 26);
                }
                bytes += " end " + number + "\r\n";
            }
            act(qPrintable(QStringLiteral("block %1").arg(block)), [&] { QVERIFY(sendShown(bytes)); });
            if (QTest::currentTestFailed())
                return;
        }
        act("back in the default colour", [&] { QVERIFY(sendShown(lines(1))); });
        const QString first = QStringLiteral("line %1 ").arg(firstColoured);
        QVERIFY2(!m_reader->text(m_view).contains(first), "the window holds all the coloured lines");
        pressUntil(QStringLiteral("Prior"), [&] {
            const QString text = m_reader->text(m_view);
            const qsizetype at = text.indexOf(first);
            return at >= 0 && onScreen(int(at)) == 0;
        }, Where::Up);
        break;
    }
    case Action::Clear: {
        act("Clear Data", [&] {
            QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Clear Data"), [&] { return m_reader->text(m_view).isEmpty(); }));
        });
        // The first lines into the empty view: inserted, nothing removed.
        act("the first lines", [&] {
            QVERIFY(sendShown(lines(2)));
            for (const AtspiReader::Event& e : m_reader->events(QStringLiteral("TextChanged"), m_view))
                QVERIFY2(e.detail == QLatin1String("insert"), qPrintable(QStringLiteral("%1 of %2").arg(e.detail).arg(e.detail2)));
        }, Where::Edges);
        break;
    }
    case Action::PageKeys: {
        // A burst leaves a window of a few screens of the lines the buffer holds.
        act("the burst", [&] { QVERIFY(sendShown(lines(150))); });
        QString text = m_reader->text(m_view);
        const qsizetype stamp = text.section(u'\n', -2, -2).indexOf(QLatin1String("line 1"));
        QVERIFY(stamp >= 0);
        const QString first = QStringLiteral("line %1 ").arg(firstHeld(int(stamp)));
        // (Text appended as it came holds more than the buffer: there its window may too.)
        QVERIFY2(mode == Mode::Direct || !text.contains(first), "the window holds the buffer's first line");
        // Page Up until the buffer's first line shows (at the top of the window), each press told
        // as the lines the window takes in at the start, then Page Down to the newest line.
        pressUntil(QStringLiteral("Prior"), [&] {
            text = m_reader->text(m_view);
            const qsizetype at = text.indexOf(first);
            return at >= 0 && onScreen(int(at)) == 0;
        }, Where::Up);
        if (QTest::currentTestFailed())
            return;
        const QString newest = visible(m_sent.right(40)).section(u'\n', -2, -2);
        pressUntil(QStringLiteral("Next"), [&] {
            text = m_reader->text(m_view);
            return text.endsWith(newest + u'\n') && onScreen(int(text.size() - newest.size() - 1)) == 0;
        }, Where::Edges);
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
    const int perRow = int(m_reader->text(m_reader->cellAt(table, 0, 1)).size());
    QVERIFY(perRow > 0);
    // The full buffer dropping its front at each arrival, then emptied and filling. The cells
    // are read only through the events (a cell a reader asks the table for stays).
    QByteArray held = m_sent.right(kViewBytes);
    const auto rowText = [&](int row, int column) {
        QString text;
        for (const char c : held.mid(qsizetype(row) * perRow, perRow))
            text += column == 1 ? QString(quint8(c) < 32 ? QChar(u'.') : QChar(QLatin1Char(c)))
                                : QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
        return text;
    };
    QHash<int, AtspiNode> toldBefore;
    for (int arrival = 0; arrival < 8; ++arrival) {
        if (arrival == 4) {
            QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Clear Data"), [&] { return m_reader->rowCount(table) == 0; }));
            held.clear();
            toldBefore.clear();
        }
        QVERIFY(heardAll());
        m_reader->clearEvents();
        const QByteArray bytes = lines(1);
        m_desktop.peer().send(bytes);
        m_sent += bytes;
        held = (held + bytes).right(kViewBytes);
        const int rows = int((held.size() + perRow - 1) / perRow);
        const auto added = [&] {
            QHash<int, AtspiNode> told;
            for (const AtspiReader::Event& e : m_reader->events(QStringLiteral("ChildrenChanged"), table))
                if (e.detail == QLatin1String("add") && e.child.isValid())
                    told.insert(m_reader->indexInParent(e.child), e.child);  // (Qt's event gives no index)
            return told;
        };
        // The last row told: the arrival was drawn.
        QVERIFY2(QTest::qWaitFor([&] { return added().contains(2 * rows - 1); }, 20000),
                 qPrintable(QStringLiteral("arrival %1: the last row, %2, was not told").arg(arrival).arg(rows - 1)));
        QVERIFY(heardAll());
        const QHash<int, AtspiNode> told = added();
        QCOMPARE(m_reader->rowCount(table), rows);
        // The rows the arrival filled, each cell reading its bytes.
        const int firstNew = int(qMax<qsizetype>(0, held.size() - bytes.size()) / perRow);
        for (int row = firstNew; row < rows; ++row) {
            for (int column = 0; column < 2; ++column) {
                const QString what = QStringLiteral("arrival %1: row %2, column %3 of %4 rows").arg(arrival).arg(row).arg(column).arg(rows);
                QVERIFY2(told.contains(2 * row + column), qPrintable(what + QStringLiteral(" not told")));
                const QString text = m_reader->text(told.value(2 * row + column));
                QCOMPARE(column == 0 ? QString(text).remove(u' ') : text, rowText(row, column));
            }
        }
        for (auto it = told.cbegin(); it != told.cend(); ++it)
            QVERIFY2(it.key() >= 0 && it.key() < 2 * rows, qPrintable(QString::number(it.key())));
        // Cells told before, not now, that no reader asked for are gone.
        for (auto it = toldBefore.cbegin(); it != toldBefore.cend(); ++it)
            if (!told.contains(it.key()))
                QVERIFY2(m_reader->role(it.value()) == 0, qPrintable(QStringLiteral("arrival %1: cell %2 kept").arg(arrival).arg(it.key())));
        toldBefore = told;
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ScreenReaderTextEvents)
#include "tst_ScreenReaderTextEvents.moc"
