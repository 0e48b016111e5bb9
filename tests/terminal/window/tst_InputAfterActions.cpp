// No click on the terminal window is lost to a timing of its own: the next click comes 0, 50
// or 250 ms after the previous action ended, one that returned at once (a click) or one that
// ran a menu (a view's context menu, a real nested loop closed by a timer), and it is taken.
// Clicks come as the desktop delivers them, stamped with the time, so a quick second click on
// the same spot arrives as a double click. The status bar's RTS, DTR and TX lights toggle at
// every click; the hex view selects the byte clicked on another row, and its row only for a
// second click on the same row within its 300 ms (on the window's clock, moved with the wait).
// Pause Display chosen soon after the window was resized holds, though the end of a resize
// (told 150 ms after its last step) resumes a display paused before it.
#include "FakeSerialBackend.h"
#include "terminal/settings/SettingsDocument.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "controls/NewBevelButton.h"
#include "ScriptedPrompter.h"
#include "TestEvents.h"
#include "PtyPair.h"
#include "TestMain.h"
#include "TestSeams.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "controls/BetterToolbarButton.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/views/HexView.h"
#include "terminal/views/TerminalViews.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QTableWidget>

namespace InputAfterActions {

using TestWidgets::platformClick;
using TestWidgets::runContextMenu;

// The wait after the previous action: none at all for 0. The window's clock (a test double)
// moves with it.
void waitOnTheClock(int ms)
{
    if (ms <= 0)
        return;
    QTest::qWait(ms);
    TestSeams::clock()->advanceMicroseconds(qint64(ms) * 1000);
}

QString listed(const QList<int>& values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts.join(QLatin1String(", "));
}

}  // namespace InputAfterActions

using namespace InputAfterActions;

class tst_InputAfterActions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statusLightsTakeEveryClick_data();
    void statusLightsTakeEveryClick();
    void hexViewTakesEveryClick_data();
    void hexViewTakesEveryClick();
    void pauseHoldsAfterAResize_data();
    void pauseHoldsAfterAResize();
    void captureFolderChooserAfterAClick_data();
    void captureFolderChooserAfterAClick();
    void windowPositionAfterALoad_data();
    void windowPositionAfterALoad();

private:
    std::unique_ptr<TestTerminal> m_t;
    std::unique_ptr<PtyPair> m_pty;
    FakeSerialBackend* m_serial = nullptr;
};

void tst_InputAfterActions::init()
{
    TestSeams::reset();
    m_t = std::make_unique<TestTerminal>();
    TerminalControl* t = m_t->control();
    // A port in memory behind the window, open: a pty has no modem lines.
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    auto fake = std::make_unique<FakeSerialBackend>();
    m_serial = fake.get();
    t->connection()->setSerialBackend(std::move(fake));
    t->settings<ConnectionSettings>().PortName = m_pty->pathA();
    t->connectPort();
    QVERIFY(t->portOpen());
    m_t->widget()->resize(700, 500);
    m_t->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_t->widget()));
}

void tst_InputAfterActions::cleanup()
{
    if (m_t && m_t->widget()) {
        if (m_t->control()->portOpen())
            m_t->control()->disconnectPort();
        TestTerminal::setClosing(m_t->control(), true);
    }
    m_t.reset();
    m_pty.reset();
    m_serial = nullptr;
}

void tst_InputAfterActions::statusLightsTakeEveryClick_data()
{
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<int>("waitMs");
    for (const char* light : {"RTS light", "DTR label", "TX light"})
        for (const char* previous : {"a click on it", "the view's context menu"})
            for (int ms : {0, 50, 250})
                QTest::newRow(qPrintable(QStringLiteral("%1 after %2, %3 ms").arg(light, previous).arg(ms)))
                    << QString::fromLatin1(light) << QString::fromLatin1(previous) << ms;
}

void tst_InputAfterActions::statusLightsTakeEveryClick()
{
    QFETCH(QString, light);
    QFETCH(QString, previous);
    QFETCH(int, waitMs);
    TerminalControl* t = m_t->control();
    QWidget* target = light.startsWith(QLatin1String("RTS"))   ? static_cast<QWidget*>(TestTerminal::lineLED(t, 0))
                      : light.startsWith(QLatin1String("DTR")) ? static_cast<QWidget*>(TestTerminal::lineStateLabel(t, 2))
                                                                : static_cast<QWidget*>(TestTerminal::txLight(t));
    const auto state = [&] {
        if (light.startsWith(QLatin1String("RTS")))
            return t->lineState(TerminalControl::Line::RTS);
        if (light.startsWith(QLatin1String("DTR")))
            return t->lineState(TerminalControl::Line::DTR);
        return t->breakSet();
    };
    const QPoint middle = target->rect().center();

    if (previous.startsWith(QLatin1String("a click"))) {
        const bool before = state();
        platformClick(target, middle);
        QCOMPARE(state(), !before);
    } else {
        QVERIFY2(runContextMenu(TestTerminal::textField(t)->viewport()), "the view showed no context menu");
    }
    const bool before = state();
    waitOnTheClock(waitMs);
    platformClick(target, middle);
    QVERIFY2(state() == !before, qPrintable(QStringLiteral("%1 clicked after %2 stayed %3")
                                                .arg(light, previous, before ? QStringLiteral("on") : QStringLiteral("off"))));
    t->setBreak(false);
}

