// A terminal window and its smaller windows as a screen reader reads and hears them over
// AT-SPI: the program runs on its own X server (Xvfb) and session bus, with the
// accessibility bus a desktop starts for a screen reader; keys are typed with xdotool, menu
// items pressed as a screen reader's command presses them, and a TCP peer on 127.0.0.1
// sends. Each arrival in the plain view is heard as its own text inserted at the end, nothing
// deleted; once the buffer is full (the peer keeping pace with the view), as the oldest text
// removed from the top, told with that text, and its own inserted at the end, no old text
// told again. The status text's name changes at most once a second while the peer floods,
// its last word the count shown; the hex view's cells have their bytes as name and text;
// About and Send String are dialogs, About's web link is named and Tab reaches it; Help >
// Check for Update... with no server answering says it could not check.
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestRegistry.h"
#include "controls/LED.h"
#include "prefs/PreferencesNew.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The receive buffer, which the plain view shows.
constexpr int kBufferBytes = 10000;

}  // namespace

class tst_ScreenReaderAtspi : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase();
    void cleanupTestCase();
    void arrivalsAreHeardAsTheirTextAlone();
    void hexCellsHaveTheirBytesAsText();
    void pastTheBufferOnlyTheTopGoes();
    void statusNameChangesAtMostOnceASecond();
    void aboutIsADialogWhoseLinkTabReaches();
    void checkForUpdateSaysItCouldNotCheck();
    void sendStringIsADialog();

private:
    void type(const QString& keys);
    // Chooses an item of a menu of the terminal window's menu bar; true once `done` holds.
    bool choose(const QString& menu, const QString& item, const std::function<bool()>& done);
    // The program's shown top-level window whose name begins so; waited for.
    AtspiNode window(const QString& namePrefix, int timeoutMs = 60000);
    // The first node of the program's windows' trees, the newest window first, that the
    // predicate takes; waited for.
    AtspiNode find(const std::function<bool(const AtspiNode&, uint role)>& take, int timeoutMs = 60000);
    AtspiNode findNamed(uint role, const QString& name, int timeoutMs = 60000);
    // The events the program sent before it answered a call are all recorded.
    bool heardAll();
    // Sends bytes from the peer, counted.
    void send(const QByteArray& bytes);
    // The shown plain view, waited for.
    AtspiNode plainView();

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    AtspiNode m_app;
    AtspiNode m_menuBar;  // the terminal window's
    QByteArray m_sent;  // every byte the peer sent
};

void tst_ScreenReaderAtspi::initTestCase()
{
    QVERIFY2(m_desktop.start(), m_desktop.error().constData());
    m_reader = &m_desktop.reader();
    // Before the program starts, which asks the registry what is listened for.
    QVERIFY2(m_reader->listen({QStringLiteral("object:text-changed"), QStringLiteral("object:property-change:accessible-name")}),
             qPrintable(m_reader->lastError()));

    // The update server's place holds nobody; the check at start stays silent about it.
    PreferencesNew prefs(QStringLiteral("Quillmar"));
    prefs.Put(QStringLiteral("Pref_AllowNotifications"), false);
    prefs.Put(QStringLiteral("Pref_UpdateCheck"), true);
    prefs.Put(QStringLiteral("Pref_UpdateServer"), QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort()));
    QVERIFY(prefs.WriteFile());
    QVERIFY2(m_desktop.runProgram(QStringLiteral("AutoConnect = true\nShowConnectionTimer = false\nShowRxTxByteCounts = true\n"
                                                 "RXBufferSize = %1\n").arg(kBufferBytes)),
             m_desktop.error().constData());
    m_app = m_desktop.application();
    QVERIFY2(m_app.isValid(), "the program never joined the accessibility bus");
}

void tst_ScreenReaderAtspi::cleanupTestCase()
{
    m_desktop.stopProgram();
}

void tst_ScreenReaderAtspi::type(const QString& keys)
{
    m_desktop.type(keys);
}

bool tst_ScreenReaderAtspi::choose(const QString& menu, const QString& item, const std::function<bool()>& done)
{
    if (!m_menuBar.isValid())
        m_menuBar = find([](const AtspiNode&, uint role) { return role == Atspi::RoleMenuBar; });
    return m_desktop.choose(m_menuBar, menu, item, done);
}

AtspiNode tst_ScreenReaderAtspi::window(const QString& namePrefix, int timeoutMs)
{
    return m_desktop.window(namePrefix, timeoutMs);
}

