// The status bar's lights and quick menu as a screen reader sees them: each light and its
// label are one node, the light a check box named by the label and checked while lit; the
// lights a click acts on (TX, RTS, DTR) have a press action that does what the click does,
// the others are read-only; the quick menu is a push button; no description carries a CR.
// What reaches the screen reader's own bus is tested in tst_StatusLightsAtspi.
#include "FakeSerialBackend.h"
#include "PtyPair.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>

// Each test gets its own terminal window from init(), finds a status bar widget through control()
// and asks Qt for that widget's accessibility interface directly, so no assistive technology has
// to run. Expected roles, names and press actions come from a data table, while the tests about
// line states first open a port through openFakePort() and drive or read its backend. The window
// and the pty pair are members shared by the helpers, and cleanup() closes the port before it
// releases them.
class tst_StatusLightsAccessible : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rolesAndNames_data();
    void rolesAndNames();
    void oneNodePerLight();
    void pressDoesWhatTheClickDoes();
    void checkedWhileLit();
    void noDescriptionCarriesACarriageReturn();

private:
    QWidget* control(const QString& which) const;
    // A port in memory behind the window, open: a pty has no modem lines.
    FakeSerialBackend* openFakePort();
    std::unique_ptr<TestTerminal> m_t;
    std::unique_ptr<PtyPair> m_pty;
};

void tst_StatusLightsAccessible::init()
{
    // The seams are reset before the window is built, so it starts without the scripted answers of
    // an earlier test or data row.
    TestSeams::reset();
    m_t = std::make_unique<TestTerminal>();
}

void tst_StatusLightsAccessible::cleanup()
{
    if (m_t->widget()) {
        if (m_t->control()->portOpen())
            m_t->control()->disconnectPort();
        TestTerminal::setClosing(m_t->control(), true);
    }
    // The window goes before the pty pair, whose path its connection was given as port name.
    m_t.reset();
    m_pty.reset();
}

// Returns null when no pty can be made or the port does not open, so callers check the result
// before use. The pointer is borrowed: the connection owns the backend.
FakeSerialBackend* tst_StatusLightsAccessible::openFakePort()
{
    TerminalControl* t = m_t->control();
    m_pty = std::make_unique<PtyPair>();
    if (!m_pty->isValid())
        return nullptr;
    auto fake = std::make_unique<FakeSerialBackend>();
    // Taken before the move below, which leaves the unique_ptr empty.
    FakeSerialBackend* serial = fake.get();
    // The backend has to be in place before connectPort(), so that the port is opened on it.
    t->connection()->setSerialBackend(std::move(fake));
    t->settings<ConnectionSettings>().PortName = m_pty->pathA();
    t->connectPort();
    return t->portOpen() ? serial : nullptr;
}

QWidget* tst_StatusLightsAccessible::control(const QString& which) const
{
    TerminalControl* t = m_t->control();
    // The last character is the line's index: "line light 4" gives 4. For names without a digit
    // toInt() gives 0, which is then not used.
    const int index = which.right(1).toInt();
    if (which == QLatin1String("TX light"))
        return TestTerminal::txLight(t);
    if (which == QLatin1String("RX light"))
        return TestTerminal::rxLight(t);
    if (which.startsWith(QLatin1String("line light")))
        return TestTerminal::lineLED(t, index);
    // Any name not matched above ends here, so the table's "quick menu" needs no test of its own.
    return TestTerminal::statusPopup(t);
}

void tst_StatusLightsAccessible::rolesAndNames_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pressable");
    // Roles are held as int to match the column's type and the cast in rolesAndNames().
    const int button = int(QAccessible::Button);
    const int checkBox = int(QAccessible::CheckBox);
    QTest::newRow("TX light") << "TX light" << checkBox << "TX" << true;
    QTest::newRow("RX light") << "RX light" << checkBox << "RX" << false;
    // The digit is the index handed to lineLED(). Of the six lines, 0 and 2 are the ones that can
    // be pressed.
    QTest::newRow("RTS light") << "line light 0" << checkBox << "RTS" << true;
    QTest::newRow("CTS light") << "line light 1" << checkBox << "CTS" << false;
    QTest::newRow("DTR light") << "line light 2" << checkBox << "DTR" << true;
    QTest::newRow("DSR light") << "line light 3" << checkBox << "DSR" << false;
    QTest::newRow("DCD light") << "line light 4" << checkBox << "DCD" << false;
    QTest::newRow("RI light") << "line light 5" << checkBox << "RI" << false;
    QTest::newRow("quick menu") << "quick menu" << button << "Quick Menu" << true;
}

void tst_StatusLightsAccessible::rolesAndNames()
{
    QFETCH(QString, which);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, pressable);
    QWidget* w = control(which);
    QVERIFY(w);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    QVERIFY(a);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(a->text(QAccessible::Name), name);
    QVERIFY(!a->text(QAccessible::Description).contains(u'\r'));
    QAccessibleActionInterface* actions = a->actionInterface();
    // A widget without an action interface counts as not pressable, so RX passes either with none
    // or with one that lacks the press action.
    QCOMPARE(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()), pressable);
    // A light says whether it is lit; its label is part of it, not a node of its own.
    if (qobject_cast<LED*>(w)) {
        QVERIFY(a->state().checkable);
        // The state flags are bit-fields, so this one is cast to bool for QCOMPARE, which wants
        // both sides of one type.
        QCOMPARE(bool(a->state().readOnly), !pressable);
        const auto labels = a->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        // Each relation is a pair of the related interface and the relation's kind; the first half
        // is the label.
        QAccessibleInterface* label = labels.first().first;
        QCOMPARE(label->text(QAccessible::Name), name);
        QVERIFY(label->state().invisible);
        QVERIFY(!label->actionInterface() || label->actionInterface()->actionNames().isEmpty());
    }
}

