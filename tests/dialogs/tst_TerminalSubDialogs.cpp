// The settings dialogs a terminal window shows over itself (TCP configuration and custom
// port from its quick menu, the capture file name, the file-transfer protocol), each the
// real window answered by a script: what they write into the window, their titles, the
// binding cleared when they close, the window going away while one is open, and the names
// they produce put to use: a TCP client and server, a pty as the custom port, and the
// window's file-transfer commands asking with the protocol dialog before lrzsz takes the files.
#include "PtyPair.h"
#include "TestPython.h"
#include "TestWidgets.h"
#include "SubDialogScript.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/TerminalConnection.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "controls/NumberField.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/TerminalSubDialogs.h"
#include "dialogs/connoptions/ConnOptionsFakes.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winTCPconfig.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/XferTestSupport.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/FrameSettings.h"
#include "terminal/settings/TransmitSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>

// Drives the settings sub-dialogs of a terminal window through scripts and checks what they leave
// in that window. A test queues its script with answerModal before the step that opens the dialog,
// because the script has to be waiting when the modal dialog comes up. The script gets the live
// dialog, notes what it shows in the test's locals and operates it; the test compares those locals
// and the window's settings afterwards. init gives each test a new terminal on the port "NULL" and
// cleanup discards it. The later tests come in through the options dialog or a menu command and
// then use real sockets and ptys.
class tst_TerminalSubDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tcpConfigurationFromTheWindow_data();
    void tcpConfigurationFromTheWindow();
    void customPortFromTheWindow_data();
    void customPortFromTheWindow();
    void captureFilename_data();
    void captureFilename();
    void fileXferProtocol_data();
    void fileXferProtocol();
    void staysOnTopWithAWindowThatDoes();
    void windowGoneWhileADialogRuns_data();
    void windowGoneWhileADialogRuns();
    void tcpClientFromTheOptionsDialogConnects();
    void tcpServerNameTakesAClient();
    void customPortOpensAPty();
    void invalidNameFromTheOptionsDialogIsRefused();
    void transferCommandsAskWithTheDialog();

private:
    // Waits up to 5 s, with events running, until the queued scripts and answers are used up. It
    // serves the tests that open a dialog indirectly, by choosing a row or a menu command, where
    // nothing returned to the test says that the dialog has been and gone.
    static bool answered() { return QTest::qWaitFor([] { return TestSeams::prompter()->allAnswersUsed(); }, 5000); }
    // The window as its dialogs see it.
    DialogTerminal& terminal() const { return *DialogTerminal::of(m_window); }
    TerminalControl* m_w = nullptr;
    // Turns null by itself when the window is destroyed, which windowGoneWhileADialogRuns tests
    // for. terminal() looks the window up through this pointer and dereferences the result, so it
    // may be called only while the window lives.
    QPointer<QWidget> m_window;
};

void tst_TerminalSubDialogs::init()
{
    // Comes before the terminal is created, so that prompts and desktop calls noted during an
    // earlier test do not count in this one; some tests expect exactly one message.
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    // The trailing " *" is there on purpose: the titles are expected to end in "(Lab bench)", so
    // each title check also shows that the marker is dropped.
    m_window->setWindowTitle(QStringLiteral("Lab bench *"));
}

void tst_TerminalSubDialogs::cleanup()
{
    // data() is null here after a test that destroyed the window, so discard has to cope with a
    // terminal whose window has already gone.
    TestTerminal::discard(m_w, m_window.data());
}

void tst_TerminalSubDialogs::tcpConfigurationFromTheWindow_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("address");  // typed over the field; "-" leaves it
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("after");
    QTest::newRow("serial port opens on the defaults, OK") << "/dev/ttyS0" << "-" << "ok" << "TCP:127.0.0.1:1025";
    // Only the address is typed over; port 23 must come through from the old name, giving
    // "TCP:example.test:23".
    QTest::newRow("client edited") << "TCP:10.0.0.5:23" << "example.test" << "ok" << "TCP:example.test:23";
    // OK with an address that is refused changes nothing at all: the old address and the old port
    // both stay.
    QTest::newRow("IPv6 refused: name kept") << "TCP:10.0.0.5:23" << "fe80::1" << "ok" << "TCP:10.0.0.5:23";
    QTest::newRow("Cancel: name kept") << "TCPSERVER:5000" << "-" << "cancel" << "TCPSERVER:5000";
    QTest::newRow("Escape: name kept") << "NULL" << "x" << "escape" << "NULL";
}

