// The terminal window's chart view: traces built from received text with the stored trace
// settings, the held display, colours, layout by zoom, the wheel, the context menu and its
// actions, printing; and a live serial peer whose numbers come back out of the export.
#include "PtyPair.h"
#include "TcpPeer.h"
#include "TestPython.h"
#include "TestMain.h"
#include "TestWidgets.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Legend.h"
#include "chart/Trace.h"
#include "chart/TraceProperySet.h"
#include "prefs/AppPrefs.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/views/TerminalViews.h"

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

// The figure's first graph, looked up at each call, so a test that redraws can ask again and get
// the graph the figure holds by then.
Graph* chartGraph(TerminalChart& chart)
{
    return chart.figure()->Graph(qsizetype(0));
}

// Builds the menu afresh and writes separators as "-", so one list comparison covers wording,
// order and grouping. The menu and its actions go when this returns, which is why texts are handed
// back and not the actions.
QStringList chartMenuTexts(TerminalChart& chart)
{
    QMenu menu;
    chart.buildContextMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Runs an item through a throwaway action that carries nothing but its text, so the chart has to
// recognise items by that text. It must match the menu's wording exactly, trailing dots included.
bool chartMenuAction(TerminalChart& chart, const QString& text)
{
    QAction action(text);
    return chart.contextMenuAction(&action);
}

}  // namespace

// Each test gets a new terminal window. Most put text straight into the receive buffer with
// drawText, then check the figure's first graph, the chart's zoom state and the stored trace
// settings. The last three tests before settingsWords have a peer send the data over a real
// connection instead, and read it back with dataText. Expected colours are those of the light
// palette unless a test sets the dark one.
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
    void aFloodFromAPeerIsChartedWhole();
    void aLineThatNeverEndsLeavesTheOthersCharted();
    void settingsWords();

private:
    // The chart drawn from the receive buffer once it holds `text` (added to what it holds
    // when text goes on from that, else in its place), as a refresh draws it.
    void drawText(const QByteArray& text, bool limitsOnly);
    TerminalControl* t() const { return m_t->control(); }
    TerminalChart& chart() const { return TestTerminal::chart(t()); }
    ChartSettings& settings() const { return t()->settings<ChartSettings>(); }
    QWidget* window() const { return m_t->widget(); }
    // The window shows the chart of a 4 MiB buffer and is connected to the peer.
    bool chartFedBy(TcpPeer& peer);

    // Held by pointer so that init can make a window for each test and cleanup can destroy it.
    std::unique_ptr<TestTerminal> m_t;
};

// The seams are reset before the window exists, so it is built against fresh fakes. The default
// palette is set outright because the expected trace colours depend on it.
void tst_ChartView::init()
{
    TestSeams::reset();
    m_t = std::make_unique<TestTerminal>();
    window()->setPalette(QPalette());
}

// Leaves the buffer holding exactly `text`, then draws until the chart has read all of it. Passing
// the same text twice adds nothing and merely redraws, which the tests use after changing a zoom
// level, a setting or the palette. An empty text clears the buffer, also when limitsOnly is set.
void tst_ChartView::drawText(const QByteArray& text, bool limitsOnly)
{
    CircularStringBuffer& buffer = TestTerminal::receivePipeline(t()).ringBuffer();
    const QByteArray held = buffer.data();
    // With "1\n2\n" held, "1\n2\n3\n" appends just "3\n", so the chart meets growth and not a new
    // buffer. An empty buffer takes this branch too, as any text starts with nothing.
    if (text.startsWith(held)) {
        buffer.append(text.mid(held.size()));
    } else {
        buffer.clear();
        buffer.append(text);
    }
    int draws = 0;
    // One draw may stop before the end of the buffer and return false, so it is called again. The
    // limit of 1000 calls keeps a chart that never catches up from hanging the test; the checks
    // after it then fail instead.
    while (!chart().drawFromBuffer(limitsOnly) && ++draws < 1000) {
    }
}

