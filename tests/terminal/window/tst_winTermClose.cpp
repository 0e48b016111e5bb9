// Closing a terminal window: the close check (refusals, questions, silent closing while a
// script acts on the window), the order of the Close work, and the free memory going back
// to the system once the window is gone.
#include "TestFiles.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "ui/WindowRegistry.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/TerminalConnection.h"

#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/FrameSettings.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TransmitState.h"
#include "platform/SteadyHeap.h"

#include <QCloseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A stand-in for a send-string window that notes the terminal's state when it is closed.
class Probe : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (onClose)
            onClose();
        e->accept();
    }
};

}  // namespace

class tst_winTermClose : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closeRunsInOrder();
    void preventWindowClosure();
    void boundDialogRefusesClose();
    void openConnectionAsks_data();
    void openConnectionAsks();
    void unsavedSettingsAsk_data();
    void unsavedSettingsAsk();
    void scriptClosesWithoutQuestions();
    void freeMemoryGoesBackOnceTheWindowIsGone();

private:
    TerminalControl* m_t = nullptr;
    QPointer<QWidget> m_window;
};

void tst_winTermClose::init()
{
    TestSeams::reset();
    m_t = TestTerminal::create();
    m_window = m_t->widget();
    m_window->setAttribute(Qt::WA_DeleteOnClose);
}

void tst_winTermClose::cleanup()
{
    delete m_window;
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_winTermClose::closeRunsInOrder()
{
    TerminalControl* w = m_t;
    const int id = TestTerminal::windowId(w);
    TestTerminal::connection(w).PortOpen = true;
    w->settings<ConnectionSettings>().AutoDisconnect = true;
    TestTerminal::transmitQueue(w)->state().TxBuffer = "queued";
    TestTerminal::macroThread(w)->start([](CoopToken t) -> QCoro::Task<> { co_await t.sleepMicroseconds(30'000'000); });
    QTRY_VERIFY(TestTerminal::macroThread(w)->isRunning());

    // The send-string windows close after the macro stopped and the connection ended, and
    // before the window ID is given back; the last one first.
    QStringList order;
    QList<Probe*> probes;
    for (int i = 0; i < 2; ++i) {
        auto* p = new Probe;
        p->setAttribute(Qt::WA_DeleteOnClose);
        p->onClose = [&order, w, id, i] {
            order << QStringLiteral("send-string %1: closing %2, monitor %3, macro %4, open %5, queued %6, id %7")
                         .arg(i)
                         .arg(w->closing())
                         .arg(TestTerminal::deviceMonitor(w)->isActive() ? "on" : "off")
                         .arg(TestTerminal::macroThread(w)->isCancelled() ? "stopped" : "running")
                         .arg(w->portOpen())
                         .arg(TestTerminal::transmitQueue(w)->state().TxBuffer.size())
                         .arg((WindowRegistry::current()->windowWithId(id) != nullptr) ? "held" : "free");
        };
        TestTerminal::transmitQueue(w)->state().SendStringWindows.append(p);
        probes << p;
    }
    // Nothing else runs in the middle of a close.
    bool ran = false;
    QObject context;
    QTimer::singleShot(0, &context, [&ran] { ran = true; });
    QVERIFY(w->closeWindow(false));
    QVERIFY(!ran);
    QCOMPARE(order,
             (QStringList{QStringLiteral("send-string 1: closing 1, monitor off, macro stopped, open 0, queued 0, id held"),
                          QStringLiteral("send-string 0: closing 1, monitor off, macro stopped, open 0, queued 0, id held")}));
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(!(WindowRegistry::current()->windowWithId(id) != nullptr));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_winTermClose::preventWindowClosure()
{
    m_t->settings<FrameSettings>().PreventWindowClosure = true;
    QVERIFY(!m_t->closeWindow(false));
    QVERIFY(m_window->isVisible());
    QCOMPARE(TestSeams::desktop()->calls.count(QStringLiteral("beep")), 1);
    QVERIFY(!m_t->closing());

    // Quitting the application closes it all the same, and the close remembers why.
    QVERIFY(m_t->closeWindow(true));
    QTRY_VERIFY(m_window.isNull());
}

void tst_winTermClose::boundDialogRefusesClose()
{
    auto* dialog = new QWidget;
    TestTerminal::dialogTerminal(m_t)->boundDialog() = dialog;
    QVERIFY(!m_t->closeWindow(false));
    QVERIFY(!m_t->closeWindow(true));
    QVERIFY(m_window->isVisible());
    QVERIFY(dialog->isVisible());  // brought to the front
    QVERIFY(TestTerminal::appQuitting(m_t));

    delete dialog;  // the dialog hands the binding back by going away
    QVERIFY(m_t->closeWindow(false));
    QTRY_VERIFY(m_window.isNull());
}

void tst_winTermClose::openConnectionAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("close") << "Close" << true;
    QTest::newRow("cancel") << "Cancel" << false;
}

void tst_winTermClose::openConnectionAsks()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    TerminalControl* w = m_t;
    TestTerminal::connection(w).PortOpen = true;
    const QString title = m_window->windowTitle();
    TestSeams::prompter()->answerButton(answer);
    QCOMPARE(w->closeWindow(false), closed);
    const auto messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Connection open (%1)").arg(title));
    QCOMPARE(messages[0].text, QStringLiteral("The connection is still open. Do you really want to close the terminal?"));
    if (closed) {
        QTRY_VERIFY(m_window.isNull());
    } else {
        QVERIFY(w->portOpen());
        QVERIFY(m_window->isVisible());
        TestTerminal::connection(w).PortOpen = false;
    }
}

