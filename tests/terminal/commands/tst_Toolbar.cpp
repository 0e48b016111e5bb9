// The terminal window's toolbar: the catalogue and its layout from the configuration, the
// button states for the capture, view and connection states, labels shown or hidden, the
// drop-down menus and the bar drawn with its pictures.
#include "TestMain.h"

#include "PtyPair.h"
#include "TcpPeer.h"
#include "controls/BetterToolBar.h"
#include "controls/BetterToolbarButton.h"
#include "terminal/window/winTerm.h"

#include <QMenu>
#include <QTemporaryDir>

namespace {

QStringList barNames(winTerm* w)
{
    QStringList names;
    for (int i = 0; i < w->mWinTermToolBar()->Count(); ++i)
        names << w->mWinTermToolBar()->ButtonAt(i)->Name();
    return names;
}

QString enabledButtons(winTerm* w, const QStringList& names)
{
    QStringList on;
    for (const QString& n : names)
        if (w->toolButton(n)->isEnabled())
            on << n;
    return on.join(QLatin1Char(','));
}

QString menuState(winTerm* w, const char* button)
{
    QStringList items;
    for (QAction* a : w->toolButton(QLatin1String(button))->menu<QMenu*>()->actions())
        items << (a->isEnabled() ? QString() : QStringLiteral("(off) ")) + a->text();
    return items.join(QLatin1Char('|'));
}

}  // namespace

class tst_Toolbar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void catalogueAndDefaultBar();
    void layout_data();
    void layout();
    void labelsHidden();
    void captureStates_data();
    void captureStates();
    void viewStates_data();
    void viewStates();
    void connectionTypes();
    void rasterFromAWindowOpenedWithShift();
    void drawnWithPictures();

private:
    QPointer<winTerm> m_w;
};

void tst_Toolbar::init()
{
    TestSeams::reset();
    m_w = new winTerm;
}

void tst_Toolbar::cleanup()
{
    if (m_w) {
        m_w->PortOpen = false;
        delete m_w;
    }
}

void tst_Toolbar::catalogueAndDefaultBar()
{
    winTerm* w = m_w;
    QCOMPARE(w->ToolBarButtons.size(), 36);
    QCOMPARE(w->ToolBarButtons.first()->Name(), QStringLiteral("New"));
    QCOMPARE(w->ToolBarButtons.last()->Name(), QStringLiteral("Help"));
    QCOMPARE(barNames(w), QStringList({"New", "Open", "Save", "Separator3", "Connect", "Disconnect", "Separator6",
                                       "Options", "Separator8", "Clear", "ViewMenu", "Separator11", "Help"}));
    QCOMPARE(w->toolButton("Clear")->Caption(), QStringLiteral("Clear Data"));
    QVERIFY(w->toolButton("Clear")->HelpTag().isEmpty());
    QCOMPARE(menuState(w, "PortMenu"), QStringLiteral("(off) Reset Port|(off) Send Break|(off) Flush Port"));
    QCOMPARE(menuState(w, "CaptureMenu"), QStringLiteral("Start...|(off) PauseOn|(off) Stop"));
    QCOMPARE(menuState(w, "ViewMenu"), QStringLiteral("View Plain|View Hex|View Chart"));
    QCOMPARE(menuState(w, "MacrosMenu").left(17), QStringLiteral("Manage Macros...|"));
    QCOMPARE(enabledButtons(w, {"Connect", "Disconnect", "ConnectionToggle", "Reset", "Break", "Flush", "SendFiles"}),
             QStringLiteral("Connect,ConnectionToggle"));
    QCOMPARE(w->toolButton("ConnectionToggle")->Label, QStringLiteral("Connect"));
    QCOMPARE(w->toolButton("ConnectionToggle")->Icon(), w->toolButton("Connect")->Icon());
}

void tst_Toolbar::layout_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("bar");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("unknown skipped") << "New,NoSuchButton,Open" << QStringList({"New", "Open"});
    QTest::newRow("old name") << "SendFile" << QStringList({"SendFiles"});
    QTest::newRow("case ignored") << "connect" << QStringList({"Connect"});
    QTest::newRow("blank not trimmed") << " Open,Save" << QStringList({"Save"});
    QTest::newRow("once, first place") << "Open,Save,Open" << QStringList({"Open", "Save"});
    QTest::newRow("fillers by position") << "New,Separator,Open,separator,Save,Space,FlexSpace"
                                         << QStringList({"New", "Separator1", "Open", "Separator3", "Save", "Space5",
                                                         "FlexSpace6"});
}