// The dialog factory is static and outlives the window. A test may have set it to a lambda that
// refers to its own locals, so it must be cleared before another test can call it.
void tst_ChartView::cleanup()
{
    m_t.reset();
    TerminalChart::createChartProperties = nullptr;
}

void tst_ChartView::tracesFromReceivedText()
{
    // The "noise" line holds no number: it gives no point and uses up no X value, so the three
    // numeric lines get X 0, 1 and 2.
    drawText("1 10\n2 20\nnoise\n3 30\n", false);
    Graph* g = chartGraph(chart());
    QCOMPARE(g->TraceCount(), 2);
    QCOMPARE(g->Trace(0)->DisplayName, QString("Trace 1"));
    QCOMPARE(g->Trace(1)->DisplayName, QString("Trace 2"));
    QCOMPARE(g->Trace(0)->x, QList<double>({0, 1, 2}));
    QCOMPARE(g->Trace(1)->y, QList<double>({10, 20, 30}));
    QCOMPARE(g->Trace(0)->LineColor, QColor(0x0000FF));
    QCOMPARE(g->Trace(1)->LineColor, QColor(0x00CC00));
    QCOMPARE(g->Trace(1)->ContainsThreshold, 5);
    // The stored list was empty, so the draw itself added a set for each of the two traces, with
    // the name and colour the trace was given.
    QCOMPARE(settings().TraceProperties.size(), 2);
    QCOMPARE(settings().TraceProperties.at(1)->DisplayName, QString("Trace 2"));
    QCOMPARE(settings().TraceProperties.at(1)->LineColor, QColor(0x00CC00));
    QCOMPARE(g->Limits().mid(0, 2), QList<double>({0, 10}));  // numbered points: at least 0..10
    QCOMPARE(g->XTick().size(), 11);
    // These are the limits of the data and not of the axes: X from 0 to 2, and Y from 1, the least
    // value of the first column, to 30, the greatest of the second. The axis above still runs to
    // 10.
    QCOMPARE(chart().state().GraphLimits, QList<double>({0, 2, 1, 30}));
    QCOMPARE(chart().state().ZoomLimits, g->Limits());
    QVERIFY(g->ShowLegend());
    QCOMPARE(g->Legend()->Location(), 1);
    QCOMPARE(g->Title, settings().ChartTitle);

    // Runs only when the variable is set: it saves a light and a dark picture to the temporary
    // directory for a person to look at, and checks nothing.
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SAVE_PICTURES")) {
        QByteArray wave;
        // A sine of height 3 beside a sawtooth that climbs from 0 to 4.9 every 50 lines.
        for (int i = 0; i < 300; ++i)
            wave += QByteArray::number(std::sin(i / 20.0) * 3, 'f', 3) + ", " + QByteArray::number(i % 50 / 10.0) + '\n';
        settings().ChartTitle = "Live";
        drawText(wave, false);
        chart().figure()->grab().save(QDir::temp().filePath("chart_view_light.png"));
        window()->setPalette(TestWidgets::darkPalette());
        drawText(wave, false);
        chart().figure()->grab().save(QDir::temp().filePath("chart_view_dark.png"));
    }
}

// Stored sets apply by position: the first set dresses the first trace, and columns without one
// get defaults.
void tst_ChartView::storedSettingsDressTheTraces()
{
    auto volts = std::make_shared<TraceProperySet>(0);
    volts->DisplayName = "Volts";
    volts->Exponent = 3;
    volts->LineWidth = 2;
    volts->LineColor = QColor(0x123456);
    settings().TraceProperties = {volts};
    // Exponent 3 multiplies the values by 1000, so 1.5 is drawn as 1500, and the factor is added
    // to the displayed name. The name in the stored set stays plain "Volts".
    drawText("1.5\n", false);
    Trace* t = chartGraph(chart())->Trace(0);
    QCOMPARE(t->DisplayName, QString("Volts (x1000)"));
    QCOMPARE(t->y, QList<double>({1500}));
    QCOMPARE(t->MarkerSize, 8);
    QCOMPARE(t->LineColor, QColor(0x123456));
    QCOMPARE(t->MarkerStyle, 0);           // a lone point shows
    QCOMPARE(volts->MarkerStyle, 8);       // the stored set does not change
    QCOMPARE(settings().TraceProperties.size(), 1);

    // This text does not go on from "1.5\n", so it replaces it. Two columns are new: sets two and
    // three are appended with defaults, and the exponent of the first does not spread to them.
    drawText("1 2 3\n", false);
    QCOMPARE(settings().TraceProperties.size(), 3);
    QCOMPARE(chartGraph(chart())->Trace(2)->LineColor, QColor(0xFF0000));
    QCOMPARE(settings().TraceProperties.at(2)->Exponent, 0);
}