void tst_StatusLightsAccessible::oneNodePerLight()
{
    TerminalControl* t = m_t->control();
    // A widget that is not on screen reports itself invisible, and the filter below would then
    // drop the lights as well as their labels.
    m_t->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_t->widget()));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(TestTerminal::content(t));
    QVERIFY(bar);
    const QList<std::pair<QWidget*, QWidget*>> lights{
        {TestTerminal::txLabel(t), TestTerminal::txLight(t)}, {TestTerminal::rxLabel(t), TestTerminal::rxLight(t)},
        {TestTerminal::lineStateLabel(t, 0), TestTerminal::lineLED(t, 0)},
        {TestTerminal::lineStateLabel(t, 1), TestTerminal::lineLED(t, 1)},
        {TestTerminal::lineStateLabel(t, 2), TestTerminal::lineLED(t, 2)},
        {TestTerminal::lineStateLabel(t, 3), TestTerminal::lineLED(t, 3)},
        {TestTerminal::lineStateLabel(t, 4), TestTerminal::lineLED(t, 4)},
        {TestTerminal::lineStateLabel(t, 5), TestTerminal::lineLED(t, 5)}};
    for (const auto& [caption, light] : lights) {
        QVERIFY(caption && light);
        QStringList shown;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* child = bar->child(i);
            if (child && (child->object() == caption || child->object() == light) && !child->state().invisible)
                shown << child->text(QAccessible::Name);
        }
        // Exactly one name may remain: if the label and the light of TX were both exposed, the
        // list would be TX, TX, and if neither were, it would be empty.
        QCOMPARE(shown, QStringList{static_cast<QLabel*>(caption)->text()});
    }
}

void tst_StatusLightsAccessible::pressDoesWhatTheClickDoes()
{
    TerminalControl* t = m_t->control();
    FakeSerialBackend* serial = openFakePort();
    QVERIFY(serial);
    const auto press = [this](const QString& which) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control(which));
        QVERIFY(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };

    for (const auto& [which, line] : {std::pair{"line light 0", TerminalControl::Line::RTS},
                                      std::pair{"line light 2", TerminalControl::Line::DTR}}) {
        // The state is read first and its opposite expected, so the check holds whatever the line
        // starts as.
        const bool before = t->lineState(line);
        press(QString::fromLatin1(which));
        QCOMPARE(t->lineState(line), !before);
        // The window's own state could change without reaching the port, so the backend's copy is
        // compared too.
        QCOMPARE(line == TerminalControl::Line::RTS ? serial->rts : serial->dtr, !before);
    }
    const bool before = t->breakSet();
    press(QStringLiteral("TX light"));
    QCOMPARE(t->breakSet(), !before);
    QCOMPARE(serial->breakOn, !before);
    t->setBreak(false);

    ScriptedPrompter* prompter = TestSeams::prompter();
    // The answer is queued before the press, because the press itself raises the menu question.
    prompter->answerMenu(QString());
    press(QStringLiteral("quick menu"));
    QVERIFY(prompter->questions().contains(QStringLiteral("menu")));
    QVERIFY(!prompter->lastMenu().isEmpty());
}

void tst_StatusLightsAccessible::checkedWhileLit()
{
    TerminalControl* t = m_t->control();
    FakeSerialBackend* serial = openFakePort();
    QVERIFY(serial);
    ConnectionIndicators& lights = TestTerminal::indicators(t);
    const auto lit = [this](const QString& which) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control(which));
        return a && a->state().checked;
    };

    // RTS and DTR get opposite values, as do CTS and DSR below, so a light stuck on or stuck off
    // fails one of the four checks.
    t->setLineState(TerminalControl::Line::RTS, true);
    t->setLineState(TerminalControl::Line::DTR, false);
    serial->setInputLines(true, false, false, false);
    // The lights are brought up to date by a direct call, so the checks need no waiting.
    lights.checkLineStates(false);
    QVERIFY(lit("line light 0"));   // RTS
    QVERIFY(lit("line light 1"));   // CTS
    QVERIFY(!lit("line light 2"));  // DTR
    QVERIFY(!lit("line light 3"));  // DSR

    // Pressed, RTS goes out, and its light with it.
    QAccessible::queryAccessibleInterface(control("line light 0"))->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    lights.checkLineStates(false);
    QVERIFY(!lit("line light 0"));

    // Lights TX without any data being sent; RX must stay dark, which shows that the two are told
    // apart.
    lights.showSending();
    QVERIFY(lit("TX light"));
    QVERIFY(!lit("RX light"));
}

void tst_StatusLightsAccessible::noDescriptionCarriesACarriageReturn()
{
    // findChildren() descends through all levels, so widgets nested inside others are checked too.
    // One without an accessibility interface passes, and a failure prints the widget's object
    // name.
    for (QWidget* w : TestTerminal::content(m_t->control())->findChildren<QWidget*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(!a || !a->text(QAccessible::Description).contains(u'\r'), qPrintable(w->objectName()));
    }
}

QUILLMAR_TEST_MAIN(tst_StatusLightsAccessible)
#include "tst_StatusLightsAccessible.moc"
