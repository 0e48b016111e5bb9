// The terminal window's menu enabling and the quick menu, against a real TCP peer where a
// connection matters: captions that commands read back, the buffer level, the line items
// by connection type, the shortcuts two items share, and the quick menu's entries and choices.
#include "TestMain.h"

#include "TcpPeer.h"
#include "connection/DataConnection.h"
#include "filetransfer/FileTransfer.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/window/winTerm.h"

#include <QMenu>
#include <QTemporaryDir>
#include <functional>

class tst_MenuEnabling : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bufferLevel_data();
    void bufferLevel();
    void captureCaptionsAndSharedShortcut();
    void tcpHidesLineItemsAndTakesTheSharedKey();
    void sendAgainNeedsEveryFile();
    void viewMenuMarksFollowTheWindow();
    void macroPlaceholderIsDisabled();
    void quickMenuClosedPort();
    void quickMenuChoices();

private:
    bool connectTcp();
    QPointer<winTerm> m_w;
    std::unique_ptr<TcpPeer> m_peer;
};

void tst_MenuEnabling::init()
{
    TestSeams::reset();
    m_w = new winTerm;
}

void tst_MenuEnabling::cleanup()
{
    if (m_w) {
        m_w->DoDisconnect();
        delete m_w;
    }
    m_peer.reset();
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

bool tst_MenuEnabling::connectTcp()
{
    m_peer = TcpPeer::listen();
    m_w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->DoConnect();
    return QTest::qWaitFor([&] { return !m_w->ConnectPending(); }, 10000) && m_w->PortOpen;
}

void tst_MenuEnabling::bufferLevel_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("caption");
    QTest::newRow("49 of 10000") << 49 << "Rcv Buffer: 0% full";
    QTest::newRow("9999 truncated") << 9999 << "Rcv Buffer: 99% full";
    QTest::newRow("full") << 10000 << "Rcv Buffer: 100% full";
}

void tst_MenuEnabling::bufferLevel()
{
    QFETCH(int, held);
    m_w->RXBuffer = std::make_unique<CircularStringBuffer>(10000);
    m_w->RXBuffer->append(QByteArray(held, 'x'));
    m_w->UpdateMenuBar();
    QTEST(m_w->ViewRXBuffer()->text(), "caption");
    QVERIFY(!m_w->ViewRXBuffer()->isEnabled());
    m_w->RXBuffer.reset();
    m_w->UpdateMenuBar();
    QCOMPARE(m_w->ViewRXBuffer()->text(), QStringLiteral("Rcv Buffer: 0% full"));
}

void tst_MenuEnabling::captureCaptionsAndSharedShortcut()
{
    winTerm* w = m_w;
    const QKeySequence ctrlR(QStringLiteral("Ctrl+R"));
    w->UpdateMenuBar();
    QCOMPARE(w->CapturetoTextfileStart()->text(), QStringLiteral("Start..."));
    QVERIFY(w->CapturetoTextfileStart()->isEnabled() && w->CapturetoTextFileAppend()->isEnabled());
    QVERIFY(!w->CapturetoTextfileStop()->isEnabled());

    QTemporaryDir dir;
    w->CaptureStream = std::make_unique<QFile>(dir.filePath("c.txt"));
    QVERIFY(w->CaptureStream->open(QIODevice::WriteOnly));
    w->CaptureEnabled = true;  // running: Stop holds Ctrl+R, Start is off
    w->UpdateMenuBar();
    QCOMPARE(w->CapturetoTextfileStart()->text(), QStringLiteral("Resume"));
    QVERIFY(!w->CapturetoTextfileStart()->isEnabled());
    QVERIFY(w->CapturetoTextfilePause()->isEnabled() && w->CapturetoTextfileStop()->isEnabled());
    QCOMPARE(w->CapturetoTextfileStop()->shortcut(), ctrlR);

    w->CaptureEnabled = false;  // paused: both offered, Resume alone keeps Ctrl+R
    w->UpdateMenuBar();
    QVERIFY(w->CapturetoTextfileStart()->isEnabled() && w->CapturetoTextfileStop()->isEnabled());
    QVERIFY(!w->CapturetoTextfilePause()->isEnabled());
    QCOMPARE(w->CapturetoTextfileStart()->shortcut(), ctrlR);
    QVERIFY(w->CapturetoTextfileStop()->shortcut().isEmpty());
    w->CaptureStream.reset();
    w->UpdateMenuBar();
    QCOMPARE(w->CapturetoTextfileStop()->shortcut(), ctrlR);
}