void tst_TerminalSubDialogs::tcpConfigurationFromTheWindow()
{
    QFETCH(QString, portName);
    QFETCH(QString, address);
    QFETCH(QString, button);
    QFETCH(QString, after);
    // Set before the dialog opens, as this is the name it takes its starting values from.
    m_w->settings<ConnectionSettings>().PortName = portName;
    QString title;
    bool bound = false;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& tcp = static_cast<winTCPconfig&>(sub);
        title = tcp.windowTitle();
        // Has to be read inside the script: the binding exists only while the dialog is open, and
        // the check after the call expects it to be cleared.
        bound = terminal().boundDialog() == &sub;
        QStringList actions;
        if (address != "-")
            actions << "type:" + address;
        // The closing button goes last, after any typing. For "client edited" the list is
        // {"type:example.test", "ok"}; for a row with "-" it is the button alone.
        actions << button;
        return SubDialogScript::act(sub, tcp.txtIP(), actions);
    });
    // True is expected for the Cancel and Escape rows too. The result says that the window is
    // still there and the caller may go on, not that the user accepted.
    QVERIFY(TerminalSubDialogs::tcpConfiguration(terminal()));
    QCOMPARE(m_w->settings<ConnectionSettings>().PortName, after);
    QCOMPARE(title, QString("TCP Configuration (Lab bench)"));
    QVERIFY(bound);
    QVERIFY(!terminal().boundDialog());
    // Catches a dialog that was closed but not deleted: it would stay on as a hidden child of the
    // window, one more for each opening.
    QVERIFY(m_window->findChildren<SettingsSubDialog*>().isEmpty());
}

void tst_TerminalSubDialogs::customPortFromTheWindow_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("after");
    // Two blanks in front and one behind are typed around the name and must be gone from the
    // stored one.
    QTest::newRow("typed, trimmed") << "" << QStringList{"type:  /dev/ttyX7 ", "return"} << "/dev/ttyX7";
    // Cancel differs here from the TCP dialog: it does not keep the old name but stores an empty
    // one, so "/dev/ttyX1" is lost.
    QTest::newRow("Cancel empties") << "/dev/ttyX1" << QStringList{"cancel"} << "";
    QTest::newRow("OK unedited keeps") << "/dev/ttyX1" << QStringList{"ok"} << "/dev/ttyX1";
}

void tst_TerminalSubDialogs::customPortFromTheWindow()
{
    QFETCH(QString, start);
    QFETCH(QStringList, actions);
    QFETCH(QString, after);
    // customPortName() hands out a reference, so the start value is written straight into the
    // window's state, where the dialog finds it.
    terminal().customPortName() = start;
    QString title;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        title = sub.windowTitle();
        return SubDialogScript::act(sub, static_cast<winCustomPort&>(sub).txtPort(), actions);
    });
    QVERIFY(TerminalSubDialogs::customPort(terminal()));
    QCOMPARE(terminal().customPortName(), after);
    QCOMPARE(m_w->settings<ConnectionSettings>().PortName, QString("NULL"));  // the quick menu decides what the name becomes
    QCOMPARE(title, QString("Custom Serial Port (Lab bench)"));
    QVERIFY(!terminal().boundDialog());
}

void tst_TerminalSubDialogs::captureFilename_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("after");
    // The same text is set as the starting name in captureFilename(); the two literals must stay
    // equal or the first row fails.
    const QString generated = "Capture 2024-05-01 10-11-12-345.txt";
    QTest::newRow("Enter keeps the generated name") << QStringList{"return"} << generated;
    QTest::newRow("typed name as it stands") << QStringList{"type:run1.log", "ok"} << "run1.log";
    // Unlike the custom port name, a capture name is not trimmed: both blanks at each end survive.
    QTest::newRow("blanks kept") << QStringList{"type:  a b  ", "ok"} << "  a b  ";
    QTest::newRow("nothing expanded") << QStringList{"type:%d {x}.txt", "return"} << "%d {x}.txt";
    QTest::newRow("emptied") << QStringList{"clear", "ok"} << "";
    // Escape neither closes the dialog nor undoes the typing, so the "ok" that follows still
    // stores "late.txt".
    QTest::newRow("Escape does nothing") << QStringList{"type:late.txt", "escape", "ok"} << "late.txt";
}

