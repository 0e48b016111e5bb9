// The plain view of a shown window fed by a TCP peer on 127.0.0.1, worked as a user works it:
// a selection dragged with the mouse, kept while the wheel moves the text area's window far
// away from it and stretched by a Shift click beyond that window, copied with Ctrl+C or the
// context menu (never sent to the peer as a control character); the wheel reaching the
// buffer's first and last lines; a paused display that falls far behind and catches up; an
// option changed in the connection options dialog while the buffer keeps dropping its front;
// lines long enough to be shown cut, copied, saved, dragged and found across the cuts, also
// when the text is appended as it comes (direct append), whose text area holds a window of
// it too. Whatever is copied is the text of the bytes the buffer holds.
#include "TcpPeer.h"
#include "TestAnsi.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestOptionsDialog.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "WindowProgress.h"
#include "controls/NewEditField.h"
#include "dialogs/WinFind.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/views/PlainLineIndex.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/PlainViewText.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

class tst_PlainViewInUse : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectionOutlivesTheWindowAndCopies();
    void pausedDisplayCatchesUp();
    void optionChangedWhileTheBufferDrops();
    void longLinesLeaveTheViewAsReceived_data();
    void longLinesLeaveTheViewAsReceived();
    void directAppendShowsAWindowOfItsText();

private:
    // A shown, active window connected to the peer, its plain view focused.
    void open(qsizetype bufferSize);
    // The window active and its plain view focused, as a click in it makes them.
    void focusView();
    // Sends the bytes and waits until the window took them all in.
    bool receive(const QByteArray& bytes);
    // Until done() holds while the window takes in and draws.
    template <class Done>
    bool drawn(Done done) { return WindowProgress::until(m_w, done, "the view"); }
    // Turns the wheel by delta (rows; up when positive) until done() holds, while the view's
    // window and its scroll bar move.
    template <class Done>
    bool wheelUntil(int delta, Done done);
    // Ctrl and the key (C: the Edit menu's Copy; Insert: the text area's own) in the view,
    // and what it put on the clipboard (nothing after a while).
    QString copied(Qt::Key key = Qt::Key_C);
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
    return WindowProgress::buffered(m_w, qint64(m_sent));
}

template <class Done>
bool tst_PlainViewInUse::wheelUntil(int delta, Done done)
{
    QScrollBar* bar = field()->verticalScrollBar();
    std::pair<qint64, int> reached;
    if (waitOnProgress([&] {
            TestWidgets::wheel(field()->viewport(), QPoint(50, 50), QPoint(0, delta));
            return done();
        }, [&] { return std::make_pair(part().windowStart(), bar->value()); }, kProgressStallMs, &reached))
        return true;
    qWarning("the wheel moved no further: the window starts at %lld, the scroll bar at %d of %d..%d",
             static_cast<long long>(reached.first), reached.second, bar->minimum(), bar->maximum());
    return false;
}