void tst_MenuEnabling::tcpHidesLineItemsAndTakesTheSharedKey()
{
    winTerm* w = m_w;
    QTemporaryDir dir;
    w->fileTransfer()->state().ReceiveFolderitem = dir.path();
    w->UpdateMenuBar();
    QCOMPARE(w->ConnectionConnect()->text(), QStringLiteral("&Connect"));
    QVERIFY(!w->ConnectionFlushSerialPort()->isEnabled() && !w->ConnectionReceiveAgain()->isEnabled());
    QVERIFY(w->ConnectionSendString()->isEnabled() && w->ConnectionOptions()->isEnabled());

    QVERIFY(connectTcp());
    w->UpdateMenuBar();
    QCOMPARE(w->ConnectionConnect()->text(), QStringLiteral("&Disconnect"));
    for (QAction* item : {w->ConnectionSendBreak(), w->ConnectionResetPort(), w->ConnectionToggleRTS(),
                          w->ConnectionToggleDTR(), w->ConnectionToggleBreak(), w->sepToggleLineStates()})
        QVERIFY(!item->isVisible());
    QCOMPARE(w->ConnectionFlushSerialPort()->text(), QStringLiteral("&Flush TCP Connection"));
    QVERIFY(w->ConnectionFlushSerialPort()->isEnabled());
    QVERIFY(w->ConnectionReceiveAgain()->isEnabled());
    QCOMPARE(w->ConnectionReceiveAgain()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+R")));
    QVERIFY(w->ConnectionToggleRTS()->shortcut().isEmpty());

    // Serial type with the port open: Toggle RTS takes the key over from Receive Again.
    w->tPort()->setConnectionType(DataConnection::Serial);
    w->UpdateMenuBar();
    QVERIFY(w->ConnectionToggleRTS()->isVisible() && w->ConnectionToggleRTS()->isEnabled());
    QCOMPARE(w->ConnectionToggleRTS()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+R")));
    QVERIFY(w->ConnectionReceiveAgain()->shortcut().isEmpty());
    w->settings().FlowControlCTS = true;  // RTS not offered: the key goes back
    w->UpdateMenuBar();
    QVERIFY(!w->ConnectionToggleRTS()->isEnabled());
    QCOMPARE(w->ConnectionReceiveAgain()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+R")));
    w->tPort()->setConnectionType(DataConnection::TCP);
}

void tst_MenuEnabling::sendAgainNeedsEveryFile()
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"a", "b", "c"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        files << f.fileName();
    }
    m_w->fileTransfer()->state().files = files;
    QVERIFY(connectTcp());
    m_w->UpdateMenuBar();
    QVERIFY(m_w->ConnectionSendAgain()->isEnabled());
    QFile::remove(files.at(1));
    m_w->UpdateMenuBar();
    QVERIFY(!m_w->ConnectionSendAgain()->isEnabled());
}

void tst_MenuEnabling::viewMenuMarksFollowTheWindow()
{
    winTerm* w = m_w;
    const QList<QAction*> views{w->ViewPlainText(), w->ViewHex(), w->ViewChart()};
    // The view chosen from the menu carries the mark; the raster view has no item.
    for (QAction* chosen : {w->ViewHex(), w->ViewChart(), w->ViewPlainText()}) {
        w->UpdateMenuBar();
        chosen->trigger();
        w->UpdateMenuBar();
        for (QAction* item : views)
            QVERIFY2(item->isChecked() == (item == chosen), qPrintable(item->objectName()));
    }
    w->SwitchViewerMode(3);
    w->UpdateMenuBar();
    for (QAction* item : views)
        QVERIFY(!item->isChecked());
    w->SwitchViewerMode(0);

    // The switches are marked while they are on; choosing one twice turns it on and off.
    const QList<std::pair<QAction*, std::function<bool()>>> switches{
        {w->ViewWrapText(), [w] { return w->settings().WrapPlainText; }},
        {w->ViewScroll(), [w] { return w->PauseDisplay(); }},
        {w->ViewTimeStamps(), [w] { return w->settings().RXDataTimeStamp; }},
    };
    for (const auto& [item, state] : switches) {
        w->UpdateMenuBar();
        QVERIFY(item->isCheckable());
        QCOMPARE(item->isChecked(), state());
        for (int i = 0; i < 2; ++i) {
            const bool before = state();
            item->trigger();
            w->UpdateMenuBar();
            QCOMPARE(state(), !before);
            QCOMPARE(item->isChecked(), !before);
        }
    }
}

void tst_MenuEnabling::macroPlaceholderIsDisabled()
{
    m_w->UpdateMenuBar();
    const QList<QAction*> items = m_w->MacrosMenu()->menu()->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(2)->text(), QStringLiteral("No Macros defined"));
    QVERIFY(!items.at(2)->isEnabled());
    // It stays so through the next update's automatic enabling.
    m_w->UpdateMenuBar();
    QVERIFY(!m_w->MacrosMenu()->menu()->actions().at(2)->isEnabled());
}