AtspiNode tst_ScreenReaderAtspi::find(const std::function<bool(const AtspiNode&, uint role)>& take, int timeoutMs)
{
    return m_desktop.find(m_app, take, timeoutMs);
}

AtspiNode tst_ScreenReaderAtspi::findNamed(uint role, const QString& name, int timeoutMs)
{
    return find([&](const AtspiNode& n, uint r) {
        return r == role && m_reader->name(n) == name && m_reader->states(n).contains(Atspi::StateShowing);
    }, timeoutMs);
}

bool tst_ScreenReaderAtspi::heardAll()
{
    return m_desktop.heardAll(m_app);
}

void tst_ScreenReaderAtspi::send(const QByteArray& bytes)
{
    m_desktop.peer().send(bytes);
    m_sent += bytes;
}

AtspiNode tst_ScreenReaderAtspi::plainView()
{
    return find([&](const AtspiNode& n, uint role) {
        return role == Atspi::RoleText && m_reader->name(n).startsWith(QLatin1String("Received Text"))
               && m_reader->states(n).contains(Atspi::StateShowing);
    });
}

void tst_ScreenReaderAtspi::arrivalsAreHeardAsTheirTextAlone()
{
    const AtspiNode view = plainView();
    QVERIFY2(view.isValid(), "no plain view shown");
    send("first line\r\nsecond ");
    QVERIFY(QTest::qWaitFor([&] { return m_reader->text(view) == QLatin1String("first line\nsecond "); }, 10000));
    QVERIFY(heardAll());

    // Each arrival: the text it adds, inserted where the text ends; the line it goes on is not
    // said again.
    const QList<std::pair<QByteArray, QString>> arrivals{{"part\r\nthird", "part\nthird"}, {" and more\r\n", " and more\n"}};
    QString shown = m_reader->text(view);
    for (const auto& [bytes, added] : arrivals) {
        m_reader->clearEvents();
        send(bytes);
        QVERIFY(QTest::qWaitFor([&] { return m_reader->text(view) == shown + added; }, 10000));
        QVERIFY(heardAll());
        QString inserted;
        int at = int(shown.size());
        for (const AtspiReader::Event& e : m_reader->events(QStringLiteral("TextChanged"), view)) {
            QVERIFY2(e.detail == QLatin1String("insert"),
                     qPrintable(QStringLiteral("%1 at %2: \"%3\"").arg(e.detail).arg(e.detail1).arg(e.value)));
            QCOMPARE(e.detail1, at);
            QCOMPARE(e.detail2, int(e.value.size()));
            inserted += e.value;
            at += int(e.value.size());
        }
        // (The text area's events give a line end as a paragraph separator.)
        QCOMPARE(inserted.replace(QChar(QChar::ParagraphSeparator), u'\n'), added);
        shown += added;
    }
}

void tst_ScreenReaderAtspi::hexCellsHaveTheirBytesAsText()
{
    AtspiNode table;
    const bool chosen = choose(QStringLiteral("View"), QStringLiteral("Hex"), [&] {
        table = findNamed(Atspi::RoleTable, QStringLiteral("Received Data in Hex"), 1);
        return table.isValid();
    });
    QVERIFY2(chosen && table.isValid(), "View > Hex showed no table");
    QCOMPARE(m_reader->columnCount(table), 2);
    QVERIFY(QTest::qWaitFor([&] { return m_reader->rowCount(table) > 0; }, 10000));

    // Row by row, the pairs and the characters (control codes as ".") of every byte received.
    QString pairs, characters;
    for (int row = 0; row < m_reader->rowCount(table); ++row) {
        for (int column = 0; column < 2; ++column) {
            const AtspiNode cell = m_reader->cellAt(table, row, column);
            QVERIFY(cell.isValid());
            QCOMPARE(m_reader->role(cell), uint(Atspi::RoleTableCell));
            const QString name = m_reader->name(cell);
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("cell %1, %2").arg(row).arg(column)));
            QCOMPARE(m_reader->text(cell), name);
            (column == 0 ? pairs : characters) += name;
            if (column == 0 && !name.endsWith(u' '))
                pairs += u' ';
        }
    }
    QString wantPairs, wantCharacters;
    for (const char c : std::as_const(m_sent)) {
        wantPairs += QStringLiteral("%1 ").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
        wantCharacters += quint8(c) < 32 ? QChar(u'.') : QChar(QLatin1Char(c));
    }
    QCOMPARE(pairs, wantPairs);
    QCOMPARE(characters, wantCharacters);
    QVERIFY(!m_reader->cellAt(table, m_reader->rowCount(table), 0).isValid());
    // Back to the plain view: the hidden table is left as small as it is.
    QVERIFY(choose(QStringLiteral("View"), QStringLiteral("Plain Text"), [&] {
        return !m_reader->states(table).contains(Atspi::StateShowing);
    }));
}

