// The terminal window's chart view: traces built from received text with the stored trace
// settings, the held display, colours, layout by zoom, the wheel, the context menu and its
// actions, printing; and a live serial peer whose numbers come back out of the export.
#include "PtyPair.h"
#include "TestMain.h"
#include "TestWidgets.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Legend.h"
#include "chart/Trace.h"
#include "chart/TraceProperySet.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTableWidget>

namespace {

Graph* chartGraph(winTerm* w)
{
    return w->figData()->Graph(qsizetype(0));
}

QStringList chartMenuTexts(winTerm* w)
{
    QMenu menu;
    w->figData_ConstructContextualMenu(w->figData(), &menu, 0, 0);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

bool chartMenuAction(winTerm* w, const QString& text)
{
    QAction action(text);
    return w->figData_ContextualMenuAction(w->figData(), &action);
}

}  // namespace

class tst_ChartView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tracesFromReceivedText();
    void storedSettingsDressTheTraces();
    void xColumnIsHidden();
    void emptyTextLeavesAnEmptyChart();
    void heldDisplayKeepsTracesAndColoursDoNotDrift();
    void layoutFollowsTheZoom();
    void zoomedWindowFollowsNewData();
    void wheelZoomsAndScrolls();
    void contextMenuItems();
    void contextMenuActions();
    void printingScalesToThePage();
    void liveSerialPeerComesBackInTheExport();
    void settingsWords();

private:
    QPointer<winTerm> m_w;
};

void tst_ChartView::init()
{
    TestSeams::reset();
    m_w = new winTerm;
    m_w->setPalette(QPalette());
}

void tst_ChartView::cleanup()
{
    delete m_w;
    winTerm::createChartProperties = nullptr;
}

void tst_ChartView::tracesFromReceivedText()
{
    m_w->DisplayChart("1 10\n2 20\nnoise\n3 30\n", false);
    Graph* g = chartGraph(m_w);
    QCOMPARE(g->TraceCount(), 2);
    QCOMPARE(g->Trace(0)->DisplayName, QString("Trace 1"));
    QCOMPARE(g->Trace(1)->DisplayName, QString("Trace 2"));
    QCOMPARE(g->Trace(0)->x, QList<double>({0, 1, 2}));
    QCOMPARE(g->Trace(1)->y, QList<double>({10, 20, 30}));
    QCOMPARE(g->Trace(0)->LineColor, QColor(0x0000FF));
    QCOMPARE(g->Trace(1)->LineColor, QColor(0x00CC00));
    QCOMPARE(g->Trace(1)->ContainsThreshold, 5);
    QCOMPARE(m_w->settings().TraceProperties.size(), 2);
    QCOMPARE(m_w->settings().TraceProperties.at(1)->DisplayName, QString("Trace 2"));
    QCOMPARE(m_w->settings().TraceProperties.at(1)->LineColor, QColor(0x00CC00));
    QCOMPARE(g->Limits().mid(0, 2), QList<double>({0, 10}));  // numbered points: at least 0..10
    QCOMPARE(g->XTick().size(), 11);
    QCOMPARE(m_w->GraphLimits, QList<double>({0, 2, 1, 30}));
    QCOMPARE(m_w->ZoomLimits, g->Limits());
    QVERIFY(g->ShowLegend());
    QCOMPARE(g->Legend()->Location(), 1);
    QCOMPARE(g->Title, m_w->settings().ChartTitle);

    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SAVE_PICTURES")) {
        QByteArray wave;
        for (int i = 0; i < 300; ++i)
            wave += QByteArray::number(std::sin(i / 20.0) * 3, 'f', 3) + ", " + QByteArray::number(i % 50 / 10.0) + '\n';
        m_w->settings().ChartTitle = "Live";
        m_w->DisplayChart(wave, false);
        m_w->figData()->grab().save(QDir::temp().filePath("chart_view_light.png"));
        m_w->setPalette(TestWidgets::darkPalette());
        m_w->DisplayChart(wave, false);
        m_w->figData()->grab().save(QDir::temp().filePath("chart_view_dark.png"));
    }
}

