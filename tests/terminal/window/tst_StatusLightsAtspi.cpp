// The status bar's lights as a screen reader gets them over AT-SPI: the program runs on its
// own X server (Xvfb) and session bus, with the accessibility bus a desktop starts for a
// screen reader, and this test reads its tree and hears its state changes over that bus.
// Each light is one check box named by its label, checked while lit, read-only unless a
// click acts on it (those keep their press action). RX, lit by a TCP peer on 127.0.0.1, is
// heard going on and off, and a light flashing with every byte tells the bus at most once
// every LED::AnnounceMs, its last word being the state it is left in.
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestRegistry.h"
#include "controls/LED.h"

#include <QHash>
#include <QTest>
#include <memory>

class tst_StatusLightsAtspi : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase();
    void cleanupTestCase();
    void lightsAreCheckBoxes_data();
    void lightsAreCheckBoxes();
    void rxHeardGoingOnAndOff();
    void flashingLightTellsTheBusBoundedly();

private:
    // Waits until the RX light's last word on the bus is unlit and its state says so.
    bool rxSettlesUnlit();

    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiReader* m_reader = nullptr;  // the desktop's
    QHash<QString, AtspiNode> m_lights;  // by name
};

void tst_StatusLightsAtspi::initTestCase()
{
    QVERIFY2(m_desktop.start(), m_desktop.error().constData());
    m_reader = &m_desktop.reader();
    // Before the program starts, which asks the registry what is listened for.
    QVERIFY2(m_reader->listenForStateChanges(), qPrintable(m_reader->lastError()));
    // The connection timer at its fastest: the lights go out within a tick of the last byte.
    QVERIFY2(m_desktop.runProgram(QStringLiteral("AutoConnect = true\nRefreshInterval = 10\n")), m_desktop.error().constData());

    // The program's tree, once its status bar is there.
    const QStringList names{"TX", "RX", "RTS", "CTS", "DTR", "DSR", "DCD", "RI"};
    QStringList shownTwice;
    QVERIFY2(QTest::qWaitFor([&] {
        m_lights.clear();
        for (const AtspiNode& app : m_reader->applications())
            for (const AtspiNode& node : m_reader->tree(app))
                if (const QString name = m_reader->name(node); names.contains(name)) {
                    if (!m_reader->states(node).contains(Atspi::StateShowing))
                        continue;  // a label that the light speaks for
                    if (m_lights.contains(name))
                        shownTwice << name;
                    m_lights.insert(name, node);
                }
        return m_lights.size() == names.size();
    }, 40000), qPrintable(QStringList(m_lights.keys()).join(u' ')));
    QVERIFY2(shownTwice.isEmpty(), qPrintable(shownTwice.join(u' ')));
}

void tst_StatusLightsAtspi::cleanupTestCase()
{
    m_desktop.stopProgram();
}

void tst_StatusLightsAtspi::lightsAreCheckBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pressable");  // a click sets a break or toggles the line
    for (const char* name : {"TX", "RTS", "DTR"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char* name : {"RX", "CTS", "DSR", "DCD", "RI"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void tst_StatusLightsAtspi::lightsAreCheckBoxes()
{
    QFETCH(QString, name);
    QFETCH(bool, pressable);
    const AtspiNode light = m_lights.value(name);
    QVERIFY(light.isValid());
    QCOMPARE(m_reader->role(light), uint(Atspi::RoleCheckBox));
    QCOMPARE(m_reader->name(light), name);
    const QSet<int> states = m_reader->states(light);
    QVERIFY(states.contains(Atspi::StateVisible));
    QVERIFY(!states.contains(Atspi::StateChecked));  // nothing sent or received yet
    QCOMPARE(states.contains(Atspi::StateReadOnly), !pressable);
    QCOMPARE(m_reader->actions(light).contains(QStringLiteral("Press")), pressable);
}

bool tst_StatusLightsAtspi::rxSettlesUnlit()
{
    const AtspiNode rx = m_lights.value(QStringLiteral("RX"));
    return QTest::qWaitFor([&] {
        const auto told = m_reader->stateChanges(QStringLiteral("checked"), rx);
        return !told.isEmpty() && told.last().value == 0 && !m_reader->states(rx).contains(Atspi::StateChecked);
    }, LED::AnnounceMs + 10000);
}

void tst_StatusLightsAtspi::rxHeardGoingOnAndOff()
{
    const AtspiNode rx = m_lights.value(QStringLiteral("RX"));
    QVERIFY(!m_reader->states(rx).contains(Atspi::StateChecked));
    m_reader->clearStateChanges();
    // A steady stream keeps the light lit; sent until the state says so.
    bool lit = false;
    for (int i = 0; i < 500 && !lit; ++i) {
        m_desktop.peer().send("x");
        QTest::qWait(10);  // the peer's pace
        lit = m_reader->states(rx).contains(Atspi::StateChecked);
    }
    QVERIFY2(lit, "RX never read as checked");
    QVERIFY(QTest::qWaitFor([&] { return !m_reader->stateChanges(QStringLiteral("checked"), rx).isEmpty(); }, 10000));
    QCOMPARE(m_reader->stateChanges(QStringLiteral("checked"), rx).first().value, 1);
    QVERIFY(rxSettlesUnlit());
}

void tst_StatusLightsAtspi::flashingLightTellsTheBusBoundedly()
{
    const AtspiNode rx = m_lights.value(QStringLiteral("RX"));
    QVERIFY(rxSettlesUnlit());
    // One byte every few connection-timer ticks lights RX and puts it out again each time.
    m_reader->clearStateChanges();
    const qint64 start = m_reader->elapsed();
    for (int i = 0; i < 16; ++i) {
        m_desktop.peer().send("x");
        QTest::qWait(200);  // the peer's pace
    }
    const qint64 flashing = m_reader->elapsed() - start;
    QVERIFY(rxSettlesUnlit());
    const auto told = m_reader->stateChanges(QStringLiteral("checked"), rx);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.first().value, 1);
    // The first change at once, then at most one per interval up to one interval after the
    // last flash (the stream plus a tick or two).
    const qint64 bound = (flashing + 500) / LED::AnnounceMs + 2;
    qInfo("RX: %lld changes told in %lld ms of flashing", qint64(told.size()), flashing);
    QVERIFY2(told.size() <= bound, qPrintable(QStringLiteral("%1 changes told in %2 ms").arg(told.size()).arg(flashing)));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_StatusLightsAtspi)
#include "tst_StatusLightsAtspi.moc"