void tst_InputAfterActions::hexViewTakesEveryClick_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<bool>("sameRow");
    QTest::addColumn<int>("waitMs");
    for (int ms : {0, 50, 250}) {
        const QString wait = QStringLiteral(", %1 ms").arg(ms);
        QTest::newRow(qPrintable(QStringLiteral("a byte on another row after a click") + wait)) << "a click" << false << ms;
        QTest::newRow(qPrintable(QStringLiteral("a byte on another row after the context menu") + wait))
            << "the context menu" << false << ms;
        QTest::newRow(qPrintable(QStringLiteral("the same row again after a click") + wait)) << "a click" << true << ms;
    }
}

void tst_InputAfterActions::hexViewTakesEveryClick()
{
    QFETCH(QString, previous);
    QFETCH(bool, sameRow);
    QFETCH(int, waitMs);
    TerminalControl* t = m_t->control();
    TestTerminal::views(t).switchViewerMode(1);
    t->injectReceived(QByteArray(200, 'x'));
    TestTerminal::receivePipeline(t).flushDisplay();
    QTableWidget* list = TestTerminal::hexTable(t);
    const HexView& hex = TestTerminal::views(t).hex();
    const int n = hex.bytesPerRowValue();
    QVERIFY(n >= 4 && list->rowCount() >= 3);
    const QFontMetricsF fm(list->font());
    // The middle of byte i's pair on a row.
    const auto at = [&](int row, int i) {
        return QPoint(int(fm.horizontalAdvance(QStringLiteral("00 ").repeated(i))) + 5 + 3,
                      list->rowViewportPosition(row) + list->rowHeight(row) / 2);
    };
    QWidget* viewport = list->viewport();

    // The first click, well after any earlier one.
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    platformClick(viewport, at(0, 2));
    QCOMPARE(hex.selection(), QList<int>({2, -1}));
    if (previous == QLatin1String("the context menu"))
        QVERIFY2(runContextMenu(viewport), "the hex view showed no context menu");

    waitOnTheClock(waitMs);
    const int row = sameRow ? 0 : 1;
    platformClick(viewport, at(row, 3));
    const QList<int> expected = sameRow ? QList<int>{0, n - 1} : QList<int>{n + 3, -1};
    QVERIFY2(hex.selection() == expected,
             qPrintable(QStringLiteral("a click on byte 3 of row %1 after %2: selected %3, not %4")
                            .arg(row)
                            .arg(previous, listed(hex.selection()), listed(expected))));
}

void tst_InputAfterActions::pauseHoldsAfterAResize_data()
{
    QTest::addColumn<bool>("menu");  // the view's context menu ran after the resize
    QTest::addColumn<int>("waitMs");
    for (bool menu : {false, true})
        for (int ms : {0, 50, 250})
            QTest::addRow("%s, %d ms", menu ? "a resize, then the view's context menu" : "a resize", ms) << menu << ms;
}

void tst_InputAfterActions::pauseHoldsAfterAResize()
{
    QFETCH(bool, menu);
    QFETCH(int, waitMs);
    TerminalControl* t = m_t->control();
    AppPrefs::current()->Pref_SmartPause = true;
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    t->injectReceived(lines);
    QVERIFY(TestTerminal::drawCaughtUp(t));
    QTimer* resized = TestTerminal::resizedTimer(t);
    QVERIFY(QTest::qWaitFor([&] { return !resized->isActive(); }, 10000));
    QVERIFY(!TestTerminal::views(t).pauseDisplay());

    m_t->widget()->resize(m_t->widget()->width() + 40, m_t->widget()->height() + 30);
    QVERIFY2(QTest::qWaitFor([&] { return resized->isActive(); }, 10000), "the resize was not seen");
    if (menu)
        QVERIFY2(runContextMenu(TestTerminal::textField(t)->viewport()), "the view showed no context menu");
    waitOnTheClock(waitMs);
    // The toolbar's Pause (Pause Display toggles, and a resize may have paused the display
    // already by moving the view off its end).
    TerminalCommands& commands = TestTerminal::commands(t);
    commands.toolbarAction(commands.toolButton(QStringLiteral("PauseOn")));
    QVERIFY(TestTerminal::views(t).pauseDisplay());
    // The resize told, then the connection timer's look at the view.
    QVERIFY(QTest::qWaitFor([&] { return !resized->isActive(); }, 10000));
    TestTerminal::connectionTick(t);
    QVERIFY2(TestTerminal::views(t).pauseDisplay(), "Pause Display chosen after the resize did not hold");
}