void tst_ChartView::storedSettingsDressTheTraces()
{
    auto volts = std::make_shared<TraceProperySet>(0);
    volts->DisplayName = "Volts";
    volts->Exponent = 3;
    volts->LineWidth = 2;
    volts->LineColor = QColor(0x123456);
    m_w->settings().TraceProperties = {volts};
    m_w->DisplayChart("1.5\n", false);
    Trace* t = chartGraph(m_w)->Trace(0);
    QCOMPARE(t->DisplayName, QString("Volts (x1000)"));
    QCOMPARE(t->y, QList<double>({1500}));
    QCOMPARE(t->MarkerSize, 8);
    QCOMPARE(t->LineColor, QColor(0x123456));
    QCOMPARE(t->MarkerStyle, 0);           // a lone point shows
    QCOMPARE(volts->MarkerStyle, 8);       // the stored set does not change
    QCOMPARE(m_w->settings().TraceProperties.size(), 1);

    m_w->DisplayChart("1 2 3\n", false);
    QCOMPARE(m_w->settings().TraceProperties.size(), 3);
    QCOMPARE(chartGraph(m_w)->Trace(2)->LineColor, QColor(0xFF0000));
    QCOMPARE(m_w->settings().TraceProperties.at(2)->Exponent, 0);
}

void tst_ChartView::xColumnIsHidden()
{
    m_w->settings().ChartXAxisDataSource = 1;
    m_w->settings().ChartXDataColumn = 2;
    m_w->DisplayChart("5 7 9\n6 8 10\n", false);
    Graph* g = chartGraph(m_w);
    QVERIFY(!g->Trace(1)->Visible);
    QVERIFY(m_w->settings().TraceProperties.at(1)->Visible);
    QCOMPARE(g->Trace(0)->x, QList<double>({7, 8}));
}

void tst_ChartView::emptyTextLeavesAnEmptyChart()
{
    m_w->DisplayChart("1\n2\n", false);
    m_w->settings().ChartXLimitMax = 20;
    m_w->DisplayChart("", false);
    Graph* g = chartGraph(m_w);
    QCOMPARE(m_w->figData()->GraphCount(), 1);
    QCOMPARE(g->TraceCount(), 0);
    QCOMPARE(g->Limits(), QList<double>({0, 20, 0, 10}));
}

void tst_ChartView::heldDisplayKeepsTracesAndColoursDoNotDrift()
{
    m_w->DisplayChart("1 2\n3 4\n", false);
    m_w->setPalette(TestWidgets::darkPalette());
    m_w->DisplayChart("", true);
    Graph* g = chartGraph(m_w);
    QCOMPARE(g->TraceCount(), 2);
    QCOMPARE(g->Trace(0)->LineColor, QColor(48, 48, 255));
    QCOMPARE(g->BoxColor, QColor(0x1C1C1C));
    QCOMPARE(m_w->figData()->BackGroundColor(), QColor(0x252525));
    m_w->DisplayChart("9 9\n", true);  // held: the new text is not read
    QCOMPARE(g->Trace(0)->LineColor, QColor(48, 48, 255));
    QCOMPARE(g->Trace(0)->y, QList<double>({1, 3}));
    m_w->setPalette(QPalette());
    m_w->DisplayChart("", true);
    QCOMPARE(g->Trace(0)->LineColor, QColor(0x0000FF));

    m_w->setPalette(TestWidgets::darkPalette());
    m_w->SetChartColors();
    QCOMPARE(g->Trace(1)->LineColor, QColor(50, 254, 50));
}