void tst_TerminalSubDialogs::captureFilename()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, after);
    terminal().customCaptureName() = "Capture 2024-05-01 10-11-12-345.txt";
    QString title;
    bool wholeSelected = false, openAfterEscape = false;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& capture = static_cast<winCaptureFilename&>(sub);
        title = capture.windowTitle();
        // The whole name has to be selected as the dialog opens, so that typing replaces the
        // generated name instead of adding to it.
        wholeSelected = capture.txtFilename()->selectedText() == terminal().customCaptureName();
        QStringList before = actions;
        // Splits the actions after "escape" to look at the dialog in between. For
        // {"type:late.txt", "escape", "ok"} the index is 1: the first two run, the dialog must
        // still be open, then the rest, {"ok"}, closes it.
        const qsizetype escape = before.indexOf("escape");
        if (escape >= 0) {
            SubDialogScript::act(sub, capture.txtFilename(), before.mid(0, escape + 1));
            openAfterEscape = capture.isVisible() && !capture.isFinished();
            before = before.mid(escape + 1);
        }
        return SubDialogScript::act(sub, capture.txtFilename(), before);
    });
    QVERIFY(TerminalSubDialogs::captureFilename(terminal()));
    QCOMPARE(terminal().customCaptureName(), after);
    QCOMPARE(title, QString("Autocapture Filename (Lab bench)"));
    QVERIFY(wholeSelected);
    if (actions.contains("escape"))
        QVERIFY(openAfterEscape);
    QVERIFY(!terminal().boundDialog());
}

void tst_TerminalSubDialogs::fileXferProtocol_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("mode");           // the window's before
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("caption");    // the OK caption as it opens
    QTest::addColumn<int>("choose");         // row chosen; -1 none
    QTest::addColumn<QString>("chosenCaption");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<bool>("abort");
    const QStringList all{"Raw", "XMODEM", "XMODEM-CRC", "XMODEM-1K", "YMODEM"};
    // Receiving offers no "Raw", so its rows lie one below the mode numbers: mode 4 is row 3, and
    // row 0 stands for mode 1.
    const QStringList noRaw = all.mid(1);
    QTest::newRow("send raw") << "SEND" << 0 << all << 0 << "Select File..." << -1 << "" << "ok" << 0 << false;
    QTest::newRow("send YMODEM, pick XMODEM") << "SEND" << 4 << all << 4 << "Select File(s)..." << 1
                                             << "Select File..." << "return" << 1 << false;
    QTest::newRow("send, pick YMODEM") << "SEND" << 2 << all << 2 << "Select File..." << 4 << "Select File(s)..."
                                      << "ok" << 4 << false;
    // Mode 0 has no row when receiving. The dialog falls back to row 0, "XMODEM", and OK then
    // stores mode 1, so the window's mode changes although nothing was chosen.
    QTest::newRow("receive after raw") << "RECV" << 0 << noRaw << 0 << "Select Destination..." << -1 << "" << "ok"
                                       << 1 << false;
    QTest::newRow("receive YMODEM") << "RECV" << 4 << noRaw << 3 << "Select Destination..." << -1 << "" << "ok"
                                    << 4 << false;
    // A row is chosen before Cancel so that there is a change to throw away: row 0 would have
    // stored mode 0, but mode 3 stays and the abort flag is left set.
    QTest::newRow("Cancel keeps the mode") << "SEND" << 3 << all << 3 << "Select File..." << 0 << "Select File..."
                                           << "cancel" << 3 << true;
    QTest::newRow("Escape keeps the mode") << "RECV" << 2 << noRaw << 1 << "Select Destination..." << 3
                                           << "Select Destination..." << "escape" << 2 << true;
    // A task that is neither "SEND" nor "RECV" gets the full list, as sending does, but its
    // caption is "Select File(s)..." even on row 3, where sending shows "Select File...".
    QTest::newRow("other task: all rows, mode = row") << "PUT" << 3 << all << 3 << "Select File(s)..." << -1 << ""
                                                      << "ok" << 3 << false;
}