void tst_Toolbar::layout()
{
    QFETCH(QString, config);
    m_w->settings().ToolbarConfig = config;
    m_w->InitializeToolbar();
    QTEST(barNames(m_w), "bar");
    m_w->InitializeToolbar();  // twice gives the same bar
    QTEST(barNames(m_w), "bar");
    QCOMPARE(m_w->ToolBarButtons.size(), 36);
}

void tst_Toolbar::labelsHidden()
{
    winTerm* w = m_w;
    w->settings().ShowToolbarButtonLabels = false;
    w->settings().WrapPlainText = true;
    w->InitializeToolbar();
    for (int i = 0; i < w->mWinTermToolBar()->Count(); ++i) {
        BetterToolbarButton* b = w->mWinTermToolBar()->ButtonAt(i);
        QVERIFY(b->Caption().isEmpty());
        if (b->ButtonStyle() != 1)
            QCOMPARE(b->HelpTag(), b->Label);
    }
    QCOMPARE(w->toolButton("WrapToggle")->Label, QStringLiteral("Disable Wrap"));
    QVERIFY(w->toolButton("WrapToggle")->Caption().isEmpty());
    QCOMPARE(w->toolButton("CaptureStart")->Label, QStringLiteral("Start Capture"));
}

void tst_Toolbar::captureStates_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("menu");
    QTest::newRow("none") << false << false << "Start Capture" << "CaptureStart" << "Start...|(off) PauseOn|(off) Stop";
    QTest::newRow("running") << true << true << "Resume Capture" << "CapturePause,CaptureStop"
                             << "(off) Resume|PauseOn|Stop";
    QTest::newRow("paused") << true << false << "Resume Capture" << "CaptureStart,CaptureStop"
                            << "Resume|(off) PauseOn|Stop";
}

void tst_Toolbar::captureStates()
{
    QFETCH(bool, open);
    QFETCH(bool, enabled);
    QTemporaryDir dir;
    if (open) {
        m_w->CaptureStream = std::make_unique<QFile>(dir.filePath("capture.txt"));
        QVERIFY(m_w->CaptureStream->open(QIODevice::WriteOnly));
    }
    m_w->CaptureEnabled = enabled;
    m_w->UpdateCaptureButtons();
    QTEST(m_w->toolButton("CaptureStart")->Label, "label");
    QTEST(enabledButtons(m_w, {"CaptureStart", "CapturePause", "CaptureStop"}), "buttons");
    QTEST(menuState(m_w, "CaptureMenu"), "menu");
    m_w->CaptureStream.reset();
    m_w->CaptureEnabled = false;
}

void tst_Toolbar::viewStates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("views");
    QTest::addColumn<QString>("wrap");
    QTest::addColumn<int>("afterToggleClick");
    QTest::newRow("plain") << 0 << "View Hex" << "ViewHex,ViewChart" << "WrapTextOn,WrapToggle" << 1;
    QTest::newRow("hex") << 1 << "View Chart" << "ViewPlain,ViewChart" << "" << 2;
    QTest::newRow("chart") << 2 << "View Plain" << "ViewPlain,ViewHex" << "" << 0;
    QTest::newRow("raster") << 3 << "View Hex" << "ViewHex,ViewChart" << "" << 1;
}

void tst_Toolbar::viewStates()
{
    QFETCH(int, mode);
    m_w->settings().WrapPlainText = false;
    m_w->SwitchViewerMode(mode);
    QCOMPARE(m_w->settings().ViewerMode, mode);
    BetterToolbarButton* toggle = m_w->toolButton("ViewToggle");
    QTEST(toggle->Label, "toggle");
    QTEST(enabledButtons(m_w, {"ViewPlain", "ViewHex", "ViewChart"}), "views");
    QTEST(enabledButtons(m_w, {"WrapTextOn", "WrapTextOff", "WrapToggle"}), "wrap");
    m_w->mWinTermToolBar_Action(m_w->mWinTermToolBar(), toggle);
    QTEST(m_w->settings().ViewerMode, "afterToggleClick");
}

