// The value rules of the chart and trace property dialogs, as tables: time-scale rows and
// ratios with their labels, the column label and arrows, limit and whole-number texts, the
// trace pop-up maps in both directions and the power-of-ten scaling.
#include "TestRegistry.h"
#include "dialogs/chartprops/ChartDialogRules.h"

#include <QTest>
#include <cmath>

namespace R = ChartDialogRules;

// Slots ending in _data build a table, and QTest runs the slot of the same name once per row,
// which fetches its columns under the names and types declared there. The other slots keep their
// cases in local arrays or direct compares. No state is shared and there is no init or cleanup, so
// the slots do not depend on their order. Several rules are checked as a round trip: a stored
// value gives a row or text, and that gives a value back.
class tst_ChartDialogRules : public QObject {
    Q_OBJECT
private slots:
    void timeScale_data();
    void timeScale();
    void columnLabelAndArrows();
    void limitTexts_data();
    void limitTexts();
    void tracePopupRows();
    void storedValueShownAndStoredBack_data();
    void storedValueShownAndStoredBack();
    void scaling_data();
    void scaling();
    void titleDropsTheUnsavedMark();
};

// "row" is what a ratio shows and "stored" is what that row writes back. They part for a ratio
// outside the list: 120 shows row 0 and comes back as 1.
void tst_ChartDialogRules::timeScale_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("stored");  // the ratio the shown row stores back
    QTest::addColumn<QString>("label");
    QTest::newRow("seconds") << 1.0 << 0 << 1.0 << "Time (s)";
    QTest::newRow("minutes") << 60.0 << 1 << 60.0 << "Time (m)";
    QTest::newRow("hours") << 3600.0 << 2 << 3600.0 << "Time (h)";
    QTest::newRow("days") << 86400.0 << 3 << 86400.0 << "Time (d)";
    QTest::newRow("other ratio shows seconds") << 120.0 << 0 << 1.0 << "Time (s)";
    // Pins an exact match: a tolerant compare would show row 1 here.
    QTest::newRow("near a ratio is not it") << 60.000001 << 0 << 1.0 << "Time (s)";
    QTest::newRow("zero") << 0.0 << 0 << 1.0 << "Time (s)";
}

void tst_ChartDialogRules::timeScale()
{
    QFETCH(double, ratio);
    QFETCH(int, row);
    QCOMPARE(R::timeScaleRow(ratio), row);
    QFETCH(double, stored);
    QFETCH(QString, label);
    // The compare above has ended the slot if the shown row differs, so the way back starts from
    // the row that was really shown.
    QCOMPARE(R::timeScaleRatio(row), stored);
    QCOMPARE(R::timeAxisLabel(row), label);
}

void tst_ChartDialogRules::columnLabelAndArrows()
{
    // No row selected: the bare label and ratio 1.
    QCOMPARE(R::timeAxisLabel(-1), QString("Time"));
    // -1 is what a combo box reports without a current row, and 4 is one past the last row. Both
    // fall back to 1, never to 0.
    QCOMPARE(R::timeScaleRatio(-1), 1.0);
    QCOMPARE(R::timeScaleRatio(4), 1.0);

    const QStringList names{"Volts", "Amps"};
    const struct {
        qint64 column;
        // Columns count from 1, so column 1 is names[0]. 0, negatives, 3 and a number beyond the
        // range of int name nothing and give an empty label.
        const char* label;
    } labels[] = {{1, "Volts"}, {2, "Amps"}, {3, ""}, {0, ""}, {-1, ""}, {qint64(1) << 40, ""}};
    for (const auto& c : labels)
        QCOMPARE(R::columnAxisLabel(c.column, names), QString(c.label));
    // With no names even column 1 is out of range. QCOMPARE treats a null and an empty QString as
    // equal.
    QCOMPARE(R::columnAxisLabel(1, {}), QString());

    const struct {
        // Up adds one and stops at INT_MAX; down subtracts one but never goes below 1. So from -5,
        // up gives -4 while down gives 1.
        qint64 from, up, down;
    } steps[] = {{999, 1000, 998}, {2, 3, 1}, {1, 2, 1}, {0, 1, 1}, {-5, -4, 1}, {INT_MAX, INT_MAX, INT_MAX - 1}};
    for (const auto& s : steps) {
        QCOMPARE(R::columnUp(s.from), s.up);
        QCOMPARE(R::columnDown(s.from), s.down);
    }
}

