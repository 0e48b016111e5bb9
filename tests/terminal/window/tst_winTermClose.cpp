// Closing a terminal window: the close check (refusals, questions, silent closing while a
// script acts on the window) and the order of the Close work.
#include "TestMain.h"

#include "connection/DataConnection.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/window/winTerm.h"

#include <QCloseEvent>
#include <QTemporaryDir>
#include <QTimer>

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

private:
    QPointer<winTerm> m_window;
};

void tst_winTermClose::init()
{
    TestSeams::reset();
    m_window = new winTerm;
    m_window->setAttribute(Qt::WA_DeleteOnClose);
}

void tst_winTermClose::cleanup()
{
    delete m_window;
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_winTermClose::closeRunsInOrder()
{
    winTerm* w = m_window;
    const int id = w->ID;
    w->PortOpen = true;
    w->settings().AutoDisconnect = true;
    w->transmitState().TxBuffer = "queued";
    w->txMacroThread()->start([](CoopToken t) -> QCoro::Task<> { co_await t.sleepMicroseconds(30'000'000); });
    QTRY_VERIFY(w->txMacroThread()->isRunning());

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
                         .arg(w->isClosing)
                         .arg(w->DeviceMonitor()->isActive() ? "on" : "off")
                         .arg(w->txMacroThread()->isCancelled() ? "stopped" : "running")
                         .arg(w->PortOpen)
                         .arg(w->transmitState().TxBuffer.size())
                         .arg(winTerm::windowIdInUse(id) ? "held" : "free");
        };
        w->transmitState().SendStringWindows.append(p);
        probes << p;
    }
    // Nothing else runs in the middle of a close.
    bool ran = false;
    QObject context;
    QTimer::singleShot(0, &context, [&ran] { ran = true; });
    QVERIFY(w->closeTerminal(false));
    QVERIFY(!ran);
    QCOMPARE(order,
             (QStringList{QStringLiteral("send-string 1: closing 1, monitor off, macro stopped, open 0, queued 0, id held"),
                          QStringLiteral("send-string 0: closing 1, monitor off, macro stopped, open 0, queued 0, id held")}));
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(!winTerm::windowIdInUse(id));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_winTermClose::preventWindowClosure()
{
    m_window->settings().PreventWindowClosure = true;
    QVERIFY(!m_window->closeTerminal(false));
    QVERIFY(m_window->isVisible());
    QCOMPARE(TestSeams::desktop()->calls.count(QStringLiteral("beep")), 1);
    QVERIFY(!m_window->isClosing);

    // Quitting the application closes it all the same, and the close remembers why.
    QVERIFY(m_window->closeTerminal(true));
    QTRY_VERIFY(m_window.isNull());
}

void tst_winTermClose::boundDialogRefusesClose()
{
    auto* dialog = new QWidget;
    m_window->CurrentModalWindow = dialog;
    QVERIFY(!m_window->closeTerminal(false));
    QVERIFY(!m_window->closeTerminal(true));
    QVERIFY(m_window->isVisible());
    QVERIFY(dialog->isVisible());  // brought to the front
    QVERIFY(m_window->mAppQuitting);

    delete dialog;  // the dialog hands the binding back by going away
    QVERIFY(m_window->closeTerminal(false));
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
    winTerm* w = m_window;
    w->PortOpen = true;
    const QString title = w->windowTitle();
    TestSeams::prompter()->answerButton(answer);
    QCOMPARE(w->closeTerminal(false), closed);
    const auto messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Connection open (%1)").arg(title));
    QCOMPARE(messages[0].text, QStringLiteral("The connection is still open. Do you really want to close the terminal?"));
    if (closed) {
        QTRY_VERIFY(m_window.isNull());
    } else {
        QVERIFY(w->PortOpen);
        QVERIFY(w->isVisible());
        w->PortOpen = false;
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
    winTerm* w = m_window;
    const QString title = w->windowTitle();
    w->Changed(true);
    TestSeams::prompter()->answerButton(answer);
    if (answer == QLatin1String("Save"))
        TestSeams::prompter()->answerFile(file.isEmpty() ? QString() : dir.filePath(file));
    QCOMPARE(w->closeTerminal(false), closed);
    const auto messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Unsaved Settings (%1)").arg(title));
    QCOMPARE(messages[0].buttons, (QStringList{"Save", "Don't Save", "Cancel"}));
    if (closed) {
        QTRY_VERIFY(m_window.isNull());
        if (!file.isEmpty())
            QVERIFY(QFile::exists(dir.filePath(file)));
    } else {
        QVERIFY(w->isVisible());
        QVERIFY(w->Changed());
    }
}

void tst_winTermClose::scriptClosesWithoutQuestions()
{
    winTerm* w = m_window;
    w->ScriptIsRunning = true;
    w->PortOpen = true;
    w->Changed(true);
    QVERIFY(w->closeTerminal(false));
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

QUILLMAR_TEST_MAIN(tst_winTermClose)
#include "tst_winTermClose.moc"