void tst_MenuEnabling::quickMenuClosedPort()
{
    winTerm* w = m_w;
    w->settings().PortName = QStringLiteral("TCP:127.0.0.1:7");
    w->CustomPortName = QStringLiteral("/dev/ttyCustom");
    w->tPort()->setConnectionType(DataConnection::Serial);
    w->BaudRates = {9600, 115200};
    w->settings().BaudRate = 115200;
    TestSeams::prompter()->answerMenu(QString());
    QVERIFY(w->ShowQuickMenu(QPoint(10, 10)));  // dismissed
    const QStringList menu = TestSeams::prompter()->lastMenu();
    const qsizetype port = menu.indexOf(QStringLiteral("Port"));
    QVERIFY(port > 0);
    QCOMPARE(menu.first(), QStringLiteral("Connect"));
    QVERIFY(!menu.contains(QStringLiteral("Capture")));
    const QStringList tail = menu.mid(menu.indexOf(QStringLiteral("  /dev/ttyCustom")));
    QCOMPARE(tail, QStringList({"  /dev/ttyCustom", "  Custom...", "  -", "  [x] TCP:127.0.0.1:7", "  TCP Connection...",
                                "  -", "  NULL Device", "  -", "  Re-scan Serial Ports", "-", "Baudrates", "  9600",
                                "  [x] 115200"}));
}

void tst_MenuEnabling::quickMenuChoices()
{
    winTerm* w = m_w;
    ScriptedPrompter* p = TestSeams::prompter();
    w->tPort()->setConnectionType(DataConnection::Serial);
    w->BaudRates = {9600, 115200};
    w->Changed(false);

    p->answerMenu(QStringLiteral("Baudrates/115200"));
    QVERIFY(!w->ShowQuickMenu(QPoint()));
    QCOMPARE(w->settings().BaudRate, 115200);
    QVERIFY(w->Changed());

    w->settings().PortName = QStringLiteral("TCP:127.0.0.1:7");
    p->answerMenu(QStringLiteral("Port/TCP:127.0.0.1:7"));  // the TCP name's own entry
    QVERIFY(!w->ShowQuickMenu(QPoint()));
    QCOMPARE(w->settings().PortName, QStringLiteral("TCP:127.0.0.1:7"));
    QCOMPARE(w->tPort()->ConnectionType(), int(DataConnection::Serial));

    p->answerMenu(QStringLiteral("Port/NULL Device"));
    QVERIFY(!w->ShowQuickMenu(QPoint()));
    QCOMPARE(w->settings().PortName, QStringLiteral("NULL"));
    QCOMPARE(w->tPort()->ConnectionType(), int(DataConnection::NULLdevice));

    // A cancelled TCP dialog leaves the name and sets the type to TCP, unchanged window.
    w->Changed(false);
    p->answerMenu(QStringLiteral("Port/TCP Connection..."));
    p->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(!w->ShowQuickMenu(QPoint()));
    QCOMPARE(w->settings().PortName, QStringLiteral("NULL"));
    QCOMPARE(w->tPort()->ConnectionType(), int(DataConnection::TCP));
    QVERIFY(!w->Changed());

    // The next menu of a TCP window has no Baudrates; connect from it to a real peer.
    m_peer = TcpPeer::listen();
    w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    p->answerMenu(QStringLiteral("Connect"));
    QVERIFY(!w->ShowQuickMenu(QPoint()));
    QVERIFY(!p->lastMenu().contains(QStringLiteral("Baudrates")));
    QVERIFY(QTest::qWaitFor([&] { return !w->ConnectPending(); }, 10000));
    QVERIFY(w->PortOpen);
    QVERIFY(m_peer->waitForConnection());
    p->answerMenu(QStringLiteral("Disconnect"));
    QVERIFY(!w->ShowQuickMenu(QPoint()));
    QVERIFY(!p->lastMenu().contains(QStringLiteral("Port")));  // no Port submenu while open
    QVERIFY(!w->PortOpen);
}

QUILLMAR_TEST_MAIN(tst_MenuEnabling)
#include "tst_MenuEnabling.moc"
