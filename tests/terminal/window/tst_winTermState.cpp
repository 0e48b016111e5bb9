// The terminal window's settings value, state structs and its parts' run state: initial values of a sample of
// fields from each group, and the guards on the chart's zoom levels and X column.
#include "FakeReceivePorts.h"
#include "TestRegistry.h"
#include "filetransfer/FileTransferState.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/settings/TerminalSettings.h"
#include "terminal/views/HexView.h"
#include "terminal/views/RasterView.h"
#include "terminal/chartview/ChartState.h"
#include "terminal/connection/ConnectionState.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/views/ViewState.h"
#include "terminal/window/WindowState.h"

#include <QTest>

// Checks plain values without building a terminal window. initialValues() default-constructs the
// settings and each state struct and reads them as they come, so a changed default shows up here
// first. The two table-driven tests feed single numbers to the zoom steps and to the X column
// guard, with the edge cases as rows.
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
    // One settings value serves all the groups below; being const, it can't be altered by one
    // group's checks before the next group reads it.
    const TerminalSettings s;
    const ConnectionState c;
    QCOMPARE(s.BaudRate, 9600);
    QCOMPARE(s.DataBits, 3);
    QCOMPARE(s.Parity, 0);
    QCOMPARE(s.StopBits, 0);
    QCOMPARE(c.mLEDTX, 1);
    QCOMPARE(c.ErrLEDduration, 1000);
    QCOMPARE(c.CustomBaudrate, -1);
    QCOMPARE(s.AutoReconnectDelay, 100);
    QCOMPARE(s.ConnectionTimeout, 3);
    QVERIFY(s.DTRDefaultState && s.RTSDefaultState && s.IgnoreFramingErrors && s.IgnoreBreakCondition);
    QVERIFY(s.UseSoftwareSupportedFlowControl && s.AutoReconnect && s.ResetStatisticsWhenPortOpens);
    QVERIFY(!c.PortOpen && !c.ConnectionTime.isValid() && c.BaudRates.isEmpty());

    const TransmitState t;
    QCOMPARE(t.TXHistoryIndex, -1);
    QCOMPARE(t.MaxTXHistorySize, 31);
    QCOMPARE(s.RemoteEchoTimeout, 1000000);
    QCOMPARE(s.LocalEchoColor, QColor(0xAA, 0x33, 0x33));  // the key table's, as a reset gives
    QVERIFY(s.BlockKeystrokesWhileFlowHalted && s.SaveTXHistory);
    QVERIFY(t.TxBuffer.isEmpty() && t.SendStringWindows.isEmpty() && !t.mWinSendProgress);

    // One fake stands in for all three ports the pipeline asks for. It is declared first and so
    // destroyed after the pipeline that was given it.
    FakeReceivePorts ports;
    const ReceivePipeline r(s, nullptr, ports, ports, ports);  // the receive run state lives in its part
    QCOMPARE(s.RXBufferSize, 10000);
    QCOMPARE(s.TABSpaces, 4);
    QCOMPARE(s.ReplaceSpacesWithTABthreshold, 2);
    QCOMPARE(s.FormatTABtextColumnWidth, 8);
    QVERIFY(s.ConvertNonPrint && !s.RemoveHighBit && !s.FormatTABtext);
    QVERIFY(!r.buffer() && s.KeywordFormats.isEmpty());

    const ViewState v;
    QCOMPARE(s.RefreshInterval, 100);
    QCOMPARE(v.LastScrollPos, -1);
    const HexView hex;
    QCOMPARE(hex.bytesPerRowValue(), 16);
    // The hex view and the view state each hold a row length of their own, and both must start at
    // 16.
    QCOMPARE(v.HexBytesPerLine, 16);
    // The round brackets matter: they make a list of two elements, each 0.0, while braces would
    // make the list 2, 0.0. The comparison thus checks the length as well as the values, here and
    // for the chart's limits below.
    QCOMPARE(hex.columnWidths(), QList<double>(2, 0.0));
    QCOMPARE(hex.selection(), QList<int>(2, 0));
    QCOMPARE(s.TextBackgroundColor, QColor(Qt::white));
    QCOMPARE(s.TextFontColor, QColor(Qt::black));
    QVERIFY(v.DisplayON && !v.txtData && RasterView().picture().isNull());

    const CaptureFile cap(nullptr);  // and the capture's in its own
    QVERIFY(s.CaptureFileStaysOpen);
    QVERIFY(!s.CaptureLabelRXTX && !s.CaptureStartTriggerEnable && !s.CaptureStopTriggerEnable);
    QVERIFY(!cap.CaptureStream && cap.path.isEmpty() && !cap.CaptureEnabled);

    const ChartState ch;
    QVERIFY(s.ChartShowLegend && s.ChartXAutoLimits && s.ChartYAutoLimits && !s.ChartRestrictNoOfDatapoints);
    QCOMPARE(ch.GraphZoomLevelX, 1);
    QCOMPARE(ch.GraphZoomLevelY, 1);
    QCOMPARE(ch.GraphLimits, QList<double>(4, 0.0));
    QCOMPARE(ch.ZoomLimits, QList<double>(4, 0.0));
    QCOMPARE(s.ChartXLimitMax, 10.0);
    QCOMPARE(s.ChartYLimitMax, 10.0);
    QCOMPARE(s.ChartXAxisScaleRatio, 1.0);
    QCOMPARE(s.ChartXDataColumn, 1);
    QCOMPARE(s.ChartNoOfDatapoints, 1);

    const WindowState w;
    const DocumentState d;
    const FileTransferState ft;
    QVERIFY(!s.PreventWindowClosure && !ft.FileXferAbort && !w.ExpertMode && !w.isClosing);
    QCOMPARE(s.FileXferMode, 0);
    QCOMPARE(s.WinPos.top + s.WinPos.left + s.WinPos.width + s.WinPos.height, 0);
    QVERIFY(d.Document.isEmpty() && !w.CurrentModalWindow && !ft.xm && ft.files.isEmpty());
}