void tst_Toolbar::connectionTypes()
{
    const QStringList port = {"Reset", "Break", "Flush", "SendFiles", "ReceiveFiles", "Disconnect", "Connect"};
    // TCP: the serial-only commands stay off while the connection is open.
    auto peer = TcpPeer::listen();
    m_w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    m_w->DoConnect();
    QVERIFY(QTest::qWaitFor([&] { return !m_w->ConnectPending(); }, 10000));
    QVERIFY(m_w->PortOpen);
    QCOMPARE(enabledButtons(m_w, port), QStringLiteral("Flush,SendFiles,ReceiveFiles,Disconnect"));
    QCOMPARE(menuState(m_w, "PortMenu"), QStringLiteral("(off) Reset Port|(off) Send Break|Flush Port"));
    QCOMPARE(m_w->toolButton("ConnectionToggle")->Label, QStringLiteral("Disconnect"));
    m_w->mWinTermToolBar_Action(m_w->mWinTermToolBar(), m_w->toolButton("ConnectionToggle"));
    QVERIFY(!m_w->PortOpen);
    QCOMPARE(enabledButtons(m_w, port), QStringLiteral("Connect"));

    // Serial, on a pty pair.
    PtyPair pair;
    QVERIFY(pair.isValid());
    m_w->settings().PortName = pair.pathA();
    m_w->DoConnect();
    QVERIFY(QTest::qWaitFor([&] { return !m_w->ConnectPending(); }, 10000));
    QVERIFY(m_w->PortOpen);
    QCOMPARE(enabledButtons(m_w, port), QStringLiteral("Reset,Break,Flush,SendFiles,ReceiveFiles,Disconnect"));
    QCOMPARE(menuState(m_w, "PortMenu"), QStringLiteral("Reset Port|Send Break|Flush Port"));
    m_w->DoDisconnect();
}

void tst_Toolbar::rasterFromAWindowOpenedWithShift()
{
    TestSeams::keyboard()->shiftDown = true;
    QPointer<winTerm> w = new winTerm;
    TestSeams::keyboard()->shiftDown = false;
    QCOMPARE(menuState(w, "ViewMenu"), QStringLiteral("View Plain|View Hex|View Chart|View Raster"));
    BetterToolbarButton* menu = w->toolButton("ViewMenu");
    w->mWinTermToolBar_DropDownMenuAction(w->mWinTermToolBar(), menu, menu->menu<QMenu*>()->actions().at(3));
    QCOMPARE(w->settings().ViewerMode, 3);
    w->mWinTermToolBar_DropDownMenuAction(w->mWinTermToolBar(), menu, menu->menu<QMenu*>()->actions().at(1));
    QCOMPARE(w->settings().ViewerMode, 1);
    delete w;
}

void tst_Toolbar::drawnWithPictures()
{
    for (BetterToolbarButton* b : m_w->ToolBarButtons) {
        QVERIFY2(b->LightIcon && b->DarkIcon, qPrintable(b->Name()));
        QVERIFY(b->LightIcon != b->DarkIcon);
    }
    m_w->settings().ToolbarConfig = winTerm::toolbarButtonNames().mid(0, 12).join(QLatin1Char(','));
    m_w->InitializeToolbar();
    m_w->resize(900, 300);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w));
    const QImage bar = m_w->mWinTermToolBar()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_TEST_SHOTS"))
        bar.save(qEnvironmentVariable("QUILLMAR_TEST_SHOTS") + QStringLiteral("/toolbar.png"));
    // The icons leave dark pixels on the light bar, across its width.
    int darkColumns = 0;
    for (int x = 0; x < bar.width(); ++x) {
        for (int y = 0; y < bar.height(); ++y) {
            if (qGray(bar.pixel(x, y)) < 100) {
                ++darkColumns;
                break;
            }
        }
    }
    QVERIFY2(darkColumns > bar.width() / 4, qPrintable(QString::number(darkColumns)));
}

QUILLMAR_TEST_MAIN(tst_Toolbar)
#include "tst_Toolbar.moc"