void tst_ChartView::xColumnIsHidden()
{
    // Source 1 takes X from a data column, and the column number counts from 1: column 2 holds 7
    // and 8, which become the X values of the other traces.
    settings().ChartXAxisDataSource = 1;
    settings().ChartXDataColumn = 2;
    drawText("5 7 9\n6 8 10\n", false);
    Graph* g = chartGraph(chart());
    // The column is hidden in the drawn trace alone. The stored set stays visible, so the trace
    // can return once the column no longer serves as X.
    QVERIFY(!g->Trace(1)->Visible);
    QVERIFY(settings().TraceProperties.at(1)->Visible);
    QCOMPARE(g->Trace(0)->x, QList<double>({7, 8}));
}

void tst_ChartView::emptyTextLeavesAnEmptyChart()
{
    drawText("1\n2\n", false);
    // With no data to measure, the axes fall back on the limits in the settings, so the 20 set
    // here shows up as the X maximum.
    settings().ChartXLimitMax = 20;
    drawText("", false);
    Graph* g = chartGraph(chart());
    QCOMPARE(chart().figure()->GraphCount(), 1);
    QCOMPARE(g->TraceCount(), 0);
    QCOMPARE(g->Limits(), QList<double>({0, 20, 0, 10}));
}

// A held draw (limitsOnly) takes up new colours but reads no text. Trace colours are worked out
// for the dark palette from the stored ones, not from those last drawn; otherwise each redraw
// would lighten them further.
void tst_ChartView::heldDisplayKeepsTracesAndColoursDoNotDrift()
{
    drawText("1 2\n3 4\n", false);
    window()->setPalette(TestWidgets::darkPalette());
    // This also empties the buffer, yet both traces must stay, since a held draw does not look at
    // the text.
    drawText("", true);
    // The pointer stays in use to the end of the test: held draws keep the graph and change it in
    // place.
    Graph* g = chartGraph(chart());
    QCOMPARE(g->TraceCount(), 2);
    QCOMPARE(g->Trace(0)->LineColor, QColor(48, 48, 255));
    QCOMPARE(g->BoxColor, QColor(0x1C1C1C));
    QCOMPARE(chart().figure()->BackGroundColor(), QColor(0x252525));
    drawText("9 9\n", true);  // held: the new text is not read
    // A second dark draw gives the same blue as the first, which shows that the lightening does
    // not add up.
    QCOMPARE(g->Trace(0)->LineColor, QColor(48, 48, 255));
    QCOMPARE(g->Trace(0)->y, QList<double>({1, 3}));
    // Back in the light palette the exact stored blue returns, so nothing was lost on the way.
    window()->setPalette(QPalette());
    drawText("", true);
    QCOMPARE(g->Trace(0)->LineColor, QColor(0x0000FF));

    window()->setPalette(TestWidgets::darkPalette());
    // Colours can be renewed without a draw: the green 0, 204, 0 becomes 50, 254, 50.
    chart().setColours();
    QCOMPARE(g->Trace(1)->LineColor, QColor(50, 254, 50));
}

