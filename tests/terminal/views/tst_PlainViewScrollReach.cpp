// After a burst the plain view's text area holds a small window of the lines the buffer holds.
// Every way a user scrolls the view reaches all of them, up to the buffer's first line and
// back down to its newest, in every look of the view (plain, ANSI colours, time stamps,
// keyword colours, unwrapped, text appended as it comes), with smart pause on as it is by
// default: the keys with "Use Home/End/PgUp/PgDown to scroll" on (Page Up and Page Down, Home
// and End, Home and then Page Down), the scroll bar (its handle dragged, a click above or
// below it, its arrows, its own menu, its value set as a screen reader sets it, the wheel
// over it), the wheel over the text, Find, and the insertion point moved line by line as a
// screen reader moves it. The ways that step show every line on the way; at the end the
// display goes on. A page up that reaches the window's top moves the window from the event
// loop; the next Page Up or turn of the wheel, at once, 50 or 250 ms later, pages on from the
// moved window. A screen reader hears each step once: the lines the window takes in at
// its top as inserted at the start (and at the end going down), and nothing else moves; so
// too a Find while paused with lines waiting (the window moved, or, where they dropped it, the
// end brought up and then the hit's window) and text appended as it came that trims the
// window's front. Without the setting Page Up goes to the peer and the view stays.
#include "TcpPeer.h"
#include "TestEvents.h"
#include "TestAccessibility.h"
#include "TestMain.h"
#include "TestSeams.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "WindowProgress.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>

class tst_PlainViewScrollReach : public QObject {
    Q_OBJECT
public:
    enum class Look { Plain, Colours, Stamps, Keywords, Unwrapped, Direct };
    enum class Way { PageKeys, HomeEnd, HomePageDown, Handle, Trough, Arrows, BarMenu, BarValue, WheelOverBar, Wheel, Find, Caret };
    // The ways that show every line on the way, up, down or both.
    enum Steps { Jumps = 0, StepsUp = 1, StepsDown = 2, StepsBoth = 3 };

private slots:
    void init();
    void cleanup();
    void everyHeldLineIsReached_data();
    void everyHeldLineIsReached();
    void pageUpWithoutTheSettingIsSent();
    void nextPageUpAfterTheEdge_data();
    void nextPageUpAfterTheEdge();
    void findWhilePausedIsToldOnce_data();
    void findWhilePausedIsToldOnce();
    void appendedAsItCameIsToldOnce();

private:
    void open(Look look);
    // Lines numbered from `from`, each with its number as "line 0001234".
    QByteArray lines(int from, int count) const;
    // The numbers of the lines the buffer holds, and those the text area shows now (in part).
    QSet<int> held() const;
    QSet<int> shown() const;
    // One step of the way, up or down, then what it queued and the connection timer's tick.
    void step(Way way, bool up);
    // Steps until done() holds, adding what shows to `seen` and replaying what each step told
    // on `copy`; what went wrong, or empty.
    QString stepUntil(Way way, bool up, const std::function<bool()>& done, QSet<int>& seen, QString& copy);
    // The text events told since the last replay (one action), replayed on the copy; empty
    // when they are one set and each window move was told at its edge (`up`: lines inserted at the start, removed at the end), or
    // as all of it replaced.
    QString replay(QString& copy, bool up);
    QRect barPart(QStyle::SubControl part) const;
    NewEditField* field() const { return TestTerminal::textField(m_w); }
    QScrollBar* bar() const { return field()->verticalScrollBar(); }
    PlainView& part() const { return TestTerminal::views(m_w).plainView(); }

    std::unique_ptr<TestAccessibility> m_accessibility;
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
    std::unique_ptr<TcpPeer> m_peer;
    Look m_look = Look::Plain;
    quint64 m_sent = 0;
};

Q_DECLARE_METATYPE(tst_PlainViewScrollReach::Look)
Q_DECLARE_METATYPE(tst_PlainViewScrollReach::Way)

