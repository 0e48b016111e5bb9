// The status bar's lights and quick menu as a screen reader sees them: what a click acts on
// is a named push button whose press action does what the click does (RTS, DTR, the break,
// the quick menu); the lights that only show a state are named indicators; no description
// carries a CR.
#include "FakeSerialBackend.h"
#include "PtyPair.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>

class tst_StatusLightsAccessible : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rolesAndNames_data();
    void rolesAndNames();
    void pressDoesWhatTheClickDoes();
    void noDescriptionCarriesACarriageReturn();

private:
    QWidget* control(const QString& which) const;
    std::unique_ptr<TestTerminal> m_t;
};

void tst_StatusLightsAccessible::init()
{
    TestSeams::reset();
    m_t = std::make_unique<TestTerminal>();
}

void tst_StatusLightsAccessible::cleanup()
{
    if (m_t->widget())
        TestTerminal::setClosing(m_t->control(), true);
    m_t.reset();
}

QWidget* tst_StatusLightsAccessible::control(const QString& which) const
{
    TerminalControl* t = m_t->control();
    const int index = which.right(1).toInt();
    if (which == QLatin1String("TX light"))
        return TestTerminal::txLight(t);
    if (which == QLatin1String("RX light"))
        return TestTerminal::rxLight(t);
    if (which.startsWith(QLatin1String("line light")))
        return TestTerminal::lineLED(t, index);
    if (which.startsWith(QLatin1String("line label")))
        return TestTerminal::lineStateLabel(t, index);
    if (which == QLatin1String("TX label"))
        return m_t->widget()->findChild<QLabel*>(QStringLiteral("labTX"));
    return TestTerminal::statusPopup(t);
}

void tst_StatusLightsAccessible::rolesAndNames_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    const int button = int(QAccessible::Button);
    const int indicator = int(QAccessible::Indicator);
    QTest::newRow("TX light") << "TX light" << button << "Transmit Data Indicator";
    QTest::newRow("TX label") << "TX label" << button << "TX";
    QTest::newRow("RX light") << "RX light" << indicator << "Receive Data Indicator";
    QTest::newRow("RTS light") << "line light 0" << button << "RTS - Request To Send";
    QTest::newRow("RTS label") << "line label 0" << button << "RTS";
    QTest::newRow("CTS light") << "line light 1" << indicator << "CTS - Clear To Send";
    QTest::newRow("DTR light") << "line light 2" << button << "DTR - Data Terminal Ready";
    QTest::newRow("DTR label") << "line label 2" << button << "DTR";
    QTest::newRow("DSR light") << "line light 3" << indicator << "DSR - Data Set Ready";
    QTest::newRow("DCD light") << "line light 4" << indicator << "DCD - Data Carrier Detect";
    QTest::newRow("RI light") << "line light 5" << indicator << "RI - Ring Indicator";
    QTest::newRow("quick menu") << "quick menu" << button << "Quick Menu";
}

void tst_StatusLightsAccessible::rolesAndNames()
{
    QFETCH(QString, which);
    QFETCH(int, role);
    QFETCH(QString, name);
    QWidget* w = control(which);
    QVERIFY(w);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    QVERIFY(a);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(a->text(QAccessible::Name), name);
    QVERIFY(!a->text(QAccessible::Description).contains(u'\r'));
    QAccessibleActionInterface* actions = a->actionInterface();
    const bool pressable = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    QCOMPARE(pressable, role == int(QAccessible::Button));
}

void tst_StatusLightsAccessible::pressDoesWhatTheClickDoes()
{
    TerminalControl* t = m_t->control();
    // A port in memory: a pty has no modem lines.
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto fake = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend* serial = fake.get();
    t->connection()->setSerialBackend(std::move(fake));
    t->settings<ConnectionSettings>().PortName = pty.pathA();
    t->connectPort();
    QVERIFY(t->portOpen());
    const auto press = [this](const QString& which) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control(which));
        QVERIFY(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };

    for (const auto& [which, line] : {std::pair{"line light 0", TerminalControl::Line::RTS},
                                      std::pair{"line label 0", TerminalControl::Line::RTS},
                                      std::pair{"line light 2", TerminalControl::Line::DTR},
                                      std::pair{"line label 2", TerminalControl::Line::DTR}}) {
        const bool before = t->lineState(line);
        press(QString::fromLatin1(which));
        QCOMPARE(t->lineState(line), !before);
        QCOMPARE(line == TerminalControl::Line::RTS ? serial->rts : serial->dtr, !before);
    }
    for (const char* which : {"TX light", "TX label"}) {
        const bool before = t->breakSet();
        press(QString::fromLatin1(which));
        QCOMPARE(t->breakSet(), !before);
        QCOMPARE(serial->breakOn, !before);
    }
    t->setBreak(false);

    ScriptedPrompter* prompter = TestSeams::prompter();
    prompter->answerMenu(QString());
    press(QStringLiteral("quick menu"));
    QVERIFY(prompter->questions().contains(QStringLiteral("menu")));
    QVERIFY(!prompter->lastMenu().isEmpty());
    t->disconnectPort();
}

void tst_StatusLightsAccessible::noDescriptionCarriesACarriageReturn()
{
    for (QWidget* w : TestTerminal::content(m_t->control())->findChildren<QWidget*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(!a || !a->text(QAccessible::Description).contains(u'\r'), qPrintable(w->objectName()));
    }
}

QUILLMAR_TEST_MAIN(tst_StatusLightsAccessible)
#include "tst_StatusLightsAccessible.moc"