void tst_TerminalSubDialogs::fileXferProtocol()
{
    QFETCH(QString, task);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    QFETCH(QString, caption);
    QFETCH(int, choose);
    QFETCH(QString, chosenCaption);
    QFETCH(QString, button);
    QFETCH(int, modeAfter);
    QFETCH(bool, abort);
    m_w->settings<TransmitSettings>().FileXferMode = mode;
    // Cleared first, so that a true value seen while the dialog is open can only have been set by
    // this call.
    TestTerminal::fileTransfer(m_w)->state().FileXferAbort = false;
    QStringList shownRows;
    // Starts at a value that no data row expects, so a script that never ran cannot pass as a
    // match.
    int shownSelected = -2;
    QString shownCaption, afterChoice, title, tooltip;
    bool abortWhileOpen = false;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& x = static_cast<winFileXferConfig&>(sub);
        for (int i = 0; i < x.rProtocol()->count(); ++i)
            shownRows << x.rProtocol()->rowText(i);
        shownSelected = x.rProtocol()->selectedIndex();
        shownCaption = x.btnOK()->text();
        title = x.windowTitle();
        tooltip = x.rProtocol()->toolTip();
        abortWhileOpen = TestTerminal::fileTransfer(m_w)->state().FileXferAbort;
        if (choose >= 0) {
            // A real click, so that the dialog's own reaction to the choice changes the OK
            // caption, which is read right after it.
            x.rProtocol()->button(choose)->click();
            afterChoice = x.btnOK()->text();
        }
        return SubDialogScript::act(sub, nullptr, {button});
    });
    QVERIFY(TerminalSubDialogs::fileXferProtocol(terminal(), task));
    QCOMPARE(shownRows, rows);
    QCOMPARE(shownSelected, selected);
    QCOMPARE(shownCaption, caption);
    if (choose >= 0)
        QCOMPARE(afterChoice, chosenCaption);
    // The flag is already set while the dialog is open and only OK clears it. However else the
    // dialog ends, the transfer counts as aborted.
    QVERIFY(abortWhileOpen);
    QCOMPARE(m_w->settings<TransmitSettings>().FileXferMode, modeAfter);
    QCOMPARE(TestTerminal::fileTransfer(m_w)->state().FileXferAbort, abort);
    QCOMPARE(title, QString("File Transfer (Lab bench)"));
    QCOMPARE(tooltip.count('\n'), 19);  // 20 lines
    QVERIFY(tooltip.startsWith("Raw:\n- Sends single files"));
    QVERIFY(!terminal().boundDialog());
}

// Any terminal window that keeps itself on top is enough to put a dialog on top, even one that
// belongs to another window; otherwise the dialog could open hidden behind it. The test runs once
// with the other window's flag set and once without.
void tst_TerminalSubDialogs::staysOnTopWithAWindowThatDoes()
{
    // A terminal that keeps itself on top, and another that does not.
    TerminalControl* onTopTerminal = TestTerminal::create();
    QPointer<QWidget> onTop = onTopTerminal->widget();
    onTopTerminal->settings<ConnectionSettings>().PortName = "NULL";
    onTopTerminal->settings<FrameSettings>().KeepOnTop = true;
    onTop->show();
    m_window->show();
    // Cleared after both windows are shown, so that the calls checked below come from opening the
    // dialog and not from showing the windows.
    TestSeams::desktop()->calls.clear();
    TestSeams::prompter()->answerModal([](QDialog& sub) { return SubDialogScript::act(sub, nullptr, {"ok"}); });
    QVERIFY(TerminalSubDialogs::fileXferProtocol(terminal(), "SEND"));
    QVERIFY(TestSeams::desktop()->calls.contains("onTop 1"));
    onTopTerminal->settings<FrameSettings>().KeepOnTop = false;
    TestSeams::desktop()->calls.clear();
    TestSeams::prompter()->answerModal([](QDialog& sub) { return SubDialogScript::act(sub, nullptr, {"ok"}); });
    QVERIFY(TerminalSubDialogs::customPort(terminal()));
    QVERIFY(!TestSeams::desktop()->calls.contains("onTop 1"));
    // This second terminal is not the one cleanup discards, so the test marks it as closing and
    // deletes its window itself.
    TestTerminal::setClosing(onTopTerminal, true);
    delete onTop.data();
}

void tst_TerminalSubDialogs::windowGoneWhileADialogRuns_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("how");
    for (const char* dialog : {"tcp", "port", "capture", "transfer"}) {
        QTest::addRow("%s, window destroyed", dialog) << dialog << "destroy";
        QTest::addRow("%s, window closing", dialog) << dialog << "closing";
    }
}