namespace {

constexpr int kLines = 450;
constexpr int kBurst = 150;

struct Told {
    bool inserted;
    int at;
    QString text;
};
QList<Told> g_told;
QPointer<QObject> g_area;

void recordText(QAccessibleEvent* event)
{
    if (event->object() != g_area.data())
        return;
    if (event->type() == QAccessible::TextInserted) {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        g_told.append({true, e->changePosition(), e->textInserted()});
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        g_told.append({false, e->changePosition(), e->textRemoved()});
    }
}

// The text as a screen reader reads it.
QString readerText(QObject* area)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(area);
    QAccessibleTextInterface* t = i ? i->textInterface() : nullptr;
    return t ? t->text(0, t->characterCount()) : QString();
}

} // namespace

void tst_PlainViewScrollReach::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = true;
    AppPrefs::current()->Pref_UseScrollKeys = true;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
    m_accessibility = std::make_unique<TestAccessibility>(&recordText);
    g_told.clear();
    m_sent = 0;
}

void tst_PlainViewScrollReach::cleanup()
{
    TestTerminal::discard(m_w, m_window.data());
    m_w = nullptr;
    m_peer.reset();
    m_accessibility.reset();
    AppPrefs::current()->Pref_UseScrollKeys = false;
}

QByteArray tst_PlainViewScrollReach::lines(int from, int count) const
{
    QByteArray all;
    for (int i = from; i < from + count; ++i) {
        const QByteArray text = "line " + QByteArray::number(i).rightJustified(7, '0') + ' '
                                + QByteArray(8 + i % 31, char('a' + i % 26));
        all += m_look == Look::Colours ? "\x1b[3" + QByteArray::number(i % 7 + 1) + 'm' + text + "\x1b[0m end\r\n"
                                       : text + " end\r\n";
    }
    return all;
}

void tst_PlainViewScrollReach::open(Look look)
{
    m_look = look;
    m_peer = TcpPeer::listen();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->widget()->resize(700, 500);
    m_w->widget()->show();
    QString settings = QStringLiteral("RXBufferSize = 10000\n");
    switch (look) {
    case Look::Plain: break;
    case Look::Colours: settings += QStringLiteral("HandleANSIFormatting = true\n"); break;
    case Look::Stamps: settings += QStringLiteral("RXDataTimeStamp = true\n"); break;
    case Look::Keywords:
        settings += QStringLiteral("UseKeywordFormatting = true\nKeywordFormat = Text=end\tColor=&h00FF0000\tBold=True\t"
                                   "Italic=False\tUnderline=False\tFormatLine=False\tCaseSensitive=False\n");
        break;
    case Look::Unwrapped: settings += QStringLiteral("WrapPlainText = false\n"); break;
    case Look::Direct: settings += QStringLiteral("DirectRXtoTextDisplay = true\n"); break;
    }
    m_w->applySettingsText(settings);
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return !m_w->connectPending(); }, 10000));
    QVERIFY(m_w->portOpen() && m_peer->waitForConnection());
    g_area = field();

    // The buffer filled, then a burst of more than half a window: the window shown after it
    // is a few screens of the ~200 lines held.
    for (const int from : {0, kLines - kBurst}) {
        const QByteArray bytes = lines(from, from == 0 ? kLines - kBurst : kBurst);
        m_peer->send(bytes);
        m_sent += quint64(bytes.size());
        QVERIFY(WindowProgress::tookIn(m_w, m_sent));
        QVERIFY(TestTerminal::drawCaughtUp(m_w));
    }
    QVERIFY(WindowProgress::until(m_w, [&] { return shown().contains(kLines - 1) && part().atEnd(); }, "the burst drawn"));
    QVERIFY2(part().windowStart() > part().index().textStart(), "the window holds the first line");
    m_w->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w->widget()));
    field()->setFocus();
    QVERIFY(field()->hasFocus());
    // The window's resize told (its end resumes a paused display).
    QVERIFY(QTest::qWaitFor([&] { return !TestTerminal::resizedTimer(m_w)->isActive(); }, 10000));
}

QSet<int> tst_PlainViewScrollReach::held() const
{
    static const QRegularExpression number(QStringLiteral("line (\\d{7})"));
    QSet<int> numbers;
    for (const QRegularExpressionMatch& m : number.globalMatch(QString::fromLatin1(m_w->receiveBuffer()->data())))
        numbers.insert(m.captured(1).toInt());
    return numbers;
}

