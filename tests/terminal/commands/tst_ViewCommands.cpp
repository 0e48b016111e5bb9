// The Edit menu and the keyboard in the plain and hex views of a window connected to a real
// TCP peer: Copy offered for a plain-view selection, Select All selecting the whole text,
// Ctrl+V and Ctrl+A reaching their menu items while menu shortcuts are on and the peer as
// control characters while they are off, Select All, Copy and Save Selection reaching every
// line of a buffer far bigger than the text area holds (also after it wrapped), Find
// showing its hit without pausing the display, and View > Hex opening at the newest row.
#include "TestFiles.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "TestWidgets.h"
#include "terminal/views/HexView.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/receive/ReceivePipeline.h"

#include "TcpPeer.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

class tst_ViewCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plainViewCopyAndSelectAll();
    void controlKeysFollowTheMenuShortcuts();
    void altKeysFollowTheMenuLetters();
    void selectAllReachesTheWholeBuffer_data();
    void selectAllReachesTheWholeBuffer();
    void findShowsTheHitAndKeepsTheDisplayRunning_data();
    void findShowsTheHitAndKeepsTheDisplayRunning();
    void hexViewOpensAtTheNewestRow();

private:
    bool connectPeer();
    // Receives text from the peer and waits until the plain view shows it.
    bool receiveShown(const QByteArray& text);
    // Chooses the item of that caption in the plain view's context menu, opened as a right
    // click opens it.
    void chooseFromContextMenu(const QString& caption);
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
    std::unique_ptr<TcpPeer> m_peer;
};

void tst_ViewCommands::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = true;
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    QVERIFY(connectPeer());
}

void tst_ViewCommands::cleanup()
{
    if (m_window) {
        m_w->disconnectPort();
        delete m_window.data();
    }
    m_peer.reset();
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

bool tst_ViewCommands::connectPeer()
{
    m_peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->connectPort();
    return QTest::qWaitFor([&] { return !m_w->connectPending(); }, 10000) && m_w->portOpen()
           && m_peer->waitForConnection();
}

bool tst_ViewCommands::receiveShown(const QByteArray& text)
{
    m_peer->send(text);
    const QString last = QString::fromLatin1(text).trimmed().section(QLatin1Char('\n'), -1).trimmed();
    return QTest::qWaitFor([&] { return TestTerminal::textField(m_w)->toPlainText().contains(last); }, 5000);
}

void tst_ViewCommands::plainViewCopyAndSelectAll()
{
    TerminalControl* w = m_w;
    QVERIFY(receiveShown("alpha beta gamma\r\n"));
    TestTerminal::updateMenuBar(w);
    QVERIFY(!TestTerminal::menuItem(w, "EditCopy")->isEnabled());  // nothing selected

    QTextCursor c = TestTerminal::textField(w)->textCursor();
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    TestTerminal::textField(w)->setTextCursor(c);
    TestTerminal::updateMenuBar(w);
    QVERIFY(TestTerminal::menuItem(w, "EditCopy")->isEnabled());
    TestTerminal::menuItem(w, "EditCopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));

    // Select All, which the window leaves to the view, selects the whole text.
    TestTerminal::textField(w)->setFocus();
    TestTerminal::updateMenuBar(w);
    TestTerminal::menuItem(w, "EditSelectAll")->trigger();
    const QString all = TestTerminal::textField(w)->toPlainText();
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectedText().replace(QChar(0x2029), u'\n'), all);
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({0, int(all.size()) - 1}));
}

void tst_ViewCommands::chooseFromContextMenu(const QString& caption)
{
    QVERIFY2(TestWidgets::chooseFromContextMenu(TestTerminal::textField(m_w)->viewport(), caption, QPoint(10, 10)),
             qPrintable(caption));
}

void tst_ViewCommands::selectAllReachesTheWholeBuffer_data()
{
    // Lines of varying length; the buffer holds them all, or the newest megabyte of them.
    QTest::addColumn<qsizetype>("bufferSize");
    QTest::addColumn<qsizetype>("sent");
    QTest::newRow("3 MB held") << qsizetype(4'000'000) << qsizetype(3'000'041);
    QTest::newRow("wrapped, 1 MB of 2.5 MB kept") << qsizetype(1'000'000) << qsizetype(2'500'000);
}