// While a dialog is open its window is either deleted or marked as closing. In both cases the call
// must return false, even though the script reports the dialog as accepted.
void tst_TerminalSubDialogs::windowGoneWhileADialogRuns()
{
    QFETCH(QString, dialog);
    QFETCH(QString, how);
    // Guards the script itself: deleting the window deletes the dialog too, and the reference
    // `sub` must not be touched after that.
    QPointer<QDialog> opened;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        opened = &sub;
        sub.show();
        if (how == "destroy")
            delete m_window.data();  // the dialog goes with it
        else
            TestTerminal::setClosing(m_w, true);
        // With the window only closing, the dialog still lives and gets a real OK; with the window
        // destroyed the pointer is null and the click is left out.
        if (opened)
            opened->findChild<QPushButton*>("btnOK")->click();
        // Accepted is returned in either case, so the caller cannot rely on the dialog's result
        // and has to check the window itself.
        return int(QDialog::Accepted);
    });
    bool goOn = true;
    if (dialog == "tcp")
        goOn = TerminalSubDialogs::tcpConfiguration(terminal());
    else if (dialog == "port")
        goOn = TerminalSubDialogs::customPort(terminal());
    else if (dialog == "capture")
        goOn = TerminalSubDialogs::captureFilename(terminal());
    else
        goOn = TerminalSubDialogs::fileXferProtocol(terminal(), "SEND");
    QVERIFY(!goOn);  // the caller stops without reading the window
    QVERIFY(!opened);
    // Closing only sets a mark, so the window object must still exist then; it may be gone only in
    // the "destroy" rows.
    QCOMPARE(bool(m_window), how != "destroy");
}

void tst_TerminalSubDialogs::tcpClientFromTheOptionsDialogConnects()
{
    // A listener on 127.0.0.1 that prints its port, then everything it receives.
    QProcess listener;
    // Binding to port 0 lets the system pick a free port, which is why the script has to print it.
    // The flushes matter, as output held back in a buffer would never reach the waiting test.
    listener.start(testPython(), {"-u", "-c",
                               "import socket,sys\n"
                               "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(1)\n"
                               "print(s.getsockname()[1], flush=True)\n"
                               "c,_=s.accept()\n"
                               "while True:\n"
                               "  d=c.recv(100)\n"
                               "  if not d: break\n"
                               "  sys.stdout.write(d.decode()); sys.stdout.flush()\n"});
    QVERIFY(listener.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine(), 30000);  // python3 starts slowly on a loaded machine
    const QString port = QString::fromLatin1(listener.readLine().trimmed());
    QVERIFY(port.toInt() > 0);

    TestTerminal::openOptions(m_w, false);
    auto* d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(m_w));
    QVERIFY(d);
    // Queued before the row is chosen, because choosing "TCP Connection..." is what opens the
    // dialog.
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& tcp = static_cast<winTCPconfig&>(sub);
        tcp.txtPort()->setText(port);
        return SubDialogScript::act(sub, tcp.txtIP(), {"type:127.0.0.1", "return"});
    });
    TestWidgets::chooseRow(d->PopPort(), d->PopPort()->findText("TCP Connection..."));
    QVERIFY(answered());
    // The new name may reach the list only after the script has been used up, hence the retry. The
    // window's own PortName is checked after OK in the options dialog.
    QTRY_COMPARE(d->PopPort()->currentText(), "TCP:127.0.0.1:" + port);
    d->btnOK()->click();
    QCOMPARE(m_w->settings<ConnectionSettings>().PortName, "TCP:127.0.0.1:" + port);

    m_w->connectPort();
    QTRY_VERIFY_WITH_TIMEOUT(m_w->portOpen(), 5000);
    TestTerminal::transmitQueue(m_w)->state().TxBuffer = "typed text";
    QByteArray got;
    // The condition is evaluated again on each try, and reading takes the data out of the process,
    // so the pieces are collected in `got`: "typed " and then "text" still match.
    QTRY_VERIFY_WITH_TIMEOUT((got += listener.readAllStandardOutput()).contains("typed text"), 5000);
    m_w->disconnectPort();
    listener.kill();
    listener.waitForFinished(5000);
}