QSet<int> tst_PlainViewScrollReach::shown() const
{
    static const QRegularExpression number(QStringLiteral("line (\\d{7})"));
    const QWidget* screen = field()->viewport();
    const QTextBlock first = field()->cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last = field()->cursorForPosition(QPoint(0, screen->height() - 1)).block();
    QSet<int> numbers;
    for (QTextBlock b = first; b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next())
        for (const QRegularExpressionMatch& m : number.globalMatch(b.text()))
            numbers.insert(m.captured(1).toInt());
    return numbers;
}

QRect tst_PlainViewScrollReach::barPart(QStyle::SubControl sub) const
{
    QStyleOptionSlider o;
    o.initFrom(bar());
    o.subControls = QStyle::SC_All;
    o.orientation = bar()->orientation();
    o.minimum = bar()->minimum();
    o.maximum = bar()->maximum();
    o.sliderPosition = bar()->sliderPosition();
    o.sliderValue = bar()->value();
    o.singleStep = bar()->singleStep();
    o.pageStep = bar()->pageStep();
    o.upsideDown = bar()->invertedAppearance();
    return bar()->style()->subControlRect(QStyle::CC_ScrollBar, &o, sub, bar());
}

void tst_PlainViewScrollReach::step(Way way, bool up)
{
    QWidget* screen = field()->viewport();
    switch (way) {
    case Way::PageKeys:
        QTest::keyClick(field(), up ? Qt::Key_PageUp : Qt::Key_PageDown);
        break;
    case Way::HomeEnd:
        QTest::keyClick(field(), up ? Qt::Key_Home : Qt::Key_End);
        break;
    case Way::HomePageDown:
        QTest::keyClick(field(), up ? Qt::Key_Home : Qt::Key_PageDown);
        break;
    case Way::Handle: {
        // The handle dragged to the bar's end.
        const QPoint from = barPart(QStyle::SC_ScrollBarSlider).center();
        const QRect groove = barPart(QStyle::SC_ScrollBarGroove);
        const QPoint to(from.x(), up ? groove.top() - 20 : groove.bottom() + 20);
        QTest::mousePress(bar(), Qt::LeftButton, {}, from);
        QTest::mouseMove(bar(), QPoint(from.x(), (from.y() + to.y()) / 2));
        QTest::mouseMove(bar(), to);
        QTest::mouseRelease(bar(), Qt::LeftButton, {}, to);
        break;
    }
    case Way::Trough:
        QTest::mouseClick(bar(), Qt::LeftButton, {}, barPart(up ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage).center());
        break;
    case Way::Arrows:
        QTest::mouseClick(bar(), Qt::LeftButton, {}, barPart(up ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine).center());
        break;
    case Way::BarMenu:
        QVERIFY(TestWidgets::chooseFromContextMenu(bar(), up ? QStringLiteral("Page up") : QStringLiteral("Page down"),
                                                   barPart(QStyle::SC_ScrollBarSlider).center()));
        break;
    case Way::BarValue: {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(bar());
        QVERIFY(i && i->valueInterface());
        const int now = i->valueInterface()->currentValue().toInt();
        i->valueInterface()->setCurrentValue(now + (up ? -bar()->pageStep() : bar()->pageStep()));
        break;
    }
    case Way::WheelOverBar:
        TestWidgets::wheel(bar(), bar()->rect().center(), QPoint(0, up ? 1 : -1));
        break;
    case Way::Wheel:
        TestWidgets::wheel(screen, QPoint(50, 50), QPoint(0, up ? 3 : -3));
        break;
    case Way::Find: {
        // The first line the buffer holds, or its newest.
        const QSet<int> numbers = held();
        const int target = up ? *std::min_element(numbers.cbegin(), numbers.cend()) : *std::max_element(numbers.cbegin(), numbers.cend());
        TestTerminal::views(m_w).SearchString = QStringLiteral("line ") + QString::number(target).rightJustified(7, u'0');
        TestTerminal::views(m_w).find();
        break;
    }
    case Way::Caret: {
        // To the start of the line before (or after) the insertion point's, as a screen reader
        // moves it.
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(field());
        QVERIFY(i && i->textInterface());
        QTextCursor c = field()->textCursor();
        c.clearSelection();
        c.movePosition(QTextCursor::StartOfBlock);
        c.movePosition(up ? QTextCursor::PreviousBlock : QTextCursor::NextBlock);
        i->textInterface()->setCursorPosition(c.position());
        break;
    }
    }
    // What the step queued (a move of the window runs from the event loop), then the tick.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    TestTerminal::connectionTick(m_w);
    settle();
}