void tst_ChartDialogRules::limitTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // This row and the next three hold no digit, and such text has to read as 0 and not as an
    // error.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("minus point") << "-." << 0.0;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("leading point") << ".25" << 0.25;
    QTest::newRow("negative") << "-12.5" << -12.5;
    // A large limit is shown in this form, so the reader has to take the exponent and its plus
    // sign.
    QTest::newRow("exponent form") << "1e+21" << 1e21;
    // The leading number counts and the rest is dropped.
    QTest::newRow("stray text") << "3abc" << 3.0;
}

void tst_ChartDialogRules::limitTexts()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE on doubles allows a relative difference of about 1e-12, but a value compared with 0
    // must be exactly 0.
    QCOMPARE(R::limitValue(text), value);
    // A limit shown by the dialog reads back as itself.
    for (double v : {0.0, 10.0, -0.1, 1.0 / 3.0, 123456789.123, 1e21, -2.5e-300})
        QCOMPARE(R::limitValue(R::limitText(v)), v);
    QCOMPARE(R::limitText(10), QString("10"));
    QCOMPARE(R::limitText(-0.1), QString("-0.1"));
}

void tst_ChartDialogRules::tracePopupRows()
{
    // These three compares fix the order of the rows; the loops below tie each row to its stored
    // number.
    QCOMPARE(R::lineStyleRows(), QStringList({"Solid", "Dotted", "Dash-Dot", "Dashed", "None"}));
    QCOMPARE(R::lineWidthRows(), QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(R::markerStyleRows(),
             QStringList({"None", "Point", "Circle", "X", "Plus", "Star", "Square", "Diamond", "Triangle"}));
    // Row i's text stands for the value that shows row i.
    for (int row = 0; row < 5; ++row)
        QCOMPARE(R::lineStyleRow(R::lineStyleFromText(R::lineStyleRows().at(row))), row);
    // Widths are one ahead of their rows: row 0 is "1" and row 4 is "5".
    for (int row = 0; row < 5; ++row)
        QCOMPARE(R::lineWidthRow(R::lineWidthFromText(R::lineWidthRows().at(row))), row);
    // Markers are shifted: "None" stands in row 0 for 8, so rows 1 to 8 stand for 0 to 7.
    for (int row = 0; row < 9; ++row)
        QCOMPARE(R::markerStyleRow(R::markerStyleFromText(R::markerStyleRows().at(row))), row);
    // The engine's numbers behind the rows.
    QCOMPARE(R::markerStyleFromText("None"), 8);
    QCOMPARE(R::markerStyleFromText("Point"), 0);
    QCOMPARE(R::markerStyleFromText("Triangle"), 7);
    QCOMPARE(R::lineStyleFromText("Dash-Dot"), 2);
    QCOMPARE(R::lineStyleFromText("None"), 4);
    // Texts no row has give the fallback.
    QCOMPARE(R::lineStyleFromText("solid "), 0);
    // The fallbacks differ: an unknown line style becomes 0, "Solid", but an unknown marker
    // becomes 8, "None".
    QCOMPARE(R::markerStyleFromText(""), 8);
}

void tst_ChartDialogRules::storedValueShownAndStoredBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("storedBack");
    QTest::newRow("style dotted") << "style" << 1 << 1 << 1;
    QTest::newRow("style none") << "style" << 4 << 4 << 4;
    // A style out of range at either end goes to row 0, so OK would turn 7 into 0.
    QTest::newRow("style 7") << "style" << 7 << 0 << 0;
    QTest::newRow("style -1") << "style" << -1 << 0 << 0;
    QTest::newRow("width 3") << "width" << 3 << 2 << 3;
    // Widths go to the nearest end instead: 0 and -9 become 1, while 9 and INT_MAX become 5.
    QTest::newRow("width 0") << "width" << 0 << 0 << 1;
    QTest::newRow("width -9") << "width" << -9 << 0 << 1;
    QTest::newRow("width 9") << "width" << 9 << 4 << 5;
    QTest::newRow("width huge") << "width" << INT_MAX << 4 << 5;
    QTest::newRow("marker point") << "marker" << 0 << 1 << 0;
    QTest::newRow("marker triangle") << "marker" << 7 << 8 << 7;
    QTest::newRow("marker none") << "marker" << 8 << 0 << 8;
    QTest::newRow("marker 99") << "marker" << 99 << 0 << 8;
    QTest::newRow("marker -1") << "marker" << -1 << 0 << 8;
}

