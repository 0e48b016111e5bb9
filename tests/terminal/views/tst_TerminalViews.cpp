// The views' part without a window: a fake host hands it real controls and records what it
// asks of the window. Switching views shows one and draws it from the buffer, the byte
// selection carries over from the hex to the plain view, Clear empties the buffer and the
// views (the chart's zoom only while the display is on), and Find in the hex view selects
// the hit and beeps at a miss.
#include "TestMain.h"
#include "FakeSeams.h"
#include "FakeReceivePorts.h"
#include "FakeViewsHost.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>

class tst_TerminalViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void switchingShowsOneViewAndCarriesTheSelection();
    void clearEmptiesBufferAndViews_data();
    void clearEmptiesBufferAndViews();
    void findInTheHexView();
    void tickPausesAndResumesWithTheScrollBar();
    void pausedByHandStaysPaused_data();
    void pausedByHandStaysPaused();
    void tickTakesTheActiveViewsPosition_data();
    void tickTakesTheActiveViewsPosition();

private:
    ViewsSettings m_settings;
    ViewsHostCalls m_recorded;
    std::unique_ptr<QWidget> m_window;
    FakeReceivePorts m_ports;
    std::unique_ptr<ReceivePipeline> m_receive;
    std::unique_ptr<TerminalViews> m_views;
    FakeViewsHost* m_host = nullptr;
};

void tst_TerminalViews::init()
{
    m_settings = ViewsSettings();
    m_recorded = ViewsHostCalls();
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
    m_receive = std::make_unique<ReceivePipeline>(m_settings, nullptr, m_ports, m_ports, m_ports);
    m_receive->setBuffer(std::make_unique<CircularStringBuffer>(1000));
    m_receive->buffer()->append("hello world");
    auto host = std::make_unique<FakeViewsHost>(m_settings, *m_window, m_recorded);
    m_host = host.get();
    m_views = std::make_unique<TerminalViews>(std::move(host), *m_receive, AppPrefs::current());
    m_views->openPlainView(m_host->txtDataWrap());
    m_views->openPlainView(m_host->txtDataNoWrap());
    m_views->openHexList(m_host->listData());
    m_views->openRasterCanvas(m_host->cvData());
    m_window->show();
}

void tst_TerminalViews::cleanup()
{
    m_views.reset();
    m_window.reset();
    m_receive.reset();
}

void tst_TerminalViews::switchingShowsOneViewAndCarriesTheSelection()
{
    m_settings.WrapPlainText = false;
    m_views->switchViewerMode(0);
    QCOMPARE(m_views->txtData, m_host->txtDataNoWrap());
    QCOMPARE(m_views->txtData->toPlainText(), QString("hello world"));
    m_recorded.calls.clear();

    m_views->switchViewerMode(1);
    QCOMPARE(m_settings.ViewerMode, 1);
    QTableWidget* list = m_host->listData();
    QVERIFY(list->isVisible() && list->isEnabled());
    QVERIFY(!m_host->txtDataWrap()->isVisible() && !m_host->txtDataNoWrap()->isVisible());
    QVERIFY(!m_host->cvData()->isVisible());
    QVERIFY(m_views->hexCellText(0, 1).startsWith("hello"));
    QCOMPARE(m_recorded.calls.count("view buttons"), 1);
    QCOMPARE(m_recorded.calls.count("changed"), 1);

    m_views->applySelection(6, 8);  // "wor"
    m_views->switchViewerMode(0);
    QVERIFY(m_views->txtData->isVisible() && !list->isVisible() && !list->isEnabled());
    QCOMPARE(m_views->txtData->textCursor().selectedText(), QString("wor"));
    QCOMPARE(m_views->hex().selection(), QList<int>({6, 8}));

    m_views->switchViewerMode(7);  // out of range: the plain view
    QCOMPARE(m_settings.ViewerMode, 0);
}

void tst_TerminalViews::clearEmptiesBufferAndViews_data()
{
    QTest::addColumn<bool>("displayOn");
    QTest::newRow("display on") << true;
    QTest::newRow("display off") << false;
}

void tst_TerminalViews::clearEmptiesBufferAndViews()
{
    QFETCH(bool, displayOn);
    m_views->switchViewerMode(0);
    m_views->applySelection(0, 4);
    QCOMPARE(m_views->txtData->toPlainText(), QString("hello world"));
    m_views->DisplayON = displayOn;
    m_recorded.calls.clear();
    m_receive->setLocalEchoColoured(true);
    m_views->clear();
    QCOMPARE(m_receive->buffer()->length(), 0);
    QCOMPARE(m_views->hex().selection(), QList<int>({-1, -1}));
    QVERIFY(!m_receive->localEchoColoured());  // the echo's colour run ended
    QCOMPARE(m_recorded.calls.contains("chart zoom"), displayOn);
    // With the display off the view keeps what it showed.
    QCOMPARE(m_views->txtData->toPlainText().isEmpty(), displayOn);
}