QString tst_PlainViewScrollReach::stepUntil(Way way, bool up, const std::function<bool()>& done, QSet<int>& seen, QString& copy)
{
    using Place = std::tuple<qint64, int, int>;
    const auto place = [&] { return Place{part().windowStart(), bar()->value(), field()->textCursor().position()}; };
    int still = 0;
    for (Place before = place(); !done();) {
        step(way, up);
        if (QTest::currentTestFailed())
            return QStringLiteral("the step failed");
        const QString broken = replay(copy, up);
        if (!broken.isEmpty())
            return broken;
        seen |= shown();
        const Place now = place();
        // (A step at the window's edge may only queue its move: the next one shows it.)
        still = now == before ? still + 1 : 0;
        if (still > 2)
            return QStringLiteral("stopped: the window starts at %1, the scroll bar at %2 of %3..%4, the first line shown %5")
                .arg(std::get<0>(now))
                .arg(std::get<1>(now))
                .arg(bar()->minimum())
                .arg(bar()->maximum())
                .arg(shown().isEmpty() ? -1 : *std::min_element(shown().cbegin(), shown().cend()));
        before = now;
    }
    return QString();
}

QString tst_PlainViewScrollReach::replay(QString& copy, bool up)
{
    const QList<Told> told = std::exchange(g_told, {});
    // Each step told once: a removal and an insertion where it was, or that at the start and
    // again after the text kept between.
    QList<std::pair<int, int>> changes;  // where, and the length inserted
    for (const Told& t : told) {
        if (t.inserted && !changes.isEmpty() && changes.last().first == t.at && changes.last().second < 0)
            changes.last().second = int(t.text.size());
        else
            changes.append({t.at, t.inserted ? int(t.text.size()) : -1});
    }
    if (changes.size() > 2 || (changes.size() == 2 && changes[1].first <= changes[0].first + qMax(0, changes[0].second))) {
        QStringList heard;
        for (const Told& t : told)
            heard << QStringLiteral("%1 at %2 of %3").arg(t.inserted ? "insert" : "delete").arg(t.at).arg(t.text.size());
        return QStringLiteral("one step told in steps (%1, in a text of %2)").arg(heard.join(QStringLiteral("; "))).arg(copy.size());
    }
    for (qsizetype k = 0; k < told.size(); ++k) {
        const Told& t = told[k];
        if (t.at < 0 || t.at > copy.size())
            return QStringLiteral("an event out of the text");
        // A removal and an insertion where it was: the text replaced, from its first line on
        // (a window that shares no line with the one before).
        const bool replaced = !t.inserted && k + 1 < told.size() && told[k + 1].inserted && told[k + 1].at == t.at;
        if (t.inserted) {
            if (t.at != (up ? 0 : copy.size()))
                return QStringLiteral("lines inserted at %1 of %2: \"%3\"").arg(t.at).arg(copy.size()).arg(t.text.left(40));
            copy.insert(t.at, t.text);
        } else {
            if (copy.mid(t.at, t.text.size()) != t.text)
                return QStringLiteral("a removal of text that is not there: \"%1\"").arg(t.text.left(40));
            const bool atEdge = replaced ? t.at <= copy.indexOf(u'\n') : t.at == (up ? copy.size() - t.text.size() : 0);
            if (!atEdge)
                return QStringLiteral("lines removed at %1 of %2: \"%3\"").arg(t.at).arg(copy.size()).arg(t.text.left(40));
            copy.remove(t.at, t.text.size());
            if (replaced)
                copy.insert(t.at, told[++k].text);
        }
    }
    return QString();
}

