// The plain view of a shown window fed by a TCP peer on 127.0.0.1, worked as a user works it:
// a selection dragged with the mouse, kept while the wheel moves the text area's window far
// away from it and stretched by a Shift click beyond that window, copied with Ctrl+C or the
// context menu (never sent to the peer as a control character); the wheel reaching the
// buffer's first and last lines; a paused display that falls far behind and catches up; an
// option changed in the connection options dialog while the buffer keeps dropping its front.
// Whatever is copied is the text of the bytes the buffer holds.
#include "TcpPeer.h"
#include "TestAnsi.h"
#include "TestMain.h"
#include "TestOptionsDialog.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

class tst_PlainViewInUse : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectionOutlivesTheWindowAndCopies();
    void pausedDisplayCatchesUp();
    void optionChangedWhileTheBufferDrops();

private:
    // A shown, active window connected to the peer, its plain view focused.
    void open(qsizetype bufferSize);
    // The window active and its plain view focused, as a click in it makes them.
    void focusView();
    // Sends the bytes and waits until the window took them all in.
    bool receive(const QByteArray& bytes);
    // Ctrl+C in the view, and what it put on the clipboard (nothing after a while).
    QString copied();
    // The text of the bytes the buffer holds, with the window's options.
    QString heldText() const;
    NewEditField* field() const { return TestTerminal::textField(m_w); }
    PlainView& part() const { return TestTerminal::views(m_w).plainView(); }

    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
    std::unique_ptr<TcpPeer> m_peer;
    quint64 m_sent = 0;
};

namespace {

// Numbered lines of varying length, each with a control character.
QByteArray pvuLines(int from, int count)
{
    QByteArray all;
    for (int i = from; i < from + count; ++i)
        all += "line " + QByteArray::number(i).rightJustified(6, '0') + " \x01 " + QByteArray(i % 53, 'a' + i % 26)
               + "\r\n";
    return all;
}

} // namespace

void tst_PlainViewInUse::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = false;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
    m_sent = 0;
}

void tst_PlainViewInUse::cleanup()
{
    TestTerminal::discard(m_w, m_window.data());
    m_peer.reset();
}

void tst_PlainViewInUse::open(qsizetype bufferSize)
{
    m_peer = TcpPeer::listen();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->widget()->resize(700, 500);
    m_w->widget()->show();
    m_w->applySettingsText(QStringLiteral("RXBufferSize = %1").arg(bufferSize));
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return !m_w->connectPending(); }, 10000));
    QVERIFY(m_w->portOpen() && m_peer->waitForConnection());
    focusView();
}

void tst_PlainViewInUse::focusView()
{
    m_w->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w->widget()));
    field()->setFocus();
    QVERIFY(field()->hasFocus());
}

bool tst_PlainViewInUse::receive(const QByteArray& bytes)
{
    m_peer->send(bytes);
    m_sent += quint64(bytes.size());
    return QTest::qWaitFor([&] { return m_w->receiveBuffer()->endPosition() == qint64(m_sent); }, 60000);
}

QString tst_PlainViewInUse::copied()
{
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(field(), Qt::Key_C, Qt::ControlModifier);
    (void)QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 2000);
    return QGuiApplication::clipboard()->text();
}

QString tst_PlainViewInUse::heldText() const
{
    return testShownText(m_w->receiveBuffer()->data(), filterOptions(m_w->settings<ReceiveSettings>(), AppPrefs::current()));
}

