// The terminal window's state structs: initial values of a sample of fields from each
// group, and the guards on the chart's zoom levels and X column.
#include "TestRegistry.h"
#include "terminal/window/CaptureState.h"
#include "terminal/window/ChartState.h"
#include "terminal/window/ConnectionState.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/TransmitState.h"
#include "terminal/window/ViewState.h"
#include "terminal/window/WindowState.h"

#include <QTest>

class tst_winTermState : public QObject {
    Q_OBJECT
private slots:
    void initialValues();
    void zoomSteps_data();
    void zoomSteps();
    void xDataColumn_data();
    void xDataColumn();
};

void tst_winTermState::initialValues()
{
    const ConnectionState c;
    QCOMPARE(c.BaudRate, 9600);
    QCOMPARE(c.DataBits, 3);
    QCOMPARE(c.Parity, 0);
    QCOMPARE(c.StopBits, 0);
    QCOMPARE(c.mLEDTX, 1);
    QCOMPARE(c.ErrLEDduration, 1000);
    QCOMPARE(c.CustomBaudrate, -1);
    QCOMPARE(c.AutoReconnectDelay, 100);
    QCOMPARE(c.ConnectionTimeout, 3);
    QCOMPARE(c.LEDState, QList<bool>(6, false));
    QVERIFY(c.DTRDefaultState && c.RTSDefaultState && c.IgnoreFramingErrors && c.IgnoreBreakCondition);
    QVERIFY(c.UseSoftwareSupportedFlowControl && c.AutoReconnect && c.ResetStatisticsWhenPortOpens);
    QVERIFY(!c.PortOpen && !c.ConnectionTime.isValid() && c.BaudRates.isEmpty());

    const TransmitState t;
    QCOMPARE(t.TXHistoryIndex, -1);
    QCOMPARE(t.MaxTXHistorySize, 31);
    QCOMPARE(t.RemoteEchoTimeout, 1000000);
    QCOMPARE(t.LocalEchoColor, QColor(0x00, 0x00, 0xFF));
    QVERIFY(t.BlockKeystrokesWhileFlowHalted && t.SaveTXHistory);
    QVERIFY(t.TxBuffer.isEmpty() && t.SendStringWindows.isEmpty() && !t.mWinSendProgress);

    const ReceiveState r;
    QCOMPARE(r.RXBufferSize, 10000);
    QCOMPARE(r.TABSpaces, 4);
    QCOMPARE(r.ReplaceSpacesWithTABthreshold, 2);
    QCOMPARE(r.FormatTABtextColumnWidth, 8);
    QVERIFY(r.ConvertNonPrint && r.RemoveHighBit && !r.FormatTABtext);
    QVERIFY(!r.RXBuffer && r.KeywordFormats.isEmpty());

    const ViewState v;
    QCOMPARE(v.mRefreshInterval, 100);
    QCOMPARE(v.LastScrollPos, -1);
    QCOMPARE(v.numHexChars, 16);
    QCOMPARE(v.HexBytesPerLine, 16);
    QCOMPARE(v.mClickedRow1_, -1);
    QCOMPARE(v.HexColumnWidths, QList<double>(2, 0.0));
    QCOMPARE(v.HexCharClicked, QList<int>(2, 0));
    QCOMPARE(v.TextBackgroundColor, QColor(Qt::white));
    QCOMPARE(v.TextFontColor, QColor(Qt::black));
    QVERIFY(v.DisplayON && v.EnableScroll && !v.txtData && v.pData.isNull());

    const CaptureState cap;
    QVERIFY(cap.CaptureFileStaysOpen);
    QVERIFY(!cap.CaptureLabelRXTX && !cap.CaptureStartTriggerEnable && !cap.CaptureStopTriggerEnable);
    QVERIFY(!cap.CaptureStream && cap.CaptureFile.isEmpty() && !cap.CaptureEnabled);

    const ChartState ch;
    QVERIFY(ch.ChartShowLegend && ch.ChartXAutoLimits && ch.ChartYAutoLimits && !ch.ChartRestrictNoOfDatapoints);
    QCOMPARE(ch.GraphZoomLevelX, 1);
    QCOMPARE(ch.GraphZoomLevelY, 1);
    QCOMPARE(ch.GraphLimits, QList<double>(4, 0.0));
    QCOMPARE(ch.ZoomLimits, QList<double>(4, 0.0));
    QCOMPARE(ch.ChartXLimitMax, 10.0);
    QCOMPARE(ch.ChartYLimitMax, 10.0);
    QCOMPARE(ch.ChartXAxisScaleRatio, 1.0);
    QCOMPARE(ch.ChartXDataColumn, 1);
    QCOMPARE(ch.ChartNoOfDatapoints, 1);

    const WindowState w;
    QVERIFY(!w.PreventWindowClosure && !w.FileXferAbort && !w.ExpertMode && !w.isClosing);
    QCOMPARE(w.FileXferMode, 0);
    QCOMPARE(w.WinPos.top + w.WinPos.left + w.WinPos.width + w.WinPos.height, 0);
    QVERIFY(w.Document.isEmpty() && !w.CurrentModalWindow && !w.xm && w.files.isEmpty());
}

void tst_winTermState::zoomSteps_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("unzoomed") << 1 << 2 << 1;
    QTest::newRow("zoomed") << 8 << 16 << 4;
    QTest::newRow("odd level") << 3 << 6 << 1;
    QTest::newRow("at the cap") << ChartState::MaxGraphZoomLevel << ChartState::MaxGraphZoomLevel
                                << ChartState::MaxGraphZoomLevel / 2;
    QTest::newRow("beyond the cap") << INT_MAX << ChartState::MaxGraphZoomLevel << INT_MAX / 2;
    QTest::newRow("below 1") << 0 << 2 << 1;
}

void tst_winTermState::zoomSteps()
{
    QFETCH(int, level);
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(ChartState::zoomedIn(level), in);
    QCOMPARE(ChartState::zoomedOut(level), out);
}

void tst_winTermState::xDataColumn_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("third") << 3 << 3;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -4 << 1;
}

void tst_winTermState::xDataColumn()
{
    QFETCH(int, stored);
    QFETCH(int, used);
    ChartState ch;
    ch.ChartXDataColumn = stored;
    QCOMPARE(ch.effectiveXDataColumn(), used);
    QCOMPARE(ch.ChartXDataColumn, stored);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_winTermState)
#include "tst_winTermState.moc"