void tst_ScreenReaderAtspi::pastTheBufferOnlyTheTopGoes()
{
    const AtspiNode view = plainView();
    QVERIFY2(view.isValid(), "no plain view shown");
    // The view shows what the buffer holds, its line ends as LF.
    const auto heldText = [&] {
        QByteArray held = m_sent.right(kBufferBytes);
        held.replace("\r\n", "\n").replace('\r', '\n');
        return QString::fromLatin1(held);
    };
    // Past the buffer at a steady pace, in lines of 80 bytes: all of them fit in the text
    // area's window, which grows with each arrival, and each arrival below cuts the oldest
    // line somewhere in its middle.
    for (int i = 0; 400 * i < 2 * kBufferBytes; ++i) {
        QByteArray lines;
        for (int line = 0; line < 5; ++line)
            lines += "fill " + QByteArray::number(100000 + 5 * i + line) + ' ' + QByteArray(60, char('a' + (5 * i + line) % 26)) +
                     " end\r\n";
        send(lines);
        QVERIFY2(QTest::qWaitFor([&] { return m_reader->text(view) == heldText(); }, 30000),
                 qPrintable(QStringLiteral("after %1 bytes: %2").arg(m_sent.size()).arg(m_reader->text(view).left(200))));
    }
    QVERIFY(heardAll());

    // Each arrival: the oldest characters removed from the top, the new text inserted at the
    // end; nothing else, no old text told again.
    QString shown = m_reader->text(view);
    const QList<QByteArray> arrivals{"one 1 abcdefghijklmnopqrstuvwxyz0123\r\n", "two 2 short\r\n", "three 3 begins ",
                                     "and ends\r\nfour 4 ", "after a longer wait of forty-two bytes\r\n"};
    for (const QByteArray& bytes : arrivals) {
        m_reader->clearEvents();
        send(bytes);
        QVERIFY2(QTest::qWaitFor([&] { return m_reader->text(view) == heldText(); }, 10000),
                 qPrintable(m_reader->text(view).right(200)));
        QVERIFY(heardAll());
        // What the reader heard, told again in order on the text it had: removals from the top
        // with the text they took, insertions at the end.
        const QList<AtspiReader::Event> changes = m_reader->events(QStringLiteral("TextChanged"), view);
        QStringList told;
        for (const AtspiReader::Event& e : changes)
            told << QStringLiteral("%1 at %2: \"%3\"").arg(e.detail).arg(e.detail1).arg(e.value.left(90));
        const QString heardAs = QString::fromLatin1(bytes.trimmed()) + QStringLiteral(" was heard as: ") + told.join(QStringLiteral("; "));
        QString heard = shown;
        int removed = 0;
        for (const AtspiReader::Event& e : changes) {
            QString value = e.value;
            value.replace(QChar(QChar::ParagraphSeparator), u'\n');
            QCOMPARE(e.detail2, int(value.size()));
            if (e.detail == QLatin1String("delete")) {
                QVERIFY2(e.detail1 == 0, qPrintable(heardAs));
                QVERIFY2(value == heard.left(e.detail2), qPrintable(heardAs + QStringLiteral("; removed: ") + heard.left(e.detail2)));
                heard.remove(0, e.detail2);
                removed += e.detail2;
            } else {
                QVERIFY2(e.detail == QLatin1String("insert") && e.detail1 == heard.size(), qPrintable(heardAs));
                heard += value;
            }
        }
        QCOMPARE(heard, heldText());
        QVERIFY2(removed > 0, bytes.constData());
        shown = heard;
    }
}