void tst_PlainViewInUse::selectionOutlivesTheWindowAndCopies()
{
    open(4 * 1024 * 1024);
    QVERIFY(receive(pvuLines(0, 3000)));
    const QString whole = heldText();
    QVERIFY(QTest::qWaitFor([&] { return whole.endsWith(field()->toPlainText()) && part().atEnd(); }, 10000));
    QWidget* screen = field()->viewport();
    const auto offsetAt = [&](QPoint p) {
        // Where a point of the text area lies in the whole text: its line is found by its number.
        const QTextCursor c = field()->cursorForPosition(p);
        const QString line = c.block().text();
        const qsizetype at = whole.indexOf(QLatin1Char('\n') + line.left(12));
        return at < 0 ? qsizetype(-1) : at + 1 + c.positionInBlock();
    };

    // A drag over a few lines near the bottom, then Ctrl+C.
    const QPoint from(40, screen->height() - 90);
    const QPoint to(90, screen->height() - 30);
    const qsizetype anchor = offsetAt(from);
    const qsizetype end = offsetAt(to);
    QVERIFY(anchor > 0 && end > anchor);
    QTest::mousePress(screen, Qt::LeftButton, {}, from);
    QTest::mouseMove(screen, to);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, to);
    QCOMPARE(copied(), whole.mid(anchor, end - anchor));

    // The wheel moves the window up until the dragged lines are far below it.
    const qint64 startBefore = part().windowStart();
    const QString anchorLine = whole.mid(anchor, 12);
    QVERIFY(QTest::qWaitFor([&] {
        TestWidgets::wheel(screen, QPoint(50, 50), QPoint(0, 10));
        return part().windowStart() < startBefore && !field()->toPlainText().contains(anchorLine);
    }, 20000));
    QCOMPARE(copied(), whole.mid(anchor, end - anchor));
    QGuiApplication::clipboard()->clear();
    QVERIFY(TestWidgets::chooseFromContextMenu(screen, QStringLiteral("Copy"), QPoint(20, 20)));
    QCOMPARE(QGuiApplication::clipboard()->text(), whole.mid(anchor, end - anchor));
    focusView();  // back from the menu

    // A Shift click near the top stretches the selection from there to the anchor, beyond the
    // window the text area holds.
    const QPoint top(30, 40);
    const qsizetype start = offsetAt(top);
    QVERIFY(start >= 0 && start < anchor);
    QTest::mouseClick(screen, Qt::LeftButton, Qt::ShiftModifier, top);
    QCOMPARE(copied(), whole.mid(start, anchor - start));

    // The wheel reaches the buffer's first line, then its last; the selection stays.
    QScrollBar* bar = field()->verticalScrollBar();
    QVERIFY(QTest::qWaitFor([&] {
        TestWidgets::wheel(screen, QPoint(50, 50), QPoint(0, 10));
        return field()->toPlainText().startsWith(QLatin1String("line 000000")) && bar->value() == bar->minimum();
    }, 30000));
    QVERIFY(QTest::qWaitFor([&] {
        TestWidgets::wheel(screen, QPoint(50, 50), QPoint(0, -10));
        return part().atEnd() && bar->value() == bar->maximum();
    }, 30000));
    QVERIFY(whole.endsWith(field()->toPlainText()));
    QCOMPARE(copied(), whole.mid(start, anchor - start));

    // Ctrl+A, Ctrl+C: the whole buffer.
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(copied(), whole);
    QVERIFY(m_peer->received().isEmpty());  // none of the keys went to the peer
}

void tst_PlainViewInUse::pausedDisplayCatchesUp()
{
    open(8 * 1024 * 1024);
    QVERIFY(receive(pvuLines(0, 1000)));
    QVERIFY(QTest::qWaitFor([&] { return field()->toPlainText().contains(QLatin1String("line 000999")); }, 10000));
    TestTerminal::updateMenuBar(m_w);
    TestTerminal::menuItem(m_w, "ViewScroll")->trigger();
    QVERIFY(TestTerminal::views(m_w).pauseDisplay());
    // More than the view converts at once comes while the display is paused.
    const QByteArray more = pvuLines(1000, 60'000);
    QVERIFY(more.size() > PlainView::Rebuilding().syncBytes * 2);
    QVERIFY(receive(more));
    QVERIFY(!field()->toPlainText().contains(QLatin1String("line 060999")));
    TestTerminal::updateMenuBar(m_w);
    TestTerminal::menuItem(m_w, "ViewScroll")->trigger();
    QVERIFY(!TestTerminal::views(m_w).pauseDisplay());
    // The end shows at once, while the rest is converted in the background.
    QVERIFY(part().rebuilding());
    const QString whole = heldText();
    QVERIFY(field()->toPlainText().contains(QLatin1String("line 060999")));
    QVERIFY(whole.endsWith(field()->toPlainText()));
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(copied(), whole);
    QVERIFY(!part().rebuilding());
}

void tst_PlainViewInUse::optionChangedWhileTheBufferDrops()
{
    open(3 * 1024 * 1024);
    m_w->settings<ReceiveSettings>().ConvertNonPrint = false;
    QVERIFY(receive(pvuLines(0, 100'000)));
    QVERIFY(m_w->receiveBuffer()->startPosition() > 0);
    QVERIFY(QTest::qWaitFor([&] { return !part().rebuilding() && heldText().endsWith(field()->toPlainText()); }, 30000));

    // Control characters shown as dots: the buffer is converted again in the background while
    // more lines come and the buffer drops its front under it.
    toggleInOptionsDialog(m_w, "chkConvertNonPrint");
    QVERIFY(m_w->settings<ReceiveSettings>().ConvertNonPrint);
    QVERIFY(part().rebuilding());
    const qint64 startBefore = m_w->receiveBuffer()->startPosition();
    for (int i = 1; i <= 4; ++i)
        QVERIFY(receive(pvuLines(100'000 * i, 5000)));
    QVERIFY(m_w->receiveBuffer()->startPosition() > startBefore);
    QVERIFY(QTest::qWaitFor([&] { return !part().rebuilding(); }, 60000));
    const QString whole = heldText();
    QVERIFY(whole.contains(QLatin1String(" . ")));
    QVERIFY(QTest::qWaitFor([&] { return whole.endsWith(field()->toPlainText()); }, 10000));
    focusView();  // back from the dialog
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(copied(), whole);
}

QUILLMAR_TEST_MAIN(tst_PlainViewInUse)
#include "tst_PlainViewInUse.moc"