// A bar is shown only along an axis that is zoomed, and the figure gives up room just for the bars
// that show. Zoom levels are written straight into the state here, so the layout follows at the
// next draw.
void tst_ChartView::layoutFollowsTheZoom()
{
    QScrollBar* x = chart().scrollX();
    QScrollBar* y = chart().scrollY();
    Figure* f = chart().figure();
    QCOMPARE(f->pos(), TestTerminal::hexTable(t())->pos());
    // The bars share a content area of 700 by 425: 684 + 16 across and 409 + 16 down, which leaves
    // the corner between them free.
    QCOMPARE(x->geometry(), QRect(0, 409, 684, 16));
    QCOMPARE(y->geometry(), QRect(684, 0, 16, 409));
    drawText("1\n2\n", false);
    QVERIFY(x->isHidden() && y->isHidden());
    // Without bars the figure is 2 pixels wider than the content and starts at -1, so its left and
    // right edges fall outside.
    QCOMPARE(f->geometry(), QRect(-1, 0, 702, 425));
    chart().state().GraphZoomLevelX = 2;
    drawText("1\n2\n", false);
    QVERIFY(!x->isHidden() && y->isHidden());
    // The Y bar is hidden here, but its height still measures the room above the X bar. The figure
    // goes one pixel beyond it and so overlaps the bar's edge.
    QCOMPARE(f->height(), y->height() + 1);
    QCOMPARE(f->width(), TestTerminal::content(t())->width() + 2);
    chart().state().GraphZoomLevelY = 2;
    drawText("1\n2\n", false);
    QVERIFY(!x->isHidden() && !y->isHidden());
    QCOMPARE(f->width(), x->width() + 1);
    // The draw itself puts the zoom level back to 1, and the limits are again those of the
    // settings.
    settings().ChartXAutoLimits = false;  // fixed limits cannot stay zoomed
    drawText("1\n2\n", false);
    QCOMPARE(chart().state().GraphZoomLevelX, 1);
    QCOMPARE(chartGraph(chart())->Limits().mid(0, 2), QList<double>({0, 10}));
}

// A zoomed window that stands at the newest end moves along with new data. Once the user scrolls
// away it stays put.
void tst_ChartView::zoomedWindowFollowsNewData()
{
    settings().ChartXAxisDataSource = 1;
    QByteArray text;
    for (int i = 0; i <= 100; ++i)
        text += QByteArray::number(i) + ' ' + QByteArray::number(i % 7) + '\n';
    drawText(text, false);
    QCOMPARE(chart().state().GraphLimits.mid(0, 2), QList<double>({0, 100}));
    chart().state().GraphZoomLevelX = 2;
    // At level 2 half of the range 0 to 100 is shown, and the window is placed at its newest end:
    // 50 to 100.
    chart().zoom(1, true);
    QCOMPARE(chart().state().ZoomLimits.mid(0, 2), QList<double>({50, 100}));
    // A redraw without new data must not move the window.
    drawText(text, false);
    QCOMPARE(chartGraph(chart())->Limits().mid(0, 2), QList<double>({50, 100}));
    for (int i = 101; i <= 120; ++i)
        text += QByteArray::number(i) + " 1\n";
    drawText(text, false);
    // The window keeps its width of 50 and slides to the new end, giving 70 to 120. Half of the
    // new range would have been 60 to 120.
    QCOMPARE(chartGraph(chart())->Limits().mid(0, 2), QList<double>({70, 120}));

    chart().scrollX()->setValue(0);  // the bar moved away: the window stays where it is put
    // Moving the bar updates the zoom limits at once, before any draw.
    QCOMPARE(chart().state().ZoomLimits.mid(0, 2), QList<double>({0, 50}));
    text += "121 1\n";
    drawText(text, false);
    QCOMPARE(chartGraph(chart())->Limits().mid(0, 2), QList<double>({0, 50}));
}