void tst_TerminalSubDialogs::tcpServerNameTakesAClient()
{
    // The port has to be known beforehand, since it is typed into the dialog and becomes part of
    // the name.
    const quint16 port = freeLocalPort();
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& tcp = static_cast<winTCPconfig&>(sub);
        tcp.rbType(1)->click();
        return SubDialogScript::act(sub, tcp.txtPort(), {"type:" + QString::number(port), "ok"});
    });
    QVERIFY(TerminalSubDialogs::tcpConfiguration(terminal()));
    // A server name carries only the port and no address.
    QCOMPARE(m_w->settings<ConnectionSettings>().PortName, QStringLiteral("TCPSERVER:%1").arg(port));
    m_w->connectPort();
    // A server is not open until a client arrives, so waiting for a peer already counts as a
    // successful start here. The port is expected to open only once socat has connected.
    QTRY_VERIFY_WITH_TIMEOUT(m_w->connection()->transport().awaitingPeer() || m_w->portOpen(), 5000);

    // socat as the client: what it sends arrives in the window.
    QProcess client;
    client.start("socat", {"-u", "STDIN", QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
    QVERIFY(client.waitForStarted(5000));
    client.write("hello server\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_w->portOpen(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_w->receiveBuffer() && m_w->receiveBuffer()->data().contains("hello server"), 5000);
    // Ends socat's input, so that it finishes by itself before the port is closed.
    client.closeWriteChannel();
    client.waitForFinished(5000);
    m_w->disconnectPort();
}

void tst_TerminalSubDialogs::customPortOpensAPty()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    // The window gets one end of the pty by name; the test opens the other end below and plays the
    // device.
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        return SubDialogScript::act(sub, static_cast<winCustomPort&>(sub).txtPort(), {"type:" + pair.pathA(), "ok"});
    });
    QVERIFY(TerminalSubDialogs::customPort(terminal()));
    // What the quick menu does with it.
    m_w->settings<ConnectionSettings>().PortName = terminal().customPortName();
    m_w->connectPort();
    QVERIFY2(m_w->portOpen(), qPrintable(TestTerminal::connection(m_w).LastConnectionErrorMessage));
    QSerialPort peer(pair.pathB());
    QVERIFY(peer.open(QIODevice::ReadWrite));
    peer.write("from the pty");
    QTRY_VERIFY_WITH_TIMEOUT(m_w->receiveBuffer() && m_w->receiveBuffer()->data().contains("from the pty"), 5000);
    m_w->disconnectPort();
}

void tst_TerminalSubDialogs::invalidNameFromTheOptionsDialogIsRefused()
{
    // A TCP name typed as the custom port, its port written with a sign: stored as typed,
    // then refused at the connect with its reason, and never read as the listener's port.
    auto peer = TcpPeer::listen();
    // The number after the sign is that of a real listener. If it listens on 40000 the name ends
    // in ":-40000", so code that dropped the sign would connect and be noticed, where a dead port
    // would hide the mistake.
    const QString name = QStringLiteral("TCP:127.0.0.1:-%1").arg(peer->port());
    TestTerminal::openOptions(m_w, false);
    auto* d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(m_w));
    QVERIFY(d);
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        return SubDialogScript::act(sub, static_cast<winCustomPort&>(sub).txtPort(), {"type:" + name, "ok"});
    });
    TestWidgets::chooseRow(d->PopPort(), d->PopPort()->findText("Custom..."));
    QVERIFY(answered());
    QTRY_COMPARE(d->PopPort()->currentText(), name);
    d->btnOK()->click();
    QCOMPARE(m_w->settings<ConnectionSettings>().PortName, name);

    m_w->connectPort();
    // Pending is checked as well: a connection attempt still under way would also show the port as
    // not open.
    QVERIFY(!m_w->portOpen() && !m_w->connectPending());
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const auto m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, QString("Invalid TCP configuration."));
    QCOMPARE(m.explanation, QString("The TCP port must be a whole number from 1 to 65535. Please specify a valid "
                                    "configuration via the Connection Settings."));
    QCOMPARE(m_w->lastSerialError(), 107);
    QVERIFY(peer->markerIsTheFirstClient());
}

