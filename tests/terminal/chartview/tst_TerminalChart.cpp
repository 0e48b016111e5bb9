// The chart part on its own, over a host that is not a terminal window: a real figure, bars
// and receive buffer. It draws what the buffer holds as it grows and drops its front, and
// hands saves, refreshes, the changed mark and dialogs to its host.
#include "TestMain.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ReceiveSettings.h"

#include <QAction>
#include <QScrollBar>

// Named, not file-local: the test class holds these types.
namespace terminalchart_test {

class FakeChartHost : public ChartHost {
public:
    FakeChartHost()
    {
        content.resize(700, 425);
        fig = new Figure(&content);
        fig->setGeometry(0, 0, 700, 425);
        barX = new QScrollBar(Qt::Horizontal, &content);
        barX->setGeometry(0, 409, 684, 16);
        barY = new QScrollBar(Qt::Vertical, &content);
        barY->setGeometry(684, 0, 16, 409);
    }
    ChartSettings& chartSettings() override { return cfg; }
    const ReceiveSettings& receiveSettings() const override { return rx; }
    const CircularStringBuffer* receiveBuffer() const override { return buffer.get(); }
    QDateTime runTime() const override { return {}; }
    Figure* figure() const override { return fig; }
    QScrollBar* scrollX() const override { return barX; }
    QScrollBar* scrollY() const override { return barY; }
    int contentWidth() const override { return content.width(); }
    int figureLeft() const override { return 0; }
    bool dark() const override { return false; }
    QColor highlight() const override { return Qt::blue; }
    void refresh() override { ++refreshes; }
    void setChanged() override { ++changes; }
    QWidget* terminalWidget() override { return &content; }
    void showDialog(QWidget* dialog) override { shown << dialog; }
    bool closing() const override { return isClosing; }
    void saveText(const QString& text) override { saved << text; }

    QWidget content;
    Figure* fig = nullptr;
    QScrollBar* barX = nullptr;
    QScrollBar* barY = nullptr;
    ChartSettings cfg;
    ReceiveSettings rx;
    std::unique_ptr<CircularStringBuffer> buffer;
    int refreshes = 0;
    int changes = 0;
    QList<QWidget*> shown;
    bool isClosing = false;
    QStringList saved;
};

bool runItem(TerminalChart& chart, const char* text)
{
    QAction item(QString::fromLatin1(text));
    return chart.contextMenuAction(&item);
}

}  // namespace terminalchart_test
using namespace terminalchart_test;

class tst_TerminalChart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void drawsTheReceiveBufferAsItGrowsAndDrops();
    void handsItsActionsToTheHost();

private:
    FakeChartHost* m_host = nullptr;  // owned by m_chart
    std::unique_ptr<TerminalChart> m_chart;
};

void tst_TerminalChart::init()
{
    TestSeams::reset();
    auto host = std::make_unique<FakeChartHost>();
    m_host = host.get();
    m_chart = std::make_unique<TerminalChart>(std::move(host), AppPrefs::current(), AppServices::current());
    m_chart->open();
}

void tst_TerminalChart::cleanup()
{
    m_chart.reset();
    TerminalChart::createChartProperties = nullptr;
}

void tst_TerminalChart::drawsTheReceiveBufferAsItGrowsAndDrops()
{
    auto values = [&](int trace) { return m_chart->figure()->Graph(qsizetype(0))->Trace(trace)->y; };
    auto traces = [&] { return m_chart->figure()->Graph(qsizetype(0))->TraceCount(); };

    m_chart->drawFromBuffer(false);  // no buffer yet: an empty chart
    QCOMPARE(traces(), 0);

    m_host->buffer = std::make_unique<CircularStringBuffer>(20);
    m_host->buffer->append("1 10\n2 20\n3 30\n");
    m_chart->drawFromBuffer(false);
    QCOMPARE(traces(), 2);
    QCOMPARE(values(1), QList<double>({10, 20, 30}));

    m_host->buffer->append("4 40\n");
    m_chart->drawFromBuffer(false);
    QCOMPARE(values(1), QList<double>({10, 20, 30, 40}));

    m_host->buffer->append("5 50\n");  // the first line leaves the buffer, and the chart
    m_chart->drawFromBuffer(false);
    QCOMPARE(values(0), QList<double>({2, 3, 4, 5}));
    QCOMPARE(values(1), QList<double>({20, 30, 40, 50}));
    QCOMPARE(m_chart->state().GraphLimits.mid(0, 2), QList<double>({0, 3}));  // four rows left

    m_host->buffer->append("6 60\n");
    m_chart->drawFromBuffer(true);  // held: nothing new is read
    QCOMPARE(values(1), QList<double>({20, 30, 40, 50}));

    m_host->buffer->clear();
    m_chart->drawFromBuffer(false);
    QCOMPARE(traces(), 0);
}

void tst_TerminalChart::handsItsActionsToTheHost()
{
    m_host->buffer = std::make_unique<CircularStringBuffer>(100);
    m_host->buffer->append("1 2\n3 4\n");
    QVERIFY(m_chart->drawFromBuffer(false));
    QVERIFY(runItem(*m_chart, "Save Chart Data..."));
    QVERIFY(runItem(*m_chart, "Save Data with Time Stamps..."));
    QCOMPARE(m_host->saved, QStringList({"\tTrace 1\tTrace 2\n0\t1\t2\n1\t3\t4", m_chart->dataText(true)}));
    QCOMPARE(m_host->refreshes, 2);

    QVERIFY(runItem(*m_chart, "Restore Trace Defaults"));
    QCOMPARE(m_host->changes, 1);
    QVERIFY(m_host->cfg.TraceProperties.isEmpty());

    // The bars' moves redraw through the host.
    m_chart->scrolledX(0);
    m_chart->scrolledY(0);
    QCOMPARE(m_host->refreshes, 5);

    // A property dialog is made for the host's window and shown over it.
    QWidget* opener = nullptr;
    TerminalChart::createChartProperties = [&](QWidget* terminal) {
        opener = terminal;
        return new QWidget(terminal);
    };
    QVERIFY(runItem(*m_chart, "Chart Properties..."));
    QCOMPARE(opener, &m_host->content);
    QCOMPARE(m_host->shown.size(), 1);
    QCOMPARE(m_host->refreshes, 6);
    m_host->isClosing = true;  // the window closed meanwhile: no redraw
    QVERIFY(!runItem(*m_chart, "Chart Properties..."));
    QCOMPARE(m_host->refreshes, 6);
    QVERIFY(!runItem(*m_chart, "Trace Properties..."));  // no trace sets: nothing opens
    QCOMPARE(m_host->shown.size(), 2);
}

QUILLMAR_TEST_MAIN(tst_TerminalChart)
#include "tst_TerminalChart.moc"
