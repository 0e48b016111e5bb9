// Error messages: a modal message with one "OK" button, or a desktop notification when
// asked and allowed; the terminal's error log either way; nothing modal while automation
// runs; terminals kept on top are released while a message is up.
#include "TestMain.h"
#include "app/App.h"
#include "TestTerminal.h"
#include "ui/Globals.h"
#include "ui/NotificationsGlobals.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/FrameSettings.h"

// Calls App::ErrorMessage with and without a terminal and reads where the message went: to the
// scripted prompter, the notifier or the terminal's receive buffer. init empties those records
// before each row, so counts can be compared directly. Settings and flags on App are not part of
// that reset as far as the tests rely on it, so each test sets the ones it needs.
class tst_ErrorMessage : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSeams::reset(); }
    void dialogOrNotification_data();
    void dialogOrNotification();
    void keepOnTopReleasedWhileShown();
    void iconNames();
};

void tst_ErrorMessage::dialogOrNotification_data()
{
    QTest::addColumn<bool>("withTerminal");
    QTest::addColumn<bool>("asNotification");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QString>("notification");  // title|text, empty: none
    QTest::newRow("dialog, no terminal") << false << false << false << false << 1 << "";
    QTest::newRow("dialog over terminal") << true << false << false << false << 1 << "";
    // The title is the terminal's window name, the text the message and the explanation with a
    // space between them. Without a terminal, as in the next row, the title is the program's name.
    QTest::newRow("notification allowed") << true << true << true << false << 0 << "modem|Port lost The port went away.";
    QTest::newRow("notification without terminal") << false << true << true << false << 0 << "Quillmar|Port lost The port went away.";
    // A notification that is not allowed does not turn into a dialog: neither shows, and the line
    // in the terminal's log is what remains.
    QTest::newRow("notification not allowed") << true << true << false << false << 0 << "";
    QTest::newRow("automation: no dialog") << true << false << false << true << 0 << "";
}

void tst_ErrorMessage::dialogOrNotification()
{
    QFETCH(bool, withTerminal);
    QFETCH(bool, asNotification);
    QFETCH(bool, allowed);
    QFETCH(bool, scripted);
    QFETCH(int, dialogs);
    QFETCH(QString, notification);

    App* app = App::instance();
    app->Pref_AllowNotifications = allowed;
    app->ScriptIsRunning = scripted;
    std::unique_ptr<TestTerminal> term(withTerminal ? new TestTerminal : nullptr);
    if (term) {
        // The notification is titled "modem", so the " *" at the end has to be dropped on the way.
        term->widget()->setWindowTitle(QStringLiteral("modem *"));
        (*term)->settings<ConnectionSettings>().ErrorsLogToWindow = true;
    }
    app->ErrorMessage(QStringLiteral("Quillmar - Warning (modem)"), QStringLiteral("Port lost"),
                      QStringLiteral("The port went away."), term ? term->control() : nullptr,
                      asNotification, 3);
    // Cleared before the first check, since a failed one returns at once and would leave
    // automation switched on for the next row.
    app->ScriptIsRunning = false;

    const QList<Prompter::Message> shown = TestSeams::prompter()->messages();
    QCOMPARE(shown.size(), dialogs);
    if (dialogs) {
        QCOMPARE(shown.first().buttons, QStringList{QStringLiteral("OK")});
        // Icon number 3 in the call arrives as Stop; number 0 gives None, as
        // keepOnTopReleasedWhileShown checks.
        QCOMPARE(shown.first().icon, Prompter::Icon::Stop);
        QCOMPARE(shown.first().title, QStringLiteral("Quillmar - Warning (modem)"));
        QCOMPARE(shown.first().explanation, QStringLiteral("The port went away."));
        QCOMPARE(shown.first().parent, term ? term->widget() : nullptr);
    }
    const auto notes = TestSeams::notifier()->notes;
    QCOMPARE(notes.isEmpty(), notification.isEmpty());
    if (!notes.isEmpty())
        QCOMPARE(notes.first().first + QLatin1Char('|') + notes.first().second, notification);
    if (term) {
        // The terminal's error log got the line, titled with the window's name.
        const QByteArray logged = (*term)->receiveBuffer()->data();
        // Checked in every row with a terminal, so also where a notification took the place of the
        // dialog and where automation kept it away.
        QVERIFY2(logged.contains("Quillmar - Warning (modem)") && logged.contains("Port lost")
                     && logged.contains("The port went away."),
                 logged.constData());
    }
}

void tst_ErrorMessage::keepOnTopReleasedWhileShown()
{
    // Two windows, of which one keeps on top, to tell a general release from a restore that looks
    // at each window's setting.
    TestTerminal onTop, normal;
    onTop->settings<FrameSettings>().KeepOnTop = true;
    onTop.widget()->show();
    normal.widget()->show();
    TestSeams::desktop()->calls.clear();  // opening applies each window's stay-on-top setting
    QVERIFY(Globals::TopMostWindowsExist());
    App::instance()->ErrorMessage(QStringLiteral("t"), QStringLiteral("m"), QString(), nullptr, false, 0);
    // Both released before the message, only the one that keeps on top restored after it.
    QCOMPARE(TestSeams::desktop()->calls, (QStringList{"onTop 0", "onTop 0", "onTop 1"}));
    QCOMPARE(TestSeams::prompter()->messages().first().icon, Prompter::Icon::None);
    // With the setting off again no such window is left, though both are still open.
    onTop->settings<FrameSettings>().KeepOnTop = false;
    QVERIFY(!Globals::TopMostWindowsExist());
}

void tst_ErrorMessage::iconNames()
{
    QCOMPARE(NotificationsGlobals::IconName(0), QStringLiteral("None"));
    QCOMPARE(NotificationsGlobals::IconName(3), QStringLiteral("Error"));
}

QUILLMAR_TEST_MAIN(tst_ErrorMessage)
#include "tst_errormessage.moc"