void tst_winTermClose::unsavedSettingsAsk_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("file");  // answer to the save dialog; empty cancels it
    QTest::addColumn<bool>("closed");
    QTest::newRow("don't save") << "Don't Save" << QString() << true;
    QTest::newRow("save") << "Save" << "saved.QuillmarSettings" << true;
    QTest::newRow("save cancelled") << "Save" << QString() << false;
    QTest::newRow("cancel") << "Cancel" << QString() << false;
}

void tst_winTermClose::unsavedSettingsAsk()
{
    QFETCH(QString, answer);
    QFETCH(QString, file);
    QFETCH(bool, closed);
    QTemporaryDir dir;
    TerminalControl* w = m_t;
    const QString title = m_window->windowTitle();
    TestTerminal::dialogTerminal(w)->setChanged(true);
    TestSeams::prompter()->answerButton(answer);
    if (answer == QLatin1String("Save"))
        TestSeams::prompter()->answerFile(file.isEmpty() ? QString() : dir.filePath(file));
    QCOMPARE(w->closeWindow(false), closed);
    const auto messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Unsaved Settings (%1)").arg(title));
    QCOMPARE(messages[0].buttons, (QStringList{"Save", "Don't Save", "Cancel"}));
    if (closed) {
        QTRY_VERIFY(m_window.isNull());
        if (!file.isEmpty())
            QVERIFY(QFile::exists(dir.filePath(file)));
    } else {
        QVERIFY(m_window->isVisible());
        QVERIFY(w->settingsChanged());
    }
}

void tst_winTermClose::scriptClosesWithoutQuestions()
{
    TerminalControl* w = m_t;
    w->setScripted(true);
    TestTerminal::connection(w).PortOpen = true;
    TestTerminal::dialogTerminal(w)->setChanged(true);
    QVERIFY(w->closeWindow(false));
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

// The program's heap keeps what its blocks gave back while it reads (useSteadyHeap); a window
// that goes, with all it held, has that go back to the system once the program is quiet.
void tst_winTermClose::freeMemoryGoesBackOnceTheWindowIsGone()
{
    useSteadyHeap();
    constexpr qint64 kHeld = 24 << 20;
    constexpr size_t kBlock = 64 << 10;
    {
        std::vector<char*> blocks;  // what a flood into the window left free in the heap
        for (qint64 made = 0; made < kHeld; made += qint64(kBlock)) {
            blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
            std::memset(blocks.back(), 1, kBlock);
        }
        for (char* b : blocks)
            std::free(b);
    }
    const qint64 held = TestFiles::residentBytes();
    QVERIFY(m_t->closeWindow(false));
    QTRY_VERIFY(m_window.isNull());
    QVERIFY2(QTest::qWaitFor([&] { return TestFiles::residentBytes() <= held - kHeld * 2 / 3; }, 60000),
             qPrintable(QStringLiteral("%1 MiB resident, %2 MiB before the close")
                            .arg(TestFiles::residentBytes() >> 20)
                            .arg(held >> 20)));
}

QUILLMAR_TEST_MAIN(tst_winTermClose)
#include "tst_winTermClose.moc"