// With ctrl the wheel zooms, without it the wheel scrolls. The keys come from a fake keyboard, so
// the test sets them and has to release them itself.
void tst_ChartView::wheelZoomsAndScrolls()
{
    FakeKeyboardState* keys = TestSeams::keyboard();
    Figure* f = chart().figure();
    keys->ctrlDown = true;
    QVERIFY(!chart().mouseWheel(0, 1));  // no traces: nothing
    QCOMPARE(chart().state().GraphZoomLevelY, 1);
    drawText("1 5\n2 6\n3 7\n", false);
    // The level does change although the call returns false, so the result does not tell whether
    // the wheel did anything.
    QVERIFY(!chart().mouseWheel(0, 1));
    QCOMPARE(chart().state().GraphZoomLevelY, 2);
    // The signs run opposite ways: -1 across zooms X in from 1 to 2, while -1 down zooms Y out
    // from 2 to 1.
    chart().mouseWheel(-1, -1);
    QCOMPARE(chart().state().GraphZoomLevelX, 2);
    QCOMPARE(chart().state().GraphZoomLevelY, 1);
    keys->shiftDown = true;
    chart().mouseWheel(1, -1);  // shift: the vertical wheel zooms X
    QCOMPARE(chart().state().GraphZoomLevelX, 4);
    // With shift held the horizontal movement is ignored, so X stays at 4.
    chart().mouseWheel(5, 0);
    QCOMPARE(chart().state().GraphZoomLevelX, 4);

    keys->ctrlDown = false;
    keys->shiftDown = false;
    // Lays the chart out for X level 4 and Y level 1, which shows the X bar and hides the Y bar
    // for the scrolling checks below.
    drawText("1 5\n2 6\n3 7\n", false);
    QScrollBar* x = chart().scrollX();
    QVERIFY(!x->isHidden());
    const int before = x->value();
    chart().mouseWheel(-3, 2);
    QCOMPARE(x->value(), before - 3);
    QCOMPARE(chart().scrollY()->value(), 50);  // hidden: not moved

    // Through the figure: a wheel notch towards the user is +1.
    keys->ctrlDown = true;
    // Qt reports a notch towards the user as -120, so the figure's wheel handling has to turn the
    // sign round. Y goes from 1 to 2 as with a direct +1.
    QWheelEvent e(QPointF(5, 5), f->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f, &e);
    QCOMPARE(chart().state().GraphZoomLevelY, 2);
}

// The menu is worked out from the settings and the state each time it is built: the last part
// changes both without a draw in between and gets other items.
void tst_ChartView::contextMenuItems()
{
    QCOMPARE(chartMenuTexts(chart()), QStringList({"Chart Properties...", "-", "Help..."}));
    settings().ChartXAxisDataSource = 2;
    // The part before the arrow is the time stamp, leaving one trace with the values 5 and 6.
    drawText("12:00:01 --> 5\n12:00:02 --> 6\n", false);
    chart().state().GraphZoomLevelX = 2;
    QCOMPARE(chartMenuTexts(chart()),
             QStringList({"Chart Properties...", "-", "Trace Properties...", "Restore Trace Defaults", "-", "Zoom to fit", "-",
                          "Copy Chart Data", "Copy Data with Time Stamps", "-", "Save Chart Data...",
                          "Save Data with Time Stamps...", "-", "Help..."}));
    settings().ChartXAxisDataSource = 0;
    chart().state().GraphZoomLevelX = 1;
    // Nothing is zoomed now, but a fixed Y range is enough to offer "Zoom to fit", as that item
    // also turns automatic limits back on.
    settings().ChartYAutoLimits = false;
    const QStringList plain = chartMenuTexts(chart());
    QVERIFY(plain.contains("Zoom to fit"));
    QVERIFY(!plain.contains("Copy Data with Time Stamps"));
    QVERIFY(plain.contains("Save Data with Time Stamps..."));
}