void tst_TerminalSubDialogs::transferCommandsAskWithTheDialog()
{
    QVERIFY(TestTerminal::transferProtocolDialogSet());  // the application's own protocol question
    PtyPair pair;
    QVERIFY(pair.isValid());
    m_w->settings<ConnectionSettings>().PortName = pair.pathA();
    m_w->connectPort();
    QVERIFY2(m_w->portOpen(), qPrintable(TestTerminal::connection(m_w).LastConnectionErrorMessage));
    QTemporaryDir dir;
    // The sizes differ on purpose: 3000 bytes need several YMODEM blocks, 40 bytes fit into one
    // that has to be padded, and both files must come back at their exact length.
    const QByteArray a = XferTest::randomBytes(3000, 7), b = XferTest::randomBytes(40, 8);
    const QStringList sources{XferTest::writeFile(dir.filePath("out/a.bin"), a),
                              XferTest::writeFile(dir.filePath("out/b.bin"), b)};
    QVERIFY(QDir().mkpath(dir.filePath("in")));
    auto* prompter = TestSeams::prompter();

    // Send: YMODEM picked in the dialog, two files chosen, lrzsz's rb receives them.
    QString caption;
    // The answers are queued in the order in which they are needed: the protocol dialog, the
    // choice of files, then the button of the closing message.
    prompter->answerModal([&](QDialog& sub) {
        auto& x = static_cast<winFileXferConfig&>(sub);
        x.rProtocol()->button(4)->click();
        caption = x.btnOK()->text();
        return SubDialogScript::act(sub, nullptr, {"ok"});
    });
    prompter->answerFiles(sources);
    prompter->answerButton("OK");
    XferTest::Lrzsz rb;
    // The receiver is started first because in YMODEM it is the receiver that asks for the data to
    // begin.
    rb.start("rb", {"-q", "-b"}, pair.pathB(), dir.filePath("in"));
    QVERIFY(TestTerminal::menuAction(m_w, "ConnectionSendFiles"));
    QCOMPARE(caption, QString("Select File(s)..."));
    QCOMPARE(m_w->settings<TransmitSettings>().FileXferMode, 4);
    QVERIFY(TestTerminal::fileTransfer(m_w)->state().xm);
    QVERIFY(WindowProgress::transferUntil(m_w, [this] { return !m_w->transferRunning() && TestTerminal::fileTransfer(m_w)->state().xm->isDone; }));
    QVERIFY(rb.waitFinished());
    QCOMPARE(XferTest::readFile(dir.filePath("in/a.bin")), a);
    QCOMPARE(XferTest::readFile(dir.filePath("in/b.bin")), b);
    QCOMPARE(prompter->fileRequests().size(), 1);
    QCOMPARE(prompter->fileRequests().at(0).title, QString("Send File(s)"));
    QTRY_COMPARE(prompter->messages().size(), 1);  // the outcome only: no protocol question
    QCOMPARE(prompter->messages().at(0).text, QString("Transmission successful."));

    // Receive, cancelled in the dialog: no destination asked, no transfer, the mode kept.
    QStringList rows;
    prompter->answerModal([&](QDialog& sub) {
        auto& x = static_cast<winFileXferConfig&>(sub);
        for (int i = 0; i < x.rProtocol()->count(); ++i)
            rows << x.rProtocol()->rowText(i);
        // Row 0 of the receiving list is "XMODEM", mode 1. Choosing it before Cancel makes the
        // later check for mode 4 show that the choice was dropped.
        x.rProtocol()->button(0)->click();
        return SubDialogScript::act(sub, nullptr, {"cancel"});
    });
    // Kept only to compare addresses: the transfer object left from sending must still be the same
    // one, which shows that no new transfer was set up.
    const multiModem* before = TestTerminal::fileTransfer(m_w)->state().xm.get();
    QVERIFY(TestTerminal::menuAction(m_w, "ConnectionReceiveFiles"));
    QVERIFY(answered());
    QCOMPARE(rows, QStringList({"XMODEM", "XMODEM-CRC", "XMODEM-1K", "YMODEM"}));
    QVERIFY(TestTerminal::fileTransfer(m_w)->state().FileXferAbort);
    QCOMPARE(m_w->settings<TransmitSettings>().FileXferMode, 4);
    QCOMPARE(TestTerminal::fileTransfer(m_w)->state().xm.get(), before);
    // Still the single request from sending: the cancelled receive must not have asked for a
    // destination.
    QCOMPARE(prompter->fileRequests().size(), 1);
    QVERIFY(!terminal().boundDialog());
    QVERIFY2(prompter->unexpected().isEmpty(), qPrintable(prompter->unexpected().join(" | ")));
    m_w->disconnectPort();
}

QUILLMAR_TEST_MAIN(tst_TerminalSubDialogs)
#include "tst_TerminalSubDialogs.moc"