QString tst_PlainViewInUse::copied(Qt::Key key)
{
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(field(), key, Qt::ControlModifier);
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
    QVERIFY(drawn([&] { return whole.endsWith(field()->toPlainText()) && part().atEnd(); }));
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
    QVERIFY(wheelUntil(10, [&] { return part().windowStart() < startBefore && !field()->toPlainText().contains(anchorLine); }));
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
    QVERIFY(wheelUntil(10, [&] {
        return field()->toPlainText().startsWith(QLatin1String("line 000000")) && bar->value() == bar->minimum();
    }));
    QVERIFY(wheelUntil(-10, [&] { return part().atEnd() && bar->value() == bar->maximum(); }));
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
    QVERIFY(drawn([&] { return field()->toPlainText().contains(QLatin1String("line 000999")); }));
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
    // The end shows once the view caught up (each draw converts for a bounded time), while
    // the rest is converted in the background.
    QVERIFY(part().rebuilding());
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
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
    QVERIFY(drawn([&] { return !part().rebuilding() && heldText().endsWith(field()->toPlainText()); }));

    // Control characters shown as dots: the buffer is converted again in the background while
    // more lines come and the buffer drops its front under it.
    toggleInOptionsDialog(m_w, "chkConvertNonPrint");
    QVERIFY(m_w->settings<ReceiveSettings>().ConvertNonPrint);
    QVERIFY(part().rebuilding());
    const qint64 startBefore = m_w->receiveBuffer()->startPosition();
    for (int i = 1; i <= 4; ++i)
        QVERIFY(receive(pvuLines(100'000 * i, 5000)));
    QVERIFY(m_w->receiveBuffer()->startPosition() > startBefore);
    QVERIFY(drawn([&] { return !part().rebuilding(); }));
    const QString whole = heldText();
    QVERIFY(whole.contains(QLatin1String(" . ")));
    QVERIFY(drawn([&] { return whole.endsWith(field()->toPlainText()); }));
    focusView();  // back from the dialog
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(copied(), whole);
}

void tst_PlainViewInUse::longLinesLeaveTheViewAsReceived_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("drawn from the buffer") << false;
    QTest::newRow("direct append") << true;
}

void tst_PlainViewInUse::longLinesLeaveTheViewAsReceived()
{
    QFETCH(bool, direct);
    open(1024 * 1024);
    // Appended as it comes, each read filtered on its own: a CR LF cut between two reads
    // would show as two line ends there.
    m_w->settings<ReceiveSettings>().DirectRXtoTextDisplay = direct;
    const QByteArray lineEnd = direct ? "\n" : "\r\n";
    // A line of numbered fields and one of two- and three-byte characters, both longer than
    // the lines the view cuts them into.
    QByteArray fields;
    for (int i = 0; fields.size() < 12'000; ++i)
        fields += QByteArray::number(i % 10) + '|' + QByteArray::number(i).rightJustified(4, '0');
    QByteArray wide;
    while (wide.size() < 15'000)
        wide += "\xc3\xa9\xe2\x82\xac";
    QVERIFY(receive(fields + lineEnd + wide + lineEnd + "end" + lineEnd));
    const QString whole = heldText();
    QCOMPARE(whole.size(), 12'000 + 6'000 + 6);
    QVERIFY(drawn([&] { return part().atEnd() && field()->toPlainText().endsWith(QLatin1String("end\n")); }));
    // The text area shows all of it, a block beginning at each cut.
    QTextDocument* doc = field()->document();
    const QString raw = doc->toRawText();
    const auto received = [&](int from, int to) { return PlainViewText::shownText(doc, from, to); };
    std::vector<int> cuts;
    for (QTextBlock b = doc->firstBlock().next(); b.isValid(); b = b.next())
        if (b.userState() == PlainViewText::CutBlock)
            cuts.push_back(b.position() - 1);
    QVERIFY(cuts.size() >= 4);
    QCOMPARE(received(0, int(raw.size())), whole);
    QWidget* screen = field()->viewport();
    QTemporaryDir dir;

    // Select All, then each way out: the Edit menu's Copy, the text area's own Copy key, the
    // context menu's Copy and Save Selection...
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(copied(), whole);
    QCOMPARE(copied(Qt::Key_Insert), whole);
    QGuiApplication::clipboard()->clear();
    QVERIFY(TestWidgets::chooseFromContextMenu(screen, QStringLiteral("Copy"), QPoint(20, 20)));
    QCOMPARE(QGuiApplication::clipboard()->text(), whole);
    const QString saved = dir.filePath(QStringLiteral("selection.txt"));
    TestSeams::prompter()->answerFile(saved);
    QVERIFY(TestWidgets::chooseFromContextMenu(screen, QStringLiteral("Save Selection..."), QPoint(20, 20)));
    QCOMPARE(TestFiles::readBytes(saved), whole.toUtf8());
    focusView();  // back from the menu

    // The mouse drags over a cut of each line.
    for (const int cut : {cuts.front(), cuts.back()}) {
        QTextCursor c(doc);
        c.setPosition(cut);
        field()->setTextCursor(c);
        field()->ensureCursorVisible();
        const auto pointAt = [&](int p) {
            QTextCursor at(doc);
            at.setPosition(p);
            return field()->cursorRect(at).center();
        };
        QTest::mousePress(screen, Qt::LeftButton, {}, pointAt(cut - 4));
        QTest::mouseMove(screen, pointAt(cut + 5));
        QTest::mouseRelease(screen, Qt::LeftButton, {}, pointAt(cut + 5));
        const int start = field()->textCursor().selectionStart();
        const int end = field()->textCursor().selectionEnd();
        QVERIFY(start < cut && end > cut + 1);
        const QString slice = whole.mid(received(0, start).size(), received(start, end).size());
        QCOMPARE(copied(), slice);
        QCOMPARE(copied(Qt::Key_Insert), slice);

        // A drag of the selection carries the same text, and only copies it.
        QString dragged;
        Qt::DropActions actions;
        const QList<QDrag*> earlier = field()->findChildren<QDrag*>();
        const auto takeDrag = [&] {
            for (const QDrag* drag : field()->findChildren<QDrag*>())
                if (!earlier.contains(drag) && dragged.isNull()) {
                    dragged = drag->mimeData()->text();
                    actions = drag->supportedActions();
                    QDrag::cancel();
                }
        };
        QTimer inDrag;  // a drag that runs a loop of its own is taken there
        inDrag.setSingleShot(true);
        QObject::connect(&inDrag, &QTimer::timeout, takeDrag);
        inDrag.start(0);
        QTest::mousePress(screen, Qt::LeftButton, {}, pointAt(cut - 2));
        QTest::mouseMove(screen, pointAt(cut - 2) + QPoint(0, 80));
        takeDrag();
        QTest::mouseRelease(screen, Qt::LeftButton, {}, pointAt(cut - 2) + QPoint(0, 80));
        QCOMPARE(dragged, slice);
        QCOMPARE(actions, Qt::DropActions(Qt::CopyAction));
        QCOMPARE(doc->toRawText(), raw);

        // Find from the Find dialog, across the cut, then Copy: the whole hit.
        const QString needle = whole.mid(received(0, cut).size() - 6, 12);
        TestSeams::prompter()->answerModal([&](QDialog& d) {
            auto& find = static_cast<WinFind&>(d);
            find.txtFind()->setText(needle);
            find.btnFind()->click();
            return int(QDialog::Accepted);
        });
        QVERIFY(TestTerminal::menuAction(m_w, "FindFind"));
        QVERIFY(TestSeams::prompter()->allAnswersUsed());
        focusView();
        QCOMPARE(TestTerminal::views(m_w).FindPos, int(whole.indexOf(needle)));
        QCOMPARE(received(field()->textCursor().selectionStart(), field()->textCursor().selectionEnd()), needle);
        QCOMPARE(copied(), needle);
        // Find Next: the only hit again, from the top.
        QVERIFY(TestTerminal::menuAction(m_w, "FindFindNext"));
        QCOMPARE(copied(), needle);
    }
    QVERIFY(m_peer->received().isEmpty());  // none of the keys went to the peer
}

void tst_PlainViewInUse::directAppendShowsAWindowOfItsText()
{
    // Text appended as it comes is shown as the buffer's is: the text area holds a window of
    // it, long runs cut; Copy and the wheel reach all of it.
    open(1024 * 1024);
    m_w->settings<ReceiveSettings>().DirectRXtoTextDisplay = true;
    QByteArray run;
    for (int i = 0; run.size() < 300'000; ++i)
        run += QByteArray::number(i).rightJustified(7, '0') + ' ';
    QVERIFY(receive(run + "\nend\n"));
    const QString whole = heldText();
    QVERIFY(drawn([&] { return field()->toPlainText().endsWith(QLatin1String("end\n")); }));
    // The front is trimmed once the window holds half as much again as its bound, so that
    // not every arrival trims it; how the text arrived decides where in that range it is.
    QVERIFY2(field()->document()->characterCount()
                 <= PlainView::WindowBytes * 3 / 2 + PlainLineIndex::MaxLineBytes,
             qPrintable(QString::number(field()->document()->characterCount())));
    QVERIFY(part().showsMade());
    QCOMPARE(part().madeLength(), whole.size());
    int cuts = 0;
    for (QTextBlock b = field()->document()->firstBlock(); b.isValid(); b = b.next())
        cuts += b.userState() == PlainViewText::CutBlock;
    QVERIFY(cuts >= 2);
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(copied(), whole);
    // The wheel reaches the first line; its text is the run's start.
    QScrollBar* bar = field()->verticalScrollBar();
    QVERIFY(wheelUntil(10, [&] {
        return field()->toPlainText().startsWith(QLatin1String("0000000 0000001")) && bar->value() == bar->minimum();
    }));
    QVERIFY(m_peer->received().isEmpty());
}

QUILLMAR_TEST_MAIN(tst_PlainViewInUse)
#include "tst_PlainViewInUse.moc"