void tst_ChartView::contextMenuActions()
{
    drawText("1 2\n3 4\n", false);
    QVERIFY(!settings().TraceProperties.isEmpty());
    // The changed mark is cleared first, so finding it set afterwards shows that restoring the
    // defaults set it.
    TestTerminal::dialogTerminal(t())->setChanged(false);
    QVERIFY(chartMenuAction(chart(), "Restore Trace Defaults"));
    QVERIFY(t()->settingsChanged());
    QVERIFY(settings().TraceProperties.isEmpty());

    // One zoomed axis and one fixed axis: the item must undo both.
    chart().state().GraphZoomLevelY = 4;
    settings().ChartXAutoLimits = false;
    QVERIFY(chartMenuAction(chart(), "Zoom to fit"));
    QCOMPARE(chart().state().GraphZoomLevelY, 1);
    QVERIFY(settings().ChartXAutoLimits);

    // Restoring the defaults emptied the stored sets, so this draw makes them again with their
    // default names before the copy.
    drawText("1 2\n3 4\n", false);
    QVERIFY(chartMenuAction(chart(), "Copy Chart Data"));
    // Tab-separated, with a header row that begins with the empty X label. X counts the rows from
    // 0, and no line end follows the last row.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("\tTrace 1\tTrace 2\n0\t1\t2\n1\t3\t4"));

    QPointer<QDialog> dialog;
    // Stands in for the real property dialog. The pointer turns null if the dialog is deleted
    // elsewhere, so the visibility check cannot touch a dead one.
    TerminalChart::createChartProperties = [&](QWidget* w) {
        dialog = new QDialog(w);
        return dialog.data();
    };
    QVERIFY(chartMenuAction(chart(), "Chart Properties..."));
    QVERIFY(dialog && dialog->isVisible());
    delete dialog;

    AppPrefs::current()->Pref_HelpUseBrowser = true;
    QVERIFY(chartMenuAction(chart(), "Help..."));
    // The help request goes to the fake desktop, which records it instead of opening a browser.
    QVERIFY(TestSeams::desktop()->calls.join(' ').contains("ChartOptions"));
    // True does not mean that the item was known: an unknown text also gives true. False is what a
    // closing window gives, as below.
    QVERIFY(chartMenuAction(chart(), "Something else"));

    TestTerminal::setClosing(t(), true);
    QVERIFY(!chartMenuAction(chart(), "Chart Properties..."));
    TestTerminal::setClosing(t(), false);
}