void tst_ScreenReaderAtspi::statusNameChangesAtMostOnceASecond()
{
    const QRegularExpression counts(QStringLiteral("^Connected, (.*) / .* bytes$"));
    const AtspiNode status = find([&](const AtspiNode& n, uint role) {
        return role == Atspi::RoleLabel && counts.match(m_reader->name(n)).hasMatch();
    });
    QVERIFY2(status.isValid(), "no status text with the byte counts");
    const auto countTold = [&](const QString& name) {
        return counts.match(name).captured(1).remove(QRegularExpression(QStringLiteral("\\D"))).toLongLong();
    };

    // A flood from the peer changes the count at every tick.
    m_reader->clearEvents();
    QElapsedTimer flood;
    flood.start();
    for (int i = 0; i < 150; ++i) {
        send(QByteArray(400, 'x') + "\r\n");
        QTest::qWait(20);  // the peer's pace
    }
    const qint64 floodMs = flood.elapsed();
    // The last word is the count shown, once the interval after the flood has run.
    QVERIFY2(QTest::qWaitFor([&] { return countTold(m_reader->name(status)) == m_sent.size(); }, LED::AnnounceMs + 10000),
             qPrintable(m_reader->name(status)));
    QTest::qWait(LED::AnnounceMs + 200);
    QVERIFY(heardAll());
    const QList<AtspiReader::Event> told = m_reader->events(QStringLiteral("PropertyChange"), status);
    QVERIFY(!told.isEmpty());
    QCOMPARE(countTold(m_reader->name(status)), qint64(m_sent.size()));
    // The first change at once, then at most one a second up to one second after the flood.
    // On a loaded machine the program may take the flood in over longer than the peer took
    // to send it: the span is the longer of the two.
    const qint64 spanMs = std::max(floodMs, told.last().ms - told.first().ms);
    const qint64 bound = (spanMs + 500) / LED::AnnounceMs + 2;
    qInfo("status: %lld name changes told over %lld ms (flood %lld ms)", qint64(told.size()), spanMs, floodMs);
    QVERIFY2(told.size() <= bound, qPrintable(QStringLiteral("%1 name changes over %2 ms").arg(told.size()).arg(spanMs)));
}

void tst_ScreenReaderAtspi::aboutIsADialogWhoseLinkTabReaches()
{
    AtspiNode about;
    const bool chosen = choose(QStringLiteral("Help"), QStringLiteral("About Quillmar"), [&] {
        about = window(QStringLiteral("About Quillmar"), 1);
        return about.isValid();
    });
    QVERIFY2(chosen && about.isValid(), "Help > About opened no window");
    QCOMPARE(m_reader->role(about), uint(Atspi::RoleDialog));

    const AtspiNode link = findNamed(Atspi::RoleLink, QStringLiteral("Quillmar on the web"));
    QVERIFY2(link.isValid(), "About has no named link");
    QVERIFY(m_reader->states(link).contains(Atspi::StateFocusable));
    QVERIFY(m_reader->actions(link).contains(QStringLiteral("Press")));
    bool reached = false;
    for (int tab = 0; tab < 6 && !reached; ++tab) {
        type(QStringLiteral("Tab"));
        reached = QTest::qWaitFor([&] { return m_reader->states(link).contains(Atspi::StateFocused); }, 1000);
    }
    QVERIFY2(reached, "Tab never reached the link");
    type(QStringLiteral("Escape"));
    QVERIFY(QTest::qWaitFor([&] { return !m_reader->children(m_app).contains(about); }, 10000));
}

void tst_ScreenReaderAtspi::checkForUpdateSaysItCouldNotCheck()
{
    // Nothing was said of the check at start.
    QVERIFY2(!m_desktop.program().output().contains("asking:"), m_desktop.program().output().constData());
    QVERIFY2(choose(QStringLiteral("Help"), QStringLiteral("Check for Update..."),
                    [&] { return m_desktop.program().output().contains("asking: \"Could not check for updates.\""); }),
             m_desktop.program().output().constData());
    // The message names the reason.
    const AtspiNode reason = find([&](const AtspiNode& n, uint role) {
        return role == Atspi::RoleLabel && m_reader->name(n).startsWith(QLatin1String("127.0.0.1 could not be reached"));
    });
    QVERIFY2(reason.isValid(), "the message gives no reason");
    const AtspiNode message = window(QStringLiteral("Quillmar"));
    QVERIFY(message.isValid());
    type(QStringLiteral("Return"));
    QVERIFY(QTest::qWaitFor([&] { return !m_reader->states(message).contains(Atspi::StateShowing); }, 10000));
}

void tst_ScreenReaderAtspi::sendStringIsADialog()
{
    type(QStringLiteral("ctrl+t"));
    const AtspiNode sendString = window(QStringLiteral("Send String"));
    QVERIFY2(sendString.isValid(), "Ctrl+T opened no Send String window");
    QCOMPARE(m_reader->role(sendString), uint(Atspi::RoleDialog));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ScreenReaderAtspi)
#include "tst_ScreenReaderAtspi.moc"