void tst_ViewCommands::selectAllReachesTheWholeBuffer()
{
    QFETCH(qsizetype, bufferSize);
    QFETCH(qsizetype, sent);
    TerminalControl* w = m_w;
    w->applySettingsText(QStringLiteral("RXBufferSize = %1").arg(bufferSize));
    QByteArray stream;
    for (int i = 0; stream.size() < sent; ++i)
        stream += "line " + QByteArray::number(i) + " " + QByteArray(i % 97, char('a' + i % 26)) + "\r\n";
    stream.truncate(sent - 2);
    stream += "\r\n";
    m_peer->send(stream);
    QVERIFY(WindowProgress::buffered(w, sent));
    QVERIFY(TestTerminal::drawCaughtUp(w));
    const QByteArray held = w->receiveBuffer()->data();
    QCOMPARE(held.size(), qMin(sent, bufferSize));
    const QString whole = QString::fromLatin1(held).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QVERIFY(whole.count(u'\n') > 16'000);
    NewEditField* view = TestTerminal::textField(w);
    QVERIFY(view->toPlainText().size() < whole.size() / 10);  // the text area holds a window

    w->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->widget()));
    view->setFocus();
    QVERIFY(view->hasFocus());

    // Edit > Select All, then Edit > Copy.
    TestTerminal::updateMenuBar(w);
    TestTerminal::menuItem(w, "EditSelectAll")->trigger();
    QGuiApplication::clipboard()->clear();
    TestTerminal::updateMenuBar(w);
    QVERIFY(TestTerminal::menuItem(w, "EditCopy")->isEnabled());
    TestTerminal::menuItem(w, "EditCopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), whole);

    // The keys: a click in the text drops the selection, Ctrl+A and Ctrl+C take all again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!view->textCursor().hasSelection());
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), whole);

    // Save Selection from the view's context menu writes every byte shown.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("selection.txt"));
    TestSeams::prompter()->answerFile(file);
    chooseFromContextMenu(QStringLiteral("Save Selection..."));
    QCOMPARE(TestFiles::readBytes(file), whole.toLatin1());
    QVERIFY(m_peer->received().isEmpty());  // none of the keys went to the peer
}

void tst_ViewCommands::controlKeysFollowTheMenuShortcuts()
{
    TerminalControl* w = m_w;
    AppPrefs* prefs = AppPrefs::current();
    AppServices* app = AppServices::current();
    QVERIFY(receiveShown("some text\r\n"));
    w->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->widget()));
    NewEditField* view = TestTerminal::textField(w);
    view->setFocus();

    // Menu shortcuts on: Paste sends the clipboard, Select All selects, Copy copies.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(m_peer->waitForBytes(6));
    QCOMPARE(m_peer->take(), QByteArray("pasted"));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->textCursor().selectedText().replace(QChar(0x2029), u'\n'), view->toPlainText());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), view->toPlainText());
    // A plain key after them: it is the first thing the peer gets.
    QTest::keyClick(view, Qt::Key_Z);
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->take(), QByteArray("z"));

    // Menu shortcuts off: the keys go out as control characters.
    prefs->Pref_DisableShortCuts = true;
    app->DisableShortCuts();
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const bool sent = m_peer->waitForBytes(3);
    prefs->Pref_DisableShortCuts = false;
    app->EnableShortCuts();
    QVERIFY(sent);
    QCOMPARE(m_peer->take(), QByteArray("\x16\x01\x03"));
}

// Alt with a letter no menu underlines reaches the peer; with menu shortcuts off, so does Alt
// with a menu's letter, and no menu opens.
void tst_ViewCommands::altKeysFollowTheMenuLetters()
{
    TerminalControl* w = m_w;
    AppPrefs* prefs = AppPrefs::current();
    AppServices* app = AppServices::current();
    w->widget()->show();
    w->widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->widget()));
    NewEditField* view = TestTerminal::textField(w);
    view->setFocus();

    QTest::keyClick(view, Qt::Key_Z, Qt::AltModifier);
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->take(), QByteArray("z"));
    QVERIFY(!QApplication::activePopupWidget());

    prefs->Pref_DisableShortCuts = true;
    app->DisableShortCuts();
    QTest::keyClick(view, Qt::Key_F, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::AltModifier);
    const bool sent = m_peer->waitForBytes(2);
    const bool menuShown = QApplication::activePopupWidget();
    prefs->Pref_DisableShortCuts = false;
    app->EnableShortCuts();
    QVERIFY(sent);
    QCOMPARE(m_peer->take(), QByteArray("fc"));
    QVERIFY(!menuShown);
}

void tst_ViewCommands::findShowsTheHitAndKeepsTheDisplayRunning_data()
{
    QTest::addColumn<int>("view");
    QTest::newRow("plain") << 0;
    QTest::newRow("hex") << 1;
}

