// A terminal device (a pty's slave) chosen in the file dialogs of the menu: Capture to Text
// File > Start... and Append... capture into it, so its peer reads what the window receives,
// with its line settings left as they were; File > Save As... into it is refused with a
// message that says why, and the device is never opened.
#include "PtyPair.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

class tst_TtyTargetsMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuTargetsOnATty();

private:
    QPointer<QWidget> m_window;
};

namespace {

// Chooses the menu item as a user does: the menu is brought up to date, then the item runs.
void choose(TerminalControl* t, const char* item)
{
    TestTerminal::updateMenuBar(t);
    QAction* action = TestTerminal::menuItem(t, item);
    QVERIFY2(action && action->isEnabled(), item);
    action->trigger();
}

}  // namespace

void tst_TtyTargetsMenu::init()
{
    TestSeams::reset();
}

void tst_TtyTargetsMenu::cleanup()
{
    delete m_window.data();
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join('|')));
}

void tst_TtyTargetsMenu::menuTargetsOnATty()
{
    PtyPair tty(PtyPair::Direct);
    QVERIFY(tty.isValid());
    const QByteArray line = tty.lineSettings();

    TerminalControl* w = TestTerminal::create();
    m_window = w->widget();
    w->settings<CaptureSettings>().CaptureFormat = 0;  // raw
    w->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    w->connectPort();
    QVERIFY(w->portOpen());
    auto* prompter = TestSeams::prompter();

    // Start...: a new capture file, here the device.
    prompter->answerFile(tty.pathA());
    choose(w, "CapturetoTextfileStart");
    QVERIFY(TestTerminal::capture(w).file().isRunning());
    w->injectReceived("started\r\n");
    QCOMPARE(tty.readAtMaster(9), QByteArray("started\r\n"));
    choose(w, "CapturetoTextfileStop");
    // Append...: an existing capture file.
    prompter->answerFile(tty.pathA());
    choose(w, "CapturetoTextFileAppend");
    w->injectReceived("appended");
    QCOMPARE(tty.readAtMaster(8), QByteArray("appended"));
    choose(w, "CapturetoTextfileStop");
    QVERIFY(prompter->messages().isEmpty());

    // Save As...: no settings file, and the device is never opened.
    TestFiles::OpenWatch watch(tty.pathA());
    QVERIFY(watch.isValid());
    prompter->answerFile(tty.pathA());
    prompter->answerButton(QStringLiteral("OK"));
    choose(w, "FileSaveAs");
    QCOMPARE(watch.opens(), 0);
    QCOMPARE(prompter->messages().size(), 1);
    QCOMPARE(prompter->messages().first().text, QStringLiteral("Error writing settings file."));
    QCOMPARE(prompter->messages().first().explanation,
             QDir::toNativeSeparators(QFileInfo(tty.pathA()).absoluteFilePath())
                 + QStringLiteral(" could not be written.\nIt is a character device (such as a terminal), not a regular file."));
    // Nothing reached the peer: the next capture's bytes are the first it reads.
    prompter->answerFile(tty.pathA());
    choose(w, "CapturetoTextFileAppend");
    w->injectReceived("marker");
    QCOMPARE(tty.readAtMaster(6), QByteArray("marker"));
    choose(w, "CapturetoTextfileStop");

    QCOMPARE(tty.lineSettings(), line);
}

QUILLMAR_TEST_MAIN(tst_TtyTargetsMenu)
#include "tst_TtyTargetsMenu.moc"