void tst_TerminalViews::findInTheHexView()
{
    m_views->switchViewerMode(1);
    m_views->SearchString = QStringLiteral("wor");
    m_views->SearchFormat = 0;
    m_views->FindPos = 0;
    m_views->find();
    QCOMPARE(m_views->hex().selection(), QList<int>({6, 8}));
    QVERIFY(!TestSeams::desktop()->calls.contains("beep"));
    m_views->find();  // nothing after the hit: the hex search does not wrap
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 1);
}

void tst_TerminalViews::tickPausesAndResumesWithTheScrollBar()
{
    AppPrefs* app = AppPrefs::current();
    const bool smartPause = std::exchange(app->Pref_SmartPause, true);
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    m_receive->buffer()->append(lines);
    m_views->switchViewerMode(0);
    QScrollBar* bar = m_views->txtData->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    m_views->tick();
    QVERIFY(!m_views->pauseDisplay());

    // Scrolled away from the end: paused, and the buttons show it.
    m_recorded.calls.clear();
    bar->setValue(bar->maximum() / 2);
    m_views->tick();
    QVERIFY(m_views->pauseDisplay());
    QCOMPARE(m_views->CurScrollPos, bar->value());
    QCOMPARE(m_recorded.calls, QStringList{"pause buttons"});

    // A selection made meanwhile; back at the end the display runs again and the caret
    // leaves the selection for the end of the text.
    QTextCursor c = m_views->txtData->textCursor();
    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    m_views->txtData->setTextCursor(c);
    bar->setValue(bar->maximum());
    m_views->tick();
    QVERIFY(!m_views->pauseDisplay());
    QCOMPARE(m_recorded.calls.count("pause buttons"), 2);
    QVERIFY(!m_views->txtData->textCursor().hasSelection());
    QVERIFY(m_views->txtData->textCursor().atEnd());
    app->Pref_SmartPause = smartPause;
}

void tst_TerminalViews::pausedByHandStaysPaused_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("scrolledAway");
    QTest::newRow("plain") << 0 << false;
    QTest::newRow("plain, its window scrolled to the top") << 0 << true;
    QTest::newRow("hex") << 1 << false;
}

// With smart pause on, a pause by hand moves the view two lines above the end, where the next
// tick keeps it paused (one line up is not away); a plain view whose window was scrolled away
// from the buffer's end stays where it is.
void tst_TerminalViews::pausedByHandStaysPaused()
{
    QFETCH(int, view);
    QFETCH(bool, scrolledAway);
    AppPrefs* app = AppPrefs::current();
    const bool smartPause = std::exchange(app->Pref_SmartPause, true);
    m_receive->setBuffer(std::make_unique<CircularStringBuffer>(100000));
    QByteArray lines;
    for (int i = 0; i < 1000; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    m_receive->buffer()->append(lines);
    m_views->switchViewerMode(view);
    QAbstractScrollArea* area = view == 0 ? static_cast<QAbstractScrollArea*>(m_views->txtData)
                                          : static_cast<QAbstractScrollArea*>(m_host->listData());
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    m_views->tick();
    QVERIFY(!m_views->pauseDisplay());
    if (scrolledAway) {
        m_views->homeDisplay();
        QVERIFY(!m_views->plainView().atEnd());
    }
    const int before = bar->value();
    m_views->doPauseDisplay(true);
    QVERIFY(m_views->pauseDisplay());
    const int line = view == 0 ? m_views->txtData->fontMetrics().lineSpacing() : 1;
    QCOMPARE(bar->value(), scrolledAway ? before : bar->maximum() - 2 * line);
    m_views->tick();
    m_views->tick();
    QVERIFY(m_views->pauseDisplay());
    app->Pref_SmartPause = smartPause;
}

void tst_TerminalViews::tickTakesTheActiveViewsPosition_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("chartZoomed");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("last");
    // The hex list's row; a zoomed chart's X bar (its end one past the maximum); an
    // unzoomed chart and an unknown view keep the end.
    QTest::newRow("hex") << 1 << false << 7 << 3;
    QTest::newRow("chart zoomed") << 2 << true << 40 << 101;
    QTest::newRow("chart whole") << 2 << false << 3 << 3;
    QTest::newRow("other") << 5 << false << 3 << 3;
}

void tst_TerminalViews::tickTakesTheActiveViewsPosition()
{
    QFETCH(int, view);
    QFETCH(bool, chartZoomed);
    QFETCH(int, position);
    QFETCH(int, last);
    QTableWidget* list = m_host->listData();
    list->setRowCount(100);
    list->verticalScrollBar()->setRange(0, 99);
    list->verticalScrollBar()->setValue(7);
    m_host->chartBar.setRange(0, 100);
    m_host->chartBar.setValue(40);
    m_host->chartZoomed = chartZoomed;
    m_settings.ViewerMode = view;
    m_views->LastScrollPos = 3;
    m_views->RefreshDisplay = true;
    m_views->tick();
    QCOMPARE(m_views->CurScrollPos, position);
    QCOMPARE(m_views->LastScrollPos, last);
    m_views->redrawIfChanged();
    QVERIFY(!m_views->RefreshDisplay);
}

QUILLMAR_TEST_MAIN(tst_TerminalViews)
#include "tst_TerminalViews.moc"