void tst_ChartView::layoutFollowsTheZoom()
{
    QScrollBar* x = m_w->figScrollX();
    QScrollBar* y = m_w->figScrollY();
    Figure* f = m_w->figData();
    QCOMPARE(f->pos(), m_w->listData()->pos());
    QCOMPARE(x->geometry(), QRect(0, 409, 684, 16));
    QCOMPARE(y->geometry(), QRect(684, 0, 16, 409));
    m_w->DisplayChart("1\n2\n", false);
    QVERIFY(x->isHidden() && y->isHidden());
    QCOMPARE(f->geometry(), QRect(-1, 0, 702, 425));
    m_w->GraphZoomLevelX = 2;
    m_w->DisplayChart("1\n2\n", false);
    QVERIFY(!x->isHidden() && y->isHidden());
    QCOMPARE(f->height(), y->height() + 1);
    QCOMPARE(f->width(), m_w->content()->width() + 2);
    m_w->GraphZoomLevelY = 2;
    m_w->DisplayChart("1\n2\n", false);
    QVERIFY(!x->isHidden() && !y->isHidden());
    QCOMPARE(f->width(), x->width() + 1);
    m_w->settings().ChartXAutoLimits = false;  // fixed limits cannot stay zoomed
    m_w->DisplayChart("1\n2\n", false);
    QCOMPARE(m_w->GraphZoomLevelX, 1);
    QCOMPARE(chartGraph(m_w)->Limits().mid(0, 2), QList<double>({0, 10}));
}

void tst_ChartView::zoomedWindowFollowsNewData()
{
    m_w->settings().ChartXAxisDataSource = 1;
    QByteArray text;
    for (int i = 0; i <= 100; ++i)
        text += QByteArray::number(i) + ' ' + QByteArray::number(i % 7) + '\n';
    m_w->DisplayChart(text, false);
    QCOMPARE(m_w->GraphLimits.mid(0, 2), QList<double>({0, 100}));
    m_w->GraphZoomLevelX = 2;
    m_w->ZoomGraph(1, true);
    QCOMPARE(m_w->ZoomLimits.mid(0, 2), QList<double>({50, 100}));
    m_w->DisplayChart(text, false);
    QCOMPARE(chartGraph(m_w)->Limits().mid(0, 2), QList<double>({50, 100}));
    for (int i = 101; i <= 120; ++i)
        text += QByteArray::number(i) + " 1\n";
    m_w->DisplayChart(text, false);
    QCOMPARE(chartGraph(m_w)->Limits().mid(0, 2), QList<double>({70, 120}));

    m_w->figScrollX()->setValue(0);  // the bar moved away: the window stays where it is put
    QCOMPARE(m_w->ZoomLimits.mid(0, 2), QList<double>({0, 50}));
    text += "121 1\n";
    m_w->DisplayChart(text, false);
    QCOMPARE(chartGraph(m_w)->Limits().mid(0, 2), QList<double>({0, 50}));
}

void tst_ChartView::wheelZoomsAndScrolls()
{
    FakeKeyboardState* keys = TestSeams::keyboard();
    Figure* f = m_w->figData();
    keys->ctrlDown = true;
    QVERIFY(!m_w->figData_MouseWheel(f, 0, 0, 0, 1));  // no traces: nothing
    QCOMPARE(m_w->GraphZoomLevelY, 1);
    m_w->DisplayChart("1 5\n2 6\n3 7\n", false);
    QVERIFY(!m_w->figData_MouseWheel(f, 0, 0, 0, 1));
    QCOMPARE(m_w->GraphZoomLevelY, 2);
    m_w->figData_MouseWheel(f, 0, 0, -1, -1);
    QCOMPARE(m_w->GraphZoomLevelX, 2);
    QCOMPARE(m_w->GraphZoomLevelY, 1);
    keys->shiftDown = true;
    m_w->figData_MouseWheel(f, 0, 0, 1, -1);  // shift: the vertical wheel zooms X
    QCOMPARE(m_w->GraphZoomLevelX, 4);
    m_w->figData_MouseWheel(f, 0, 0, 5, 0);
    QCOMPARE(m_w->GraphZoomLevelX, 4);

    keys->ctrlDown = false;
    keys->shiftDown = false;
    m_w->DisplayChart("1 5\n2 6\n3 7\n", false);
    QScrollBar* x = m_w->figScrollX();
    QVERIFY(!x->isHidden());
    const int before = x->value();
    m_w->figData_MouseWheel(f, 0, 0, -3, 2);
    QCOMPARE(x->value(), before - 3);
    QCOMPARE(m_w->figScrollY()->value(), 50);  // hidden: not moved

    // Through the figure: a wheel notch towards the user is +1.
    keys->ctrlDown = true;
    QWheelEvent e(QPointF(5, 5), f->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f, &e);
    QCOMPARE(m_w->GraphZoomLevelY, 2);
}

