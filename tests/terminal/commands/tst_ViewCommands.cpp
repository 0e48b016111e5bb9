// The Edit menu and the keyboard in the plain and hex views of a window connected to a real
// TCP peer: Copy offered for a plain-view selection, Select All selecting the whole text,
// Ctrl+V and Ctrl+A reaching their menu items while menu shortcuts are on and the peer as
// control characters while they are off, and Find showing its hit without pausing the display.
#include "TestMain.h"

#include "TcpPeer.h"
#include "controls/NewEditField.h"
#include "prefs/AppContext.h"
#include "terminal/window/winTerm.h"

#include <QClipboard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>

class tst_ViewCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plainViewCopyAndSelectAll();
    void controlKeysFollowTheMenuShortcuts();
    void altKeysFollowTheMenuLetters();
    void findShowsTheHitAndKeepsTheDisplayRunning_data();
    void findShowsTheHitAndKeepsTheDisplayRunning();

private:
    bool connectPeer();
    // Receives text from the peer and waits until the plain view shows it.
    bool receiveShown(const QByteArray& text);
    QPointer<winTerm> m_w;
    std::unique_ptr<TcpPeer> m_peer;
};

void tst_ViewCommands::init()
{
    TestSeams::reset();
    AppContext::current()->Pref_SmartPause = true;
    m_w = new winTerm;
    QVERIFY(connectPeer());
}

void tst_ViewCommands::cleanup()
{
    if (m_w) {
        m_w->DoDisconnect();
        delete m_w;
    }
    m_peer.reset();
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

bool tst_ViewCommands::connectPeer()
{
    m_peer = TcpPeer::listen();
    m_w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->DoConnect();
    return QTest::qWaitFor([&] { return !m_w->ConnectPending(); }, 10000) && m_w->PortOpen
           && m_peer->waitForConnection();
}

bool tst_ViewCommands::receiveShown(const QByteArray& text)
{
    m_peer->send(text);
    const QString last = QString::fromLatin1(text).trimmed().section(QLatin1Char('\n'), -1).trimmed();
    return QTest::qWaitFor([&] { return m_w->txtData->toPlainText().contains(last); }, 5000);
}

void tst_ViewCommands::plainViewCopyAndSelectAll()
{
    winTerm* w = m_w;
    QVERIFY(receiveShown("alpha beta gamma\r\n"));
    w->UpdateMenuBar();
    QVERIFY(!w->EditCopy()->isEnabled());  // nothing selected

    QTextCursor c = w->txtData->textCursor();
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    w->txtData->setTextCursor(c);
    w->UpdateMenuBar();
    QVERIFY(w->EditCopy()->isEnabled());
    w->EditCopy()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));

    // Select All, which the window leaves to the view, selects the whole text.
    w->txtData->setFocus();
    w->UpdateMenuBar();
    w->EditSelectAll()->trigger();
    const QString all = w->txtData->toPlainText();
    QCOMPARE(w->txtData->textCursor().selectedText().replace(QChar(0x2029), u'\n'), all);
    QCOMPARE(w->HexCharClicked, QList<int>({0, int(all.size()) - 1}));
}

void tst_ViewCommands::controlKeysFollowTheMenuShortcuts()
{
    winTerm* w = m_w;
    AppContext* app = AppContext::current();
    QVERIFY(receiveShown("some text\r\n"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    NewEditField* view = w->txtData;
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
    app->Pref_DisableShortCuts = true;
    app->DisableShortCuts();
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const bool sent = m_peer->waitForBytes(3);
    app->Pref_DisableShortCuts = false;
    app->EnableShortCuts();
    QVERIFY(sent);
    QCOMPARE(m_peer->take(), QByteArray("\x16\x01\x03"));
}

// Alt with a letter no menu underlines reaches the peer; with menu shortcuts off, so does Alt
// with a menu's letter, and no menu opens.
void tst_ViewCommands::altKeysFollowTheMenuLetters()
{
    winTerm* w = m_w;
    AppContext* app = AppContext::current();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    NewEditField* view = w->txtData;
    view->setFocus();

    QTest::keyClick(view, Qt::Key_Z, Qt::AltModifier);
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->take(), QByteArray("z"));
    QVERIFY(!QApplication::activePopupWidget());

    app->Pref_DisableShortCuts = true;
    app->DisableShortCuts();
    QTest::keyClick(view, Qt::Key_F, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::AltModifier);
    const bool sent = m_peer->waitForBytes(2);
    const bool menuShown = QApplication::activePopupWidget();
    app->Pref_DisableShortCuts = false;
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
    winTerm* w = m_w;
    w->SwitchViewerMode(view);
    QAbstractScrollArea* area = view == 0 ? static_cast<QAbstractScrollArea*>(w->txtData)
                                          : static_cast<QAbstractScrollArea*>(w->listData());
    // Whether the view shows the text at its end.
    const auto shows = [w, view](const QString& text) {
        if (view == 0)
            return w->txtData->toPlainText().contains(text);
        const int rows = w->listData()->rowCount();
        return rows > 0 && (w->hexCellText(rows - 2, 1) + w->hexCellText(rows - 1, 1)).contains(text);
    };
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += "line " + QByteArray::number(i).rightJustified(3, '0') + "\r\n";
    m_peer->send(lines);
    QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("line 399")); }, 5000));
    m_peer->send("end\r\n");
    QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("end")) && area->verticalScrollBar()->value() > 0; },
                            5000));  // the view follows the end

    w->SearchString = QStringLiteral("line 200");
    w->SearchFormat = 0;
    w->FindPos = 0;
    w->DoFind();
    QVERIFY(!TestSeams::desktop()->calls.contains(QStringLiteral("beep")));
    QRect hit;
    if (view == 0) {
        QTextCursor c = w->txtData->textCursor();
        QCOMPARE(c.selectedText(), QStringLiteral("line 200"));
        c.setPosition(c.selectionStart());
        hit = w->txtData->cursorRect(c);
    } else {
        QCOMPARE(w->HexCharClicked.value(0), 200 * 10);
        const int row = w->HexCharClicked.value(0) / w->numHexChars;
        hit = w->listData()->visualItemRect(w->listData()->item(row, 1));
    }
    QVERIFY2(area->viewport()->rect().contains(hit.topLeft()), "the hit is out of view");

    // The display keeps running: the next ticks do not pause it, and new data is shown.
    for (int i = 0; i < 3; ++i)
        w->ConnectionTimerAction();
    QVERIFY(!w->PauseDisplay());
    m_peer->send("tail\r\n");
    QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("tail")); }, 5000));
}

QUILLMAR_TEST_MAIN(tst_ViewCommands)
#include "tst_ViewCommands.moc"