void tst_winTermState::zoomSteps_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("unzoomed") << 1 << 2 << 1;
    // A step doubles or halves the level: from 8, in gives 16 and out gives 4.
    QTest::newRow("zoomed") << 8 << 16 << 4;
    // Halving is integer division, so 3 goes out to 1 and zooming in again would give 2, not 3.
    QTest::newRow("odd level") << 3 << 6 << 1;
    QTest::newRow("at the cap") << ChartState::MaxGraphZoomLevel << ChartState::MaxGraphZoomLevel
                                << ChartState::MaxGraphZoomLevel / 2;
    // Doubling INT_MAX would overflow an int, so zooming in has to yield the cap without computing
    // that product. Zooming out only halves and does not pull the result down to the cap.
    QTest::newRow("beyond the cap") << INT_MAX << ChartState::MaxGraphZoomLevel << INT_MAX / 2;
    // A level of 0 counts as 1: in gives 2, where plain doubling would stay at 0, and out gives 1,
    // the lowest level.
    QTest::newRow("below 1") << 0 << 2 << 1;
}

void tst_winTermState::zoomSteps()
{
    QFETCH(int, level);
    QFETCH(int, in);
    QFETCH(int, out);
    // Both steps are static and return the new level, so no ChartState is needed and none is
    // changed.
    QCOMPARE(ChartState::zoomedIn(level), in);
    QCOMPARE(ChartState::zoomedOut(level), out);
}

void tst_winTermState::xDataColumn_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("third") << 3 << 3;
    // Columns count from 1, so 0 and negative numbers fall back to the first column, while 1 and
    // above are used as they are.
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -4 << 1;
}

void tst_winTermState::xDataColumn()
{
    QFETCH(int, stored);
    QFETCH(int, used);
    TerminalSettings ch;
    ch.ChartXDataColumn = stored;
    QCOMPARE(ch.effectiveXDataColumn(), used);
    // The guard works on reading only: a stored -4 is used as 1 but stays -4 in the settings.
    QCOMPARE(ch.ChartXDataColumn, stored);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QUILLMAR_TEST_GUILESS_MAIN(tst_winTermState)
#include "tst_winTermState.moc"
