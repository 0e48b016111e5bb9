// Display updates of many windows take turns: in the order asked, an owner once, one gone
// meanwhile passed over, and after an update the next waits twice as long as it took. Work
// in slices goes on a slice a pass of the event loop while no one waits, and behind those
// that do. With
// several windows flooded at once by TCP peers on 127.0.0.1, every byte arrives and each
// window's plain view shows its own stream up to its last line.
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "terminal/connection/TerminalConnection.h"
#include "controls/NewEditField.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/DisplayTurns.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QPointer>
#include <functional>
#include <memory>

class tst_DisplayTurns : public QObject {
    Q_OBJECT
private slots:
    void turnsComeInOrderWithAPauseAfterEach();
    void workGoesOnASliceAPassWhileNoOneWaits();
    void busyWindowsAllShowTheirStreams();
};

void tst_DisplayTurns::turnsComeInOrderWithAPauseAfterEach()
{
    DisplayTurns turns;
    QVERIFY(turns.free());
    QObject a, b, d;
    auto c = std::make_unique<QObject>();
    struct Drawn {
        QString who;
        qint64 startUs;
        qint64 endUs;
    };
    QList<Drawn> drawn;
    const auto draw = [&](const QString& who, qint64 busyUs) {
        return [&drawn, who, busyUs] {
            const qint64 start = DisplayTurns::nowUs();
            while (DisplayTurns::nowUs() - start < busyUs) {
            }
            drawn << Drawn{who, start, DisplayTurns::nowUs()};
        };
    };
    turns.request(&a, draw("a", 20000));
    turns.request(&b, draw("b", 0));
    turns.request(&a, draw("a again", 0));  // keeps its place and its first draw
    turns.request(c.get(), draw("c", 0));
    turns.request(&d, draw("d", 0));
    QVERIFY(!turns.free());
    QVERIFY(turns.waiting(&a) && turns.waiting(c.get()));
    c.reset();  // gone before its turn

    QVERIFY(QTest::qWaitFor([&] { return drawn.size() == 3 && turns.free(); }, 10000));
    QCOMPARE(drawn[0].who, QString("a"));
    QCOMPARE(drawn[1].who, QString("b"));
    QCOMPARE(drawn[2].who, QString("d"));
    // After a's 20 ms the next update waited at least twice that.
    QVERIFY2(drawn[1].startUs - drawn[0].endUs >= 2 * 20000,
             qPrintable(QString::number(drawn[1].startUs - drawn[0].endUs)));

    // An update drawn outside a turn holds the next one back the same way.
    const qint64 before = DisplayTurns::nowUs();
    turns.drew(30000);
    const qint64 freeAt = turns.nextFreeUs();
    QVERIFY(freeAt >= before + 2 * 30000);
    QVERIFY(!turns.free());
    turns.request(&a, draw("late", 0));
    QVERIFY(QTest::qWaitFor([&] { return drawn.size() == 4; }, 10000));
    QCOMPARE(drawn[3].who, QString("late"));
    QVERIFY(drawn[3].startUs >= freeAt);
}

void tst_DisplayTurns::workGoesOnASliceAPassWhileNoOneWaits()
{
    DisplayTurns turns;
    QObject a, b;
    QStringList ran;
    int left = 5;
    std::function<void()> slice = [&] {
        ran << QStringLiteral("a");
        if (--left > 0)
            turns.goOn(&a, slice);
    };
    turns.goOn(&a, slice);
    turns.goOn(&a, [&] { ran << QStringLiteral("again"); });  // one at a time: the first stays
    // No timer runs: each pass of the event loop takes one slice, and other events are
    // served between.
    for (int pass = 1; pass <= 6; ++pass) {
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
        QCOMPARE(ran.size(), qMin(pass, 5));
    }

    // While another owner waits for its turn (after a pause), the slice comes after it.
    ran.clear();
    left = 2;
    turns.drew(20000);
    turns.request(&b, [&] { ran << QStringLiteral("b"); });
    turns.goOn(&a, slice);
    QVERIFY(turns.waiting(&a));
    QVERIFY(waitOnProgress([&] { return ran.size() == 3; }, [&] { return ran.size(); }));
    QCOMPARE(ran, (QStringList{"b", "a", "a"}));

    // An owner gone before its slice is passed over.
    auto c = std::make_unique<QObject>();
    turns.goOn(c.get(), [&] { ran << QStringLiteral("c"); });
    c.reset();
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    QCOMPARE(ran.size(), 3);
}

void tst_DisplayTurns::busyWindowsAllShowTheirStreams()
{
    constexpr int kWindows = 6;
    struct Busy {
        std::unique_ptr<TcpPeer> peer;
        QPointer<QWidget> window;
        TerminalControl* w = nullptr;
        QByteArray sent;
    };
    std::vector<Busy> busy(kWindows);
    for (int i = 0; i < kWindows; ++i) {
        Busy& b = busy[size_t(i)];
        b.peer = TcpPeer::listen();
        b.w = TestTerminal::create();
        b.window = b.w->widget();
        b.w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(b.peer->port());
        b.w->connectPort();
    }
    for (Busy& b : busy)
        QVERIFY(QTest::qWaitFor([&] { return b.w->portOpen(); }, 10000) && b.peer->waitForConnection());

    // Every window flooded at once, each with lines of its own and a last line that says whose.
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < kWindows; ++i) {
            QByteArray block;
            for (int line = 0; line < 500; ++line)
                block += QByteArray("window ") + QByteArray::number(i) + " round " + QByteArray::number(round) + " line "
                         + QByteArray::number(line) + " ..........................................\r\n";
            busy[size_t(i)].peer->send(block);
            busy[size_t(i)].sent += block;
        }
    }
    for (int i = 0; i < kWindows; ++i) {
        const QByteArray last = "the end of window " + QByteArray::number(i);
        busy[size_t(i)].peer->send(last);
        busy[size_t(i)].sent += last;
    }
    for (int i = 0; i < kWindows; ++i) {
        Busy& b = busy[size_t(i)];
        QVERIFY(WindowProgress::tookIn(b.w, quint64(b.sent.size())));
        const QString last = QStringLiteral("the end of window %1").arg(i);
        QVERIFY2(WindowProgress::until(b.w, [&] { return TestTerminal::textField(b.w)->toPlainText().endsWith(last); }, "the view"),
                 qPrintable(TestTerminal::textField(b.w)->toPlainText().right(80)));
    }
    for (Busy& b : busy)
        delete b.window.data();
}

QUILLMAR_TEST_MAIN(tst_DisplayTurns)
#include "tst_DisplayTurns.moc"