void tst_PlainViewScrollReach::everyHeldLineIsReached_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("steps");
    const QList<std::pair<const char*, Look>> looks{{"plain", Look::Plain},
                                                    {"colours", Look::Colours},
                                                    {"time stamps", Look::Stamps},
                                                    {"keywords", Look::Keywords},
                                                    {"unwrapped", Look::Unwrapped},
                                                    {"direct append", Look::Direct}};
    const QList<std::tuple<const char*, Way, int>> ways{{"Page Up and Down", Way::PageKeys, StepsBoth},
                                                        {"Home and End", Way::HomeEnd, Jumps},
                                                        {"Home, then Page Down", Way::HomePageDown, StepsDown},
                                                        {"the handle dragged", Way::Handle, Jumps},
                                                        {"clicks beside the handle", Way::Trough, StepsBoth},
                                                        {"the arrows", Way::Arrows, StepsBoth},
                                                        {"the bar's menu", Way::BarMenu, StepsBoth},
                                                        {"the bar's value set by a reader", Way::BarValue, StepsBoth},
                                                        {"the wheel over the bar", Way::WheelOverBar, StepsBoth},
                                                        {"the wheel", Way::Wheel, StepsBoth},
                                                        {"Find", Way::Find, Jumps},
                                                        {"a reader's insertion point", Way::Caret, StepsBoth}};
    for (const auto& [lookName, look] : looks)
        for (const auto& [wayName, way, steps] : ways)
            QTest::addRow("%s, %s", lookName, wayName) << look << way << steps;
}

void tst_PlainViewScrollReach::everyHeldLineIsReached()
{
    QFETCH(Look, look);
    QFETCH(Way, way);
    QFETCH(int, steps);
    open(look);
    if (QTest::currentTestFailed())
        return;
    const QSet<int> numbers = held();
    const int first = *std::min_element(numbers.cbegin(), numbers.cend());
    const int last = *std::max_element(numbers.cbegin(), numbers.cend());
    QVERIFY(numbers.size() > 120 && last == kLines - 1);

    // Up to the buffer's first line.
    QSet<int> seen = shown();
    QString copy = readerText(field());
    g_told.clear();
    // (Text appended as it came holds more than the buffer: Home shows lines before it.)
    QString broken = stepUntil(way, true, [&] {
        const QSet<int> now = shown();
        return now.contains(first) || (!now.isEmpty() && *std::min_element(now.cbegin(), now.cend()) < first);
    }, seen, copy);
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("going up: ") + broken));
    QCOMPARE(copy, readerText(field()));
    // (Text appended as it came holds more than the buffer.)
    QVERIFY(look == Look::Direct || part().windowStart() <= part().index().textStart());
    // Smart pause: the user is away from the end (a Find moves the view, not the user).
    QCOMPARE(TestTerminal::views(m_w).pauseDisplay(), way != Way::Find);
    if (steps & StepsUp)
        QCOMPARE(numbers - seen, QSet<int>());

    // Down to its newest line, where the display goes on (Find leaves it running).
    seen = shown();
    broken = stepUntil(way, false, [&] {
        return shown().contains(last) && part().atEnd() && !TestTerminal::views(m_w).pauseDisplay();
    }, seen, copy);
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("going down: ") + broken));
    QCOMPARE(copy, readerText(field()));
    if (steps & StepsDown)
        QCOMPARE(numbers - seen, QSet<int>());
    // The next line shows.
    const QByteArray more = lines(kLines, 1);
    m_peer->send(more);
    m_sent += quint64(more.size());
    QVERIFY(WindowProgress::until(m_w, [&] { return shown().contains(kLines); }, "the next line"));
}

// Find while the display is paused and lines wait in the buffer: the view shows the hit, and
// a reader hears that once, whether the lines waiting left the window in the buffer (lines
// inserted at the start) or dropped it (the end brought up to the buffer, then the hit's
// window: all of it replaced).
void tst_PlainViewScrollReach::findWhilePausedIsToldOnce_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addRow("the window kept") << kBurst;
    QTest::addRow("the window dropped") << 3 * kLines;
}

void tst_PlainViewScrollReach::findWhilePausedIsToldOnce()
{
    QFETCH(int, waiting);
    open(Look::Plain);
    if (QTest::currentTestFailed())
        return;
    TestTerminal::views(m_w).doPauseDisplay(true);
    const QByteArray more = lines(kLines, waiting);
    m_peer->send(more);
    m_sent += quint64(more.size());
    QVERIFY(WindowProgress::tookIn(m_w, m_sent));
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
    QVERIFY(!shown().contains(kLines));
    const QSet<int> numbers = held();
    const int first = *std::min_element(numbers.cbegin(), numbers.cend());
    QString copy = readerText(field());
    g_told.clear();
    step(Way::Find, true);
    QVERIFY(shown().contains(first));
    const QString broken = replay(copy, true);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    QCOMPARE(copy, readerText(field()));
}