void tst_ChartView::printingScalesToThePage()
{
    window()->setPalette(TestWidgets::darkPalette());
    drawText("1 2\n3 4\n", false);
    Figure* f = chart().figure();
    // Without a painter, printing must do nothing and leave the screen colours alone.
    chart().print(nullptr);
    QCOMPARE(f->BackGroundColor(), QColor(0x252525));

    // The page is 2 times as wide and 3 times as high as the figure. The smaller ratio keeps the
    // chart's proportions and lets it fit both ways.
    QImage page(f->width() * 2, f->height() * 3, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so a white pixel afterwards can only come from the printing.
    page.fill(Qt::transparent);
    {
        QPainter p(&page);
        chart().print(&p);
    }
    QCOMPARE(chartGraph(chart())->MarginRight(), 40);  // scaled by the smaller ratio, 2
    QCOMPARE(QColor(page.pixel(1, 1)), QColor(Qt::white));  // the frame prints white
    // The chart covers two thirds of the page's height, so a white pixel in the last corner shows
    // that the rest of the page is filled as well.
    QCOMPARE(QColor(page.pixel(page.width() - 2, page.height() - 2)), QColor(Qt::white));
    // Printing uses light colours and a scale of its own on the live figure, so the dark colours
    // and the scale of 1 have to be back afterwards.
    QCOMPARE(f->BackGroundColor(), QColor(0x252525));
    QCOMPARE(f->FrameColor(), QColor(0x353535));
    QCOMPARE(f->ScalingFactor, 1.0f);

    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    printer.setResolution(72);
    {
        // The painter must end before the file is read, because the PDF is completed only then.
        // The image above has its own scope for the same reason.
        QPainter p(&printer);
        chart().print(&p);
    }
    QFile pdf(dir.filePath("chart.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(pdf.size() > 2000);
}

// The terminal opens one end of a pseudo-terminal pair and a Python process writes to the other,
// so the numbers pass through the real serial port code before they are charted.
void tst_ChartView::liveSerialPeerComesBackInTheExport()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    t()->settings<ConnectionSettings>().PortName = pair.pathA();
    t()->settings<ConnectionSettings>().BaudRate = 115200;
    settings().ChartXAxisDataSource = 1;  // the first column is the X value
    settings().ChartXAxisLabel = "t";
    t()->connectPort();
    QVERIFY2(t()->portOpen(), qPrintable(TestTerminal::connection(t()).LastConnectionErrorMessage));

    // The peer writes "t,v1,v2" lines at 100 Hz.
    const int lines = 60;
    QProcess peer;
    // The script gets the device path and the line count as arguments. It flushes after each line;
    // otherwise Python would hold the lines back and send them in blocks.
    peer.start(testPython(), {"-c",
                           "import sys, time, math\n"
                           "f = open(sys.argv[1], 'w')\n"
                           "for i in range(int(sys.argv[2])):\n"
                           "    f.write('%.2f,%.3f,%d\\n' % (i * 0.01, math.sin(i / 5.0), i * i)); f.flush()\n"
                           "    time.sleep(0.01)\n",
                           pair.pathB(), QString::number(lines)});
    QVERIFY(peer.waitForStarted(5000));
    // Counts complete lines, and gives 0 while there is no receive buffer yet.
    auto received = [&] { return t()->receiveBuffer() ? t()->receiveBuffer()->data().count('\n') : 0; };
    QVERIFY2(WindowProgress::until(t(), [&] { return received() >= lines; }, "the peer's lines"),
             qPrintable(QStringLiteral("%1 of %2 lines").arg(received()).arg(lines)));
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, 5000);
    QCOMPARE(peer.exitCode(), 0);

    // The text is what the buffer already holds, so nothing is added and the call just draws until
    // all of it is read.
    drawText(t()->receiveBuffer()->data(), false);
    const QStringList rows = chart().dataText(false).split('\n');
    QCOMPARE(rows.size(), lines + 1);
    // The X column carries the axis label, while the others keep the numbers of their columns, so
    // the traces start at 2.
    QCOMPARE(rows.first(), QString("t\tTrace 2\tTrace 3"));
    for (int i = 0; i < lines; ++i) {
        const QStringList cells = rows.at(i + 1).split('\t');
        QCOMPARE(cells.size(), 3);
        // The expected value goes through the same rounding as the peer's print, so both sides
        // come from the same digits. For i = 7 the sine column holds 0.985.
        QCOMPARE(cells.at(0).toDouble(), QString::number(i * 0.01, 'f', 2).toDouble());
        QCOMPARE(cells.at(1).toDouble(), QString::number(std::sin(i / 5.0), 'f', 3).toDouble());
        QCOMPARE(cells.at(2).toDouble(), double(i * i));
    }
    QCOMPARE(chartGraph(chart())->TraceCount(), 3);
    QVERIFY(!chartGraph(chart())->Trace(0)->Visible);
}

// Settings and view are in place before the port opens, so the first bytes already meet the large
// buffer and the chart view. True needs both ends: the terminal's port open and the peer's
// connection accepted.
bool tst_ChartView::chartFedBy(TcpPeer& peer)
{
    t()->applySettingsText(QStringLiteral("RXBufferSize = 4194304"));
    t()->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    TestTerminal::views(t()).switchViewerMode(2);
    t()->connectPort();
    return QTest::qWaitFor([&] { return t()->portOpen(); }, 5000) && peer.waitForConnection();
}

void tst_ChartView::aFloodFromAPeerIsChartedWhole()
{
    // More lines than a draw reads in its time, runs of CRs between them: the chart draws
    // again until it has read all of them, with no new data to call it.
    auto peer = TcpPeer::listen();
    QVERIFY(chartFedBy(*peer));
    QByteArray flood;
    int lines = 0;
    // After every fifth line come 200 extra CRs, which must not count as rows. The flood ends just
    // past 3,000,000 bytes and so fits the 4 MiB buffer without pushing out its front.
    for (; flood.size() < 3'000'000; ++lines)
        flood += QByteArray::number(lines) + ',' + QByteArray::number(lines % 17) + "\r\n"
                 + (lines % 5 ? QByteArray() : QByteArray(200, '\r'));
    peer->send(flood);
    QVERIFY(WindowProgress::until(t(), [&] { return t()->receiveBuffer() && t()->receiveBuffer()->length() == flood.size(); },
                                  "the flood"));
    // The chart reads the buffer a draw at a time: its points grow until it has all.
    const auto points = [&] {
        const Graph* g = chartGraph(chart());
        return g && g->TraceCount() > 0 ? g->Trace(0)->x.size() : qsizetype(0);
    };
    TestTerminal::receivePipeline(t()).flushDisplay();
    qsizetype reached = 0;
    // The wait lasts as long as points keep coming and gives up only when they stall, so a slow
    // machine does not fail it. The last count goes into the message.
    QVERIFY2(waitOnProgress([&] { return TestTerminal::receivePipeline(t()).idle(); }, points, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("%1 of %2 lines charted").arg(reached).arg(lines)));
    QVERIFY(TestTerminal::drawCaughtUp(t()));
    const QStringList rows = chart().dataText(false).split('\n');
    QCOMPARE(rows.size(), lines + 1);
    // Both %1 marks are filled by the first arg. The row number and the first value agree because
    // each starts at 0 and rises by one per line.
    QCOMPARE(rows.last(), QStringLiteral("%1\t%1\t%2").arg(lines - 1).arg((lines - 1) % 17));  // X is the row
}

void tst_ChartView::aLineThatNeverEndsLeavesTheOthersCharted()
{
    // A peer sends two lines, then one that does not end, 2 MB in pieces of 32 KB with the
    // chart drawn after each, then its end and two more lines: the chart shows the four
    // lines, with their X the row as always; the long line is left out.
    auto peer = TcpPeer::listen();
    QVERIFY(chartFedBy(*peer));
    // The total sent so far. The buffer must reach exactly this length before the draw, so that no
    // piece is still on its way when the chart reads.
    qsizetype sent = 0;
    const auto sendAndDraw = [&](const QByteArray& bytes) {
        peer->send(bytes);
        sent += bytes.size();
        return WindowProgress::until(t(), [&] { return t()->receiveBuffer() && t()->receiveBuffer()->length() == sent; },
                                     "the piece")
               && TestTerminal::drawCaughtUp(t());
    };
    QVERIFY(sendAndDraw("1,10\r\n2,20\r\n"));
    QByteArray piece;
    // The shift binds tighter than the comparison, so the limit is 32768 bytes. Pairs of two bytes
    // meet it exactly, and 64 pieces make 2 MiB, half the buffer.
    while (piece.size() < 32 << 10)
        piece += "1,";
    for (int i = 0; i < 64; ++i)
        QVERIFY(sendAndDraw(piece));
    // While the long line is unfinished, none of it shows and the first two rows stay. mid(1)
    // skips the header.
    QCOMPARE(chart().dataText(false).split('\n').mid(1), QStringList({"0\t1\t10", "1\t2\t20"}));
    // The first line end closes the long line. The lines after it get rows 2 and 3, so the one
    // left out takes no row number.
    QVERIFY(sendAndDraw("\r\n3,30\r\n4,40\r\n"));
    QCOMPARE(chart().dataText(false).split('\n').mid(1),
             QStringList({"0\t1\t10", "1\t2\t20", "2\t3\t30", "3\t4\t40"}));
}

// Reading ignores case but needs the whole word: without "From" the text is unknown and gives
// source 0. Going the other way, a number outside the known sources gives an empty text.
void tst_ChartView::settingsWords()
{
    QCOMPARE(TerminalChart::xSourceFromText("fromTIMESTAMPS"), 2);
    QCOMPARE(TerminalChart::xSourceFromText("Timestamps"), 0);
    QCOMPARE(TerminalChart::xSourceText(1), QString("FromFirstDataColumn"));
    QCOMPARE(TerminalChart::xSourceText(3), QString());
}

QUILLMAR_TEST_MAIN(tst_ChartView)
#include "tst_ChartView.moc"