// Connection Options' "..." for the capture folder opens its chooser in the next pass. A
// second click 0, 50 or 250 ms after the first returned (its chooser still to come at once;
// a real chooser would be open over the dialog) or after its chooser closed: one while the
// chooser is to come is the same click, a later one opens the chooser again.
void tst_InputAfterActions::captureFolderChooserAfterAClick_data()
{
    QTest::addColumn<bool>("closed");  // the first chooser had closed
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<int>("choosers");
    for (bool closed : {false, true})
        for (int ms : {0, 50, 250})
            QTest::addRow("%s, %d ms", closed ? "a click whose chooser closed" : "a click", ms)
                << closed << ms << (closed || ms > 0 ? 2 : 1);
}

void tst_InputAfterActions::captureFolderChooserAfterAClick()
{
    QFETCH(bool, closed);
    QFETCH(int, waitMs);
    QFETCH(int, choosers);
    TerminalControl* t = m_t->control();
    TestTerminal::openOptions(t, false);
    auto* d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(t));
    QVERIFY(d);
    d->lbPages()->setCurrentRow(d->GetPageIndex(QStringLiteral("File Capture")));
    auto* button = qobject_cast<NewBevelButton*>(d->control(QStringLiteral("btnCapturePath")));
    QVERIFY(button && button->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(d));
    ScriptedPrompter* prompter = TestSeams::prompter();
    for (int i = 0; i < choosers; ++i)
        prompter->answerFile(QString());  // cancelled
    const auto asked = [&] { return prompter->questions().filter(QStringLiteral("Capture File Path")).size(); };
    const QPoint middle = button->mCanvas()->rect().center();

    platformClick(button->mCanvas(), middle);
    if (closed)
        QVERIFY(QTest::qWaitFor([&] { return asked() == 1; }, 5000));
    waitOnTheClock(waitMs);
    platformClick(button->mCanvas(), middle);
    QVERIFY(QTest::qWaitFor([&] { return asked() >= choosers; }, 5000));
    QVERIFY(drainEventLoop());
    QCOMPARE(asked(), choosers);
    d->btnCancel()->click();
}

// A settings file with a window position puts the window there, and again 100 ms later (the
// desktop may have moved it meanwhile). Keys typed and a click on a status light 0, 50 or
// 250 ms after the load are taken, and the window ends where the file says.
void tst_InputAfterActions::windowPositionAfterALoad_data()
{
    QTest::addColumn<int>("waitMs");
    for (int ms : {0, 50, 250})
        QTest::addRow("%d ms", ms) << ms;
}

void tst_InputAfterActions::windowPositionAfterALoad()
{
    QFETCH(int, waitMs);
    TerminalControl* t = m_t->control();
    QWidget* w = m_t->widget();
    const QRect stored(w->x() + 30, w->y() + 20, 640, 420);
    // The desktop moves it elsewhere right after the load, as a placing one does.
    TestTerminal::settingsDocument(t).ApplySettings(QStringLiteral("WindowPosition = %1,%2,%3,%4\n")
                                                        .arg(stored.x())
                                                        .arg(stored.y())
                                                        .arg(stored.width())
                                                        .arg(stored.height()));
    const QRect placed = w->geometry();
    w->move(placed.topLeft() + QPoint(15, 15));
    waitOnTheClock(waitMs);
    const bool before = t->lineState(TerminalControl::Line::RTS);
    QWidget* light = TestTerminal::lineLED(t, 0);
    platformClick(light, light->rect().center());
    QTest::keyClicks(TestTerminal::textField(t), QStringLiteral("ok"));
    QCOMPARE(t->lineState(TerminalControl::Line::RTS), !before);
    QVERIFY(QTest::qWaitFor([&] { return w->geometry() == placed; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return m_serial->written.endsWith("ok"); }, 5000));
}

QUILLMAR_TEST_MAIN(tst_InputAfterActions)
#include "tst_InputAfterActions.moc"