// Text appended as it came, line by line: the window grows past its size and its front is
// trimmed; each line is told once, as inserted at the end and the front removed.
void tst_PlainViewScrollReach::appendedAsItCameIsToldOnce()
{
    open(Look::Direct);
    if (QTest::currentTestFailed())
        return;
    const qint64 start = part().windowStart();
    QString copy = readerText(field());
    for (int line = kLines; part().windowStart() == start || line < kLines + 10; ++line) {
        QVERIFY2(line < kLines + 2 * int(PlainView::WindowLines), "the window's front was never trimmed");
        g_told.clear();
        TestTerminal::views(m_w).appendTextData(lines(line, 1));
        const QString broken = replay(copy, false);
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("line %1: ").arg(line) + broken));
    }
    QCOMPARE(copy, readerText(field()));
}

void tst_PlainViewScrollReach::pageUpWithoutTheSettingIsSent()
{
    AppPrefs::current()->Pref_UseScrollKeys = false;
    open(Look::Plain);
    if (QTest::currentTestFailed())
        return;
    const QSet<int> before = shown();
    const qint64 start = part().windowStart();
    QTest::keyClick(field(), Qt::Key_PageUp);
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->received(), QByteArray("\x0b"));
    QVERIFY(drainEventLoop());
    QCOMPARE(shown(), before);
    QCOMPARE(part().windowStart(), start);
}

// The window's top reached by Page Up (the insertion point on its first line) or by the scroll
// bar's own menu (a real nested loop) queues the move of the window; the next Page Up, or the
// wheel, at once or later, is not lost against the old window's top: it goes on up from the
// line that was at the top, a screen or three lines.
void tst_PlainViewScrollReach::nextPageUpAfterTheEdge_data()
{
    QTest::addColumn<bool>("barMenu");  // else Page Up, then Page Up; with it, then the wheel
    QTest::addColumn<int>("waitMs");
    for (bool barMenu : {false, true})
        for (int ms : {0, 50, 250})
            QTest::addRow("%s, %d ms", barMenu ? "the bar's menu, then the wheel" : "Page Up, then Page Up", ms) << barMenu << ms;
}

void tst_PlainViewScrollReach::nextPageUpAfterTheEdge()
{
    QFETCH(bool, barMenu);
    QFETCH(int, waitMs);
    open(Look::Plain);
    if (QTest::currentTestFailed())
        return;
    const auto topLine = [this] {
        const QSet<int> lines = shown();
        return lines.isEmpty() ? -1 : *std::min_element(lines.cbegin(), lines.cend());
    };
    const int edge = int(field()->document()->documentMargin()) + field()->fontMetrics().lineSpacing() / 2;
    const auto settle = [this] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        TestTerminal::connectionTick(m_w);
        QCoreApplication::processEvents();
    };
    // Up a page at a time until one reaches the window's top, which then holds the first line.
    bool atTop = false;
    for (int i = 0; i < 100 && !atTop; ++i) {
        if (i > 0)
            settle();
        if (barMenu)
            QVERIFY(TestWidgets::chooseFromContextMenu(bar(), QStringLiteral("Page up"), barPart(QStyle::SC_ScrollBarSlider).center()));
        else
            QTest::keyClick(field(), Qt::Key_PageUp);
        atTop = bar()->value() <= bar()->minimum() + edge;
    }
    QVERIFY2(atTop, "no page up reached the window's top");
    QVERIFY2(part().windowStart() > part().index().textStart(), "the window holds the first line");
    const int top = topLine();

    if (waitMs > 0)
        QTest::qWait(waitMs);
    if (barMenu)
        TestWidgets::wheel(field()->viewport(), QPoint(50, 50), QPoint(0, 3));
    else
        QTest::keyClick(field(), Qt::Key_PageUp);
    settle();
    // A page up (Page Up goes a screen, the wheel three lines): well above the old top line.
    const int lines = barMenu ? 3 : field()->viewport()->height() / field()->fontMetrics().lineSpacing();
    QVERIFY2(topLine() <= top - lines + 1,
             qPrintable(QStringLiteral("line %1 was at the top, then %2: not %3 lines up").arg(top).arg(topLine()).arg(lines)));
}

QUILLMAR_TEST_MAIN(tst_PlainViewScrollReach)
#include "tst_PlainViewScrollReach.moc"
