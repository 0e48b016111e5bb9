// The chart's data as TAB-separated text: header, visible traces only, X cells as numbers,
// times of day or dates.
#include "TestRegistry.h"
#include "terminal/chartview/ChartExport.h"

#include <QTest>

namespace {

// Compares the exported text with whole expected strings, so separators and line ends count as
// much as the values. The traces come from exportSample or are written in place, and a
// ChartExportSettings chooses how the X cells are written: as numbers, times of day or dates. The
// tests change one settings object step by step, so a later check inherits what an earlier one
// set. In exportSample both traces share the X values 0 and 1, and the flag hides the second.
QList<ChartExportTrace> exportSample(bool humVisible)
{
    return {{"Temp", true, {0, 1}, {20.5, 21}}, {"Hum", humVisible, {0, 1}, {40, 41}}};
}

}  // namespace

class tst_ChartExport : public QObject {
    Q_OBJECT
private slots:
    void plainText();
    void timeStamps_data();
    void timeStamps();
    void elapsedTimesAsDates();
};

void tst_ChartExport::plainText()
{
    ChartExportSettings s;
    // Lines are separated by a line feed and the last one has none.
    QCOMPARE(chartExportText("Sample", exportSample(true), s), QString("Sample\tTemp\tHum\n0\t20.5\t40\n1\t21\t41"));
    QCOMPARE(chartExportText("Sample", exportSample(false), s), QString("Sample\tTemp\n0\t20.5\n1\t21"));
    QList<ChartExportTrace> hidden = exportSample(false);
    hidden[0].visible = false;
    // With all traces hidden the X column is still written, so the rows stay.
    QCOMPARE(chartExportText("Sample", hidden, s), QString("Sample\n0\n1"));
    s.timeStamps = true;  // no time stamps as X: the same text
    s.xSource = 1;
    QCOMPARE(chartExportText("Sample", exportSample(true), s), QString("Sample\tTemp\tHum\n0\t20.5\t40\n1\t21\t41"));
    // No traces at all give an empty text, without even the X title.
    QCOMPARE(chartExportText("Sample", {}, s), QString());
    // A trace without points gives the header and its line feed, with no row after it.
    QCOMPARE(chartExportText("", {{"A", true, {}, {}}}, s), QString("\tA\n"));
    QCOMPARE(chartExportNumber(std::nan("")), QString("NaN"));
    // The sum is 0.30000000000000004 as a double; the export keeps fewer digits than would show
    // that, yet enough for -1234567.25.
    QCOMPARE(chartExportNumber(0.1 + 0.2), QString("0.3"));
    QCOMPARE(chartExportNumber(-1234567.25), QString("-1234567.25"));
}

void tst_ChartExport::timeStamps_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("cell");
    QTest::newRow("59.5") << 59.5 << 1.0 << "00:00:59.500";
    QTest::newRow("754.25") << 754.25 << 1.0 << "00:12:34.250";
    // X is multiplied by the ratio to get seconds: 377.125 * 2 = 754.25, which is 12 min 34.25 s.
    QTest::newRow("ratio 2") << 377.125 << 2.0 << "00:12:34.250";
    // The nearest double to 45296.789 lies just below it, so cutting to milliseconds gives 788.
    QTest::newRow("cut, not rounded") << 12 * 3600 + 34 * 60 + 56.789 << 1.0 << "12:34:56.788";
}

void tst_ChartExport::timeStamps()
{
    QFETCH(double, x);
    QFETCH(double, ratio);
    QFETCH(QString, cell);
    ChartExportSettings s;
    s.timeStamps = true;
    s.xSource = 2;
    s.timeReference = 1;
    s.scaleRatio = ratio;
    // With time stamps as X the header says "Time Stamp" and the title passed in is not used.
    const QString text = chartExportText("ignored", {{"V", true, {x}, {1}}}, s);
    QCOMPARE(text, "Time Stamp\tV\n" + cell + "\t1");
}

void tst_ChartExport::elapsedTimesAsDates()
{
    ChartExportSettings s;
    s.timeStamps = true;
    s.xSource = 2;
    s.timeReference = 0;
    s.runTime = QDateTime(QDate(2026, 5, 19), QTime(10, 0));
    // The seconds are added to the run time: 10:00:00 plus 90.5 s is 10:01:30, with the fraction
    // left out.
    QCOMPARE(chartExportText("", {{"V", true, {90.5}, {1}}}, s), QString("Time Stamp\tV\n2026-05-19 10:01:30\t1"));
    s.runTime = QDateTime();  // never connected: the seconds themselves
    QCOMPARE(chartExportText("", {{"V", true, {90.5}, {1}}}, s), QString("Time Stamp\tV\n90.5\t1"));
    // An unknown reference leaves the cell empty but keeps the row, so the trace values stay in
    // their column.
    s.timeReference = 7;
    QCOMPARE(chartExportText("", {{"V", true, {90.5}, {1}}}, s), QString("Time Stamp\tV\n\t1"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ChartExport)
#include "tst_ChartExport.moc"