void tst_ViewCommands::findShowsTheHitAndKeepsTheDisplayRunning()
{
    QFETCH(int, view);
    TerminalControl* w = m_w;
    TestTerminal::views(w).switchViewerMode(view);
    QAbstractScrollArea* area = view == 0 ? static_cast<QAbstractScrollArea*>(TestTerminal::textField(w))
                                          : static_cast<QAbstractScrollArea*>(TestTerminal::hexTable(w));
    // Whether the view shows the text at its end.
    const auto shows = [w, view](const QString& text) {
        if (view == 0)
            return TestTerminal::textField(w)->toPlainText().contains(text);
        const int rows = TestTerminal::hexTable(w)->rowCount();
        return rows > 0
               && (TestTerminal::views(w).hexCellText(rows - 2, 1) + TestTerminal::views(w).hexCellText(rows - 1, 1))
                      .contains(text);
    };
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += "line " + QByteArray::number(i).rightJustified(3, '0') + "\r\n";
    m_peer->send(lines);
    QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("line 399")); }, 5000));
    m_peer->send("end\r\n");
    QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("end")) && area->verticalScrollBar()->value() > 0; },
                            5000));  // the view follows the end

    TestTerminal::views(w).SearchString = QStringLiteral("line 200");
    TestTerminal::views(w).SearchFormat = 0;
    TestTerminal::views(w).FindPos = 0;
    TestTerminal::views(w).find();
    QVERIFY(!TestSeams::desktop()->calls.contains(QStringLiteral("beep")));
    QRect hit;
    if (view == 0) {
        QTextCursor c = TestTerminal::textField(w)->textCursor();
        QCOMPARE(c.selectedText(), QStringLiteral("line 200"));
        c.setPosition(c.selectionStart());
        hit = TestTerminal::textField(w)->cursorRect(c);
    } else {
        QCOMPARE(TestTerminal::views(w).hex().selection().value(0), 200 * 10);
        const int row = TestTerminal::views(w).hex().selection().value(0) / TestTerminal::views(w).hex().bytesPerRowValue();
        hit = TestTerminal::hexTable(w)->visualItemRect(TestTerminal::hexTable(w)->item(row, 1));
    }
    QVERIFY2(area->viewport()->rect().contains(hit.topLeft()), "the hit is out of view");

    // The display keeps running: the next ticks do not pause it, and new data is shown.
    for (int i = 0; i < 3; ++i)
        TestTerminal::connectionTick(w);
    QVERIFY(!TestTerminal::views(w).pauseDisplay());
    m_peer->send("tail\r\n");
    QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("tail")); }, 5000));
}

void tst_ViewCommands::hexViewOpensAtTheNewestRow()
{
    // 100 KB received in the plain view, which shows its end; the hex list, never shown
    // before, opens from the View menu at the buffer's newest row, not at its first.
    TerminalControl* w = m_w;
    w->widget()->resize(700, 500);
    w->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->widget()));
    QByteArray sent;
    for (int i = 0; sent.size() < 100'000; ++i)
        sent += "line " + QByteArray::number(i).rightJustified(5, '0') + " ......................\r\n";
    sent += "newest";
    m_peer->send(sent);
    const auto received = [w] { return TestTerminal::connection(w).ByteCountRX; };
    QVERIFY(waitOnProgress([&] { return received() == quint64(sent.size()); }, received));
    QVERIFY(TestTerminal::drawCaughtUp(w));
    QVERIFY(TestTerminal::textField(w)->toPlainText().endsWith(QStringLiteral("newest")));

    TestTerminal::updateMenuBar(w);
    TestTerminal::menuItem(w, "ViewHex")->trigger();
    QVERIFY(TestTerminal::drawCaughtUp(w));
    QTableWidget* list = TestTerminal::hexTable(w);
    QVERIFY(list->isVisible());
    QCoreApplication::processEvents();  // laid out and painted
    const int last = list->rowCount() - 1;
    QVERIFY(last > 100);
    QVERIFY((TestTerminal::views(w).hexCellText(last - 1, 1) + TestTerminal::views(w).hexCellText(last, 1))
                .endsWith(QStringLiteral("newest")));
    const int y = list->rowViewportPosition(last);
    QVERIFY2(y >= 0 && y + list->rowHeight(last) <= list->viewport()->height(),
             qPrintable(QStringLiteral("the newest row (%1) at y %2, the list shows rows %3 to %4")
                            .arg(last)
                            .arg(y)
                            .arg(list->rowAt(0))
                            .arg(list->rowAt(list->viewport()->height() - 1))));
}

QUILLMAR_TEST_MAIN(tst_ViewCommands)
#include "tst_ViewCommands.moc"