void tst_ChartDialogRules::storedValueShownAndStoredBack()
{
    QFETCH(QString, field);
    QFETCH(int, stored);
    QFETCH(int, row);
    // -1 is no valid result, so a value left unset fails the compares.
    int shownRow = -1, back = -1;
    if (field == "style") {
        shownRow = R::lineStyleRow(stored);
        // value() gives an empty string for a row outside the list, where at() would assert, so a
        // wrong row ends as a failed compare.
        back = R::lineStyleFromText(R::lineStyleRows().value(shownRow));
    } else if (field == "width") {
        shownRow = R::lineWidthRow(stored);
        back = R::lineWidthFromText(R::lineWidthRows().value(shownRow));
    } else {
        shownRow = R::markerStyleRow(stored);
        back = R::markerStyleFromText(R::markerStyleRows().value(shownRow));
    }
    QCOMPARE(shownRow, row);
    QFETCH(int, storedBack);
    QCOMPARE(back, storedBack);
}

// "held" is the exponent after clamping to -307..308, and "text" is the factor shown for the held
// one, not for the exponent passed in.
void tst_ChartDialogRules::scaling_data()
{
    QTest::addColumn<qint64>("exponent");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << 0 << "1";
    QTest::newRow("2") << qint64(2) << 2 << "100";
    QTest::newRow("-1") << qint64(-1) << -1 << "0.1";
    QTest::newRow("-3") << qint64(-3) << -3 << "0.001";
    QTest::newRow("308") << qint64(308) << 308 << "1e+308";
    QTest::newRow("-307") << qint64(-307) << -307 << "1e-307";
    QTest::newRow("hand-edited 400") << qint64(400) << 308 << "1e+308";
    QTest::newRow("hand-edited -400") << qint64(-400) << -307 << "1e-307";
    // INT_MIN has no positive counterpart in an int, so the clamp must not rest on negating it.
    QTest::newRow("int min") << qint64(INT_MIN) << -307 << "1e-307";
}

void tst_ChartDialogRules::scaling()
{
    QFETCH(qint64, exponent);
    QFETCH(int, held);
    QCOMPARE(R::clampedExponent(exponent), held);
    QFETCH(QString, text);
    QCOMPARE(R::scaleText(held), text);
    // Every power in the range shows as a finite, non-zero number of that power.
    for (int k = R::kMinExponent; k <= R::kMaxExponent; ++k) {
        // The text is read back as a number, and lround absorbs the small error of log10, so the
        // check is on the power and not on the last digit.
        const double v = R::limitValue(R::scaleText(k));
        QVERIFY2(std::isfinite(v) && v > 0 && std::lround(std::log10(v)) == k, qPrintable(QString::number(k)));
    }
}

void tst_ChartDialogRules::titleDropsTheUnsavedMark()
{
    // Asterisks go wherever they stand and outer spaces are trimmed, so " *a*b* " becomes "ab". An
    // empty name still leaves its parentheses.
    QCOMPARE(R::dialogTitle("Chart Properties", "COM3 *"), QString("Chart Properties (COM3)"));
    QCOMPARE(R::dialogTitle("Trace Properties", " *a*b* "), QString("Trace Properties (ab)"));
    QCOMPARE(R::dialogTitle("Trace Properties", ""), QString("Trace Properties ()"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ChartDialogRules)
#include "tst_ChartDialogRules.moc"