void tst_ChartView::contextMenuItems()
{
    QCOMPARE(chartMenuTexts(m_w), QStringList({"Chart Properties...", "-", "Help..."}));
    m_w->settings().ChartXAxisDataSource = 2;
    m_w->DisplayChart("12:00:01 --> 5\n12:00:02 --> 6\n", false);
    m_w->GraphZoomLevelX = 2;
    QCOMPARE(chartMenuTexts(m_w),
             QStringList({"Chart Properties...", "-", "Trace Properties...", "Restore Trace Defaults", "-", "Zoom to fit", "-",
                          "Copy Chart Data", "Copy Data with Time Stamps", "-", "Save Chart Data...",
                          "Save Data with Time Stamps...", "-", "Help..."}));
    m_w->settings().ChartXAxisDataSource = 0;
    m_w->GraphZoomLevelX = 1;
    m_w->settings().ChartYAutoLimits = false;
    const QStringList plain = chartMenuTexts(m_w);
    QVERIFY(plain.contains("Zoom to fit"));
    QVERIFY(!plain.contains("Copy Data with Time Stamps"));
    QVERIFY(plain.contains("Save Data with Time Stamps..."));
}

void tst_ChartView::contextMenuActions()
{
    m_w->DisplayChart("1 2\n3 4\n", false);
    QVERIFY(!m_w->settings().TraceProperties.isEmpty());
    m_w->Changed(false);
    QVERIFY(chartMenuAction(m_w, "Restore Trace Defaults"));
    QVERIFY(m_w->Changed());
    QVERIFY(m_w->settings().TraceProperties.isEmpty());

    m_w->GraphZoomLevelY = 4;
    m_w->settings().ChartXAutoLimits = false;
    QVERIFY(chartMenuAction(m_w, "Zoom to fit"));
    QCOMPARE(m_w->GraphZoomLevelY, 1);
    QVERIFY(m_w->settings().ChartXAutoLimits);

    m_w->DisplayChart("1 2\n3 4\n", false);
    QVERIFY(chartMenuAction(m_w, "Copy Chart Data"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("\tTrace 1\tTrace 2\n0\t1\t2\n1\t3\t4"));

    QPointer<QDialog> dialog;
    winTerm::createChartProperties = [&](winTerm* w) {
        dialog = new QDialog(w);
        return dialog.data();
    };
    QVERIFY(chartMenuAction(m_w, "Chart Properties..."));
    QVERIFY(dialog && dialog->isVisible());
    delete dialog;

    AppPrefs::current()->Pref_HelpUseBrowser = true;
    QVERIFY(chartMenuAction(m_w, "Help..."));
    QVERIFY(TestSeams::desktop()->calls.join(' ').contains("ChartOptions"));
    QVERIFY(chartMenuAction(m_w, "Something else"));

    m_w->isClosing = true;
    QVERIFY(!chartMenuAction(m_w, "Chart Properties..."));
    m_w->isClosing = false;
}

void tst_ChartView::printingScalesToThePage()
{
    m_w->setPalette(TestWidgets::darkPalette());
    m_w->DisplayChart("1 2\n3 4\n", false);
    Figure* f = m_w->figData();
    m_w->PrintGraph(nullptr);
    QCOMPARE(f->BackGroundColor(), QColor(0x252525));

    QImage page(f->width() * 2, f->height() * 3, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    {
        QPainter p(&page);
        m_w->PrintGraph(&p);
    }
    QCOMPARE(chartGraph(m_w)->MarginRight(), 40);  // scaled by the smaller ratio, 2
    QCOMPARE(QColor(page.pixel(1, 1)), QColor(Qt::white));  // the frame prints white
    QCOMPARE(QColor(page.pixel(page.width() - 2, page.height() - 2)), QColor(Qt::white));
    QCOMPARE(f->BackGroundColor(), QColor(0x252525));
    QCOMPARE(f->FrameColor(), QColor(0x353535));
    QCOMPARE(f->ScalingFactor, 1.0f);

    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    printer.setResolution(72);
    {
        QPainter p(&printer);
        m_w->PrintGraph(&p);
    }
    QFile pdf(dir.filePath("chart.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(pdf.size() > 2000);
}

void tst_ChartView::liveSerialPeerComesBackInTheExport()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    m_w->settings().PortName = pair.pathA();
    m_w->settings().BaudRate = 115200;
    m_w->settings().ChartXAxisDataSource = 1;  // the first column is the X value
    m_w->settings().ChartXAxisLabel = "t";
    m_w->DoConnect();
    QVERIFY2(m_w->PortOpen, qPrintable(m_w->LastConnectionErrorMessage));

    // The peer writes "t,v1,v2" lines at 100 Hz.
    const int lines = 60;
    QProcess peer;
    peer.start("python3", {"-c",
                           "import sys, time, math\n"
                           "f = open(sys.argv[1], 'w')\n"
                           "for i in range(int(sys.argv[2])):\n"
                           "    f.write('%.2f,%.3f,%d\\n' % (i * 0.01, math.sin(i / 5.0), i * i)); f.flush()\n"
                           "    time.sleep(0.01)\n",
                           pair.pathB(), QString::number(lines)});
    QVERIFY(peer.waitForStarted(5000));
    auto received = [&] { return m_w->RXBuffer ? m_w->RXBuffer->data().count('\n') : 0; };
    QTRY_VERIFY_WITH_TIMEOUT(received() >= lines, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, 5000);
    QCOMPARE(peer.exitCode(), 0);

    m_w->DisplayChart(m_w->RXBuffer->data(), false);
    const QStringList rows = m_w->GetChartData(false).split('\n');
    QCOMPARE(rows.size(), lines + 1);
    QCOMPARE(rows.first(), QString("t\tTrace 2\tTrace 3"));
    for (int i = 0; i < lines; ++i) {
        const QStringList cells = rows.at(i + 1).split('\t');
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells.at(0).toDouble(), QString::number(i * 0.01, 'f', 2).toDouble());
        QCOMPARE(cells.at(1).toDouble(), QString::number(std::sin(i / 5.0), 'f', 3).toDouble());
        QCOMPARE(cells.at(2).toDouble(), double(i * i));
    }
    QCOMPARE(chartGraph(m_w)->TraceCount(), 3);
    QVERIFY(!chartGraph(m_w)->Trace(0)->Visible);
}

void tst_ChartView::settingsWords()
{
    QCOMPARE(m_w->c_ChartXAxisDataSource_str2val("fromTIMESTAMPS"), 2);
    QCOMPARE(m_w->c_ChartXAxisDataSource_str2val("Timestamps"), 0);
    QCOMPARE(m_w->c_ChartXAxisDataSource_val2str(1), QString("FromFirstDataColumn"));
    QCOMPARE(m_w->c_ChartXAxisDataSource_val2str(3), QString());
}

QUILLMAR_TEST_MAIN(tst_ChartView)
#include "tst_ChartView.moc"
