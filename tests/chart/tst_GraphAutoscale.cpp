// Automatic limits and ticks: the fit tables, hidden traces, values that are not finite,
// logarithmic decades and their labels, tick passes that cannot place ticks.
#include "TestRegistry.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {
// Comparisons with NaN are false, so a running minimum or maximum that starts from one would never
// move. That is why the tables also put a NaN first.
const double kAutoscaleNaN = std::numeric_limits<double>::quiet_NaN();
const double kAutoscaleInf = std::numeric_limits<double>::infinity();
}  // namespace

// The graphs here belong to no figure, so fits and tick passes are tested without a canvas.
// Limits, ticks and labels are read back right after the call that changes them.
class tst_GraphAutoscale : public QObject {
    Q_OBJECT
private slots:
    void fits_data();
    void fits();
    void emptyOrHiddenFitsToDefaults();
    void firstVisibleTraceEmptySeedsZero();
    void hiddenTraceCountsForSmallestPositive();
    void linearTicksAndLabels();
    void logarithmicLabelsOnlyDecadesWhenTwelveOrMore();
    void logarithmicTicksOfSetLimits();
    void tickPassesStopOnUnusableLimits();
    void labelFormats_data();
    void labelFormats();
};

void tst_GraphAutoscale::fits_data()
{
    // 0 is linear and 1 is logarithmic; the test applies it to both axes.
    QTest::addColumn<int>("scale");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    // The number of ticks expected, where 0 means that none can be placed.
    QTest::addColumn<int>("ticks");
    // A single value has no width, so the range opens by 1 on both sides. Eleven ticks make ten
    // intervals, here of 0.2.
    QTest::newRow("one point") << 0 << QList<double>{5} << 4.0 << 6.0 << 11;
    QTest::newRow("0..7") << 0 << QList<double>{0, 7} << 0.0 << 7.0 << 11;
    QTest::newRow("0.3..9.7") << 0 << QList<double>{0.3, 9.7} << 0.0 << 10.0 << 11;
    QTest::newRow("-3.2..3.2") << 0 << QList<double>{-3.2, 3.2} << -4.0 << 4.0 << 11;
    QTest::newRow("0..3.2") << 0 << QList<double>{0, 3.2} << 0.0 << 4.0 << 11;
    QTest::newRow("0..2") << 0 << QList<double>{0, 2} << 0.0 << 2.0 << 11;
    // The limits move outwards to whole tens, from 12 to 10 and from 87 to 90.
    QTest::newRow("12..87") << 0 << QList<double>{12, 87} << 10.0 << 90.0 << 11;
    QTest::newRow("not finite skipped") << 0 << QList<double>{kAutoscaleNaN, 12, kAutoscaleInf, 87, -kAutoscaleInf}
                                        << 10.0 << 90.0 << 11;
    // With no usable value left, the fit is the one for no data at all.
    QTest::newRow("only NaN") << 0 << QList<double>{kAutoscaleNaN} << -1.0 << 1.0 << 11;
    // The limits are kept, but their distance, 3.4e308, is more than a double can hold and becomes
    // infinite, so no tick step exists.
    QTest::newRow("whole double range") << 0 << QList<double>{-1.7e308, 1.7e308} << -1.7e308 << 1.7e308 << 0;
    // Three decades with nine ticks in each, plus the closing 1000, make 28.
    QTest::newRow("log 3..250") << 1 << QList<double>{3, 250} << 1.0 << 1000.0 << 28;
    // A single positive value gets two decades instead of one, so 5 gives 1 to 100 and 2 * 9 + 1 =
    // 19 ticks. The next row ends the same way, because -5 has no logarithm and 3 is left alone.
    QTest::newRow("log all 5") << 1 << QList<double>{5, 5} << 1.0 << 100.0 << 19;
    QTest::newRow("log -5 and 3") << 1 << QList<double>{-5, 3} << 1.0 << 100.0 << 19;
    // Nothing positive is left, so one default decade is used.
    QTest::newRow("log only <= 0") << 1 << QList<double>{-5, 0} << 1.0 << 10.0 << 10;
    // A smallest value that is itself a power of ten still gets the decade below it, here 100.
    QTest::newRow("log 1000..5000") << 1 << QList<double>{1000, 5000} << 100.0 << 10000.0 << 19;
    QTest::newRow("log NaN first") << 1 << QList<double>{kAutoscaleNaN, 3, 250} << 1.0 << 1000.0 << 28;
}

void tst_GraphAutoscale::fits()
{
    QFETCH(int, scale);
    QFETCH(QList<double>, values);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, ticks);
    Graph g(nullptr);
    // The scale types come before Plot, because its last argument asks for the fit at once.
    g.XScaleType(scale);
    g.YScaleType(scale);
    g.Plot(values, values, "", true);
    QCOMPARE(g.MinX(), lo);
    QCOMPARE(g.MaxX(), hi);
    QCOMPARE(g.MinY(), lo);
    QCOMPARE(g.MaxY(), hi);
    QCOMPARE(g.XTick().size(), ticks);
    // Without ticks the labels keep their earlier contents, so the sizes need not match.
    if (ticks > 0)
        QCOMPARE(g.XTickLabel.size(), g.XTick().size());
    for (double t : g.XTick())
        QVERIFY(std::isfinite(t));
}

void tst_GraphAutoscale::emptyOrHiddenFitsToDefaults()
{
    Graph g(nullptr);
    // The data would fit 5 to 6 and 7 to 8 if it were visible; hidden, it counts as no data.
    g.Plot({5, 6}, {7, 8}, "", false)->Visible = false;
    g.AutoFit();
    QCOMPARE(g.Limits(), QList<double>({-1, 1, -1, 1}));
    QCOMPARE(g.XTickLabel.at(7), QString("0.4"));  // residue 0.3999999999999999
    // Changing the scale type fits the axis again without a further call: -1 to 1 cannot be
    // logarithmic and becomes 1 to 10.
    g.XScaleType(1);
    QCOMPARE(g.Limits().mid(0, 2), QList<double>({1, 10}));
    QCOMPARE(g.XTick(), QList<double>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Ten ticks are few enough for all of them to be labelled, even on a logarithmic axis.
    QVERIFY(!g.XTickLabel.contains(QString()));
}

void tst_GraphAutoscale::firstVisibleTraceEmptySeedsZero()
{
    Graph g(nullptr);
    g.Plot({}, {}, "", false);
    g.Plot({5, 10}, {5, 10}, "", true);
    // The empty trace comes first and starts the range at 0, so the fit begins at 0 although the
    // smallest value is 5.
    QCOMPARE(g.MinX(), 0.0);
    QCOMPARE(g.MaxX(), 10.0);
}

void tst_GraphAutoscale::hiddenTraceCountsForSmallestPositive()
{
    Graph g(nullptr);
    g.XScaleType(1);
    g.Plot({5, 100}, {1, 1}, "", false);
    // The visible values alone would start at 1, the decade below 5. The hidden 0.02 takes part in
    // the search for the smallest positive value and pulls the limit down to 0.01.
    g.Plot({0.02}, {1}, "", false)->Visible = false;
    g.AutoFitX();
    QCOMPARE(g.MinX(), 0.01);
    QCOMPARE(g.MaxX(), 100.0);
}

void tst_GraphAutoscale::linearTicksAndLabels()
{
    Graph g(nullptr);
    g.Plot({12, 87}, {4, 6}, "", true);
    // The fit is 10 to 90 with ticks 8 apart, so the second is 18. On the other axis 4 to 6 gives
    // steps of 0.2 and the label 4.2.
    QCOMPARE(g.XTick().at(1), 18.0);
    QCOMPARE(g.XTickLabel.first(), QString("10"));
    QCOMPARE(g.YTickLabel.at(1), QString("4.2"));
    // Four minor ticks in each of the ten intervals.
    QCOMPARE(g.XMinorTick.size(), 40);
    QVERIFY(g.XMinorTick.first() > 10 && g.XMinorTick.first() < 18);

    g.XTick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});  // linear: every tick labelled
    QVERIFY(!g.XTickLabel.contains(QString()));
    g.SetLimits(-0.3, 0.7, 0, 1);
    QCOMPARE(g.XTickLabel.at(3), QString("0"));  // not 5.55e-17
}

void tst_GraphAutoscale::logarithmicLabelsOnlyDecadesWhenTwelveOrMore()
{
    Graph g(nullptr);
    g.XScaleType(1);
    // Eleven ticks, one short of the count at which labels are thinned out.
    g.XTick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20});
    QVERIFY(!g.XTickLabel.contains(QString()));
    // With the twelfth tick only powers of ten keep a text. The others get an empty string, so
    // labels and ticks still match by index.
    g.XTick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30});
    QCOMPARE(g.XTickLabel.at(0), QString("1"));
    QCOMPARE(g.XTickLabel.at(1), QString());
    QCOMPARE(g.XTickLabel.at(9), QString("10"));

    g.Plot({3, 250}, {1, 1}, "", false);
    g.AutoFitX();
    QStringList labelled;
    for (const QString& l : g.XTickLabel)
        if (!l.isEmpty())
            labelled << l;
    // The fit of 3 to 250 gives 28 ticks, of which the four powers of ten are labelled.
    QCOMPARE(labelled, QStringList({"1", "10", "100", "1000"}));
}

void tst_GraphAutoscale::logarithmicTicksOfSetLimits()
{
    Graph g(nullptr);
    g.YScaleType(1);
    g.XScaleType(1);
    // Limits set by hand are kept and not widened to decades. Ticks go up by 1 as far as 10 and by
    // 10 from there, so 30 is the last.
    g.SetLimits(5, 30, 5, 30);
    const QList<double> expected = {5, 6, 7, 8, 9, 10, 20, 30};
    QCOMPARE(g.YTick(), expected);
    QCOMPARE(g.XTick(), expected);
    QCOMPARE(g.YTickLabel, QList<QString>({"5", "6", "7", "8", "9", "10", "20", "30"}));
}

void tst_GraphAutoscale::tickPassesStopOnUnusableLimits()
{
    Graph g(nullptr);
    const QList<QString> labels = g.XTickLabel;
    g.XScaleType(1);
    g.MinX(0);  // no positive data below MaxX: MinX becomes MaxX
    g.MaxX(10);
    g.AutoTickX();
    QCOMPARE(g.MinX(), 10.0);
    QVERIFY(g.XTick().isEmpty());

    g.XScaleType(0);
    const QList<QString> before = g.XTickLabel;
    const QList<double> minorBefore = g.XMinorTick;
    // No width, reversed, not a number and infinite: in none of these can a tick step be worked
    // out.
    for (const QList<double>& limits : QList<QList<double>>{{5, 5, 0, 1}, {6, 5, 0, 1}, {kAutoscaleNaN, 5, 0, 1},
                                                             {0, kAutoscaleInf, 0, 1}}) {
        // Setting the limits runs the tick pass. It empties the ticks but returns before it
        // touches labels and minor ticks, which keep what the last good pass left.
        g.Limits(limits);
        QVERIFY(g.XTick().isEmpty());
        QCOMPARE(g.XTickLabel, before);
        QCOMPARE(g.XMinorTick, minorBefore);
    }
    g.YScaleType(1);
    // A logarithmic axis climbs decade by decade, and an infinite limit would never be passed, so
    // this case has to stop early too.
    g.SetLimits(0, 1, 1, kAutoscaleInf);
    QVERIFY(g.YTick().isEmpty());
}

void tst_GraphAutoscale::labelFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // The sum is slightly more than 0.3 in binary; the general format must not show that residue.
    QTest::newRow("general") << 0.1 + 0.2 << "" << "0.3";
    QTest::newRow("large") << 1e12 << "" << "1e+12";
    QTest::newRow("grouped") << 1234.5 << "#,##0.00" << "1,234.50";
    // A # shows a digit only where there is one to show, so the leading zero and the second
    // decimal both disappear. A 0, as in the next row, forces the digit.
    QTest::newRow("optional decimals") << 0.5 << "#.##" << ".5";
    QTest::newRow("fixed") << 3.0 << "0.0" << "3.0";
    // Rounds -2.26 to one decimal and copies the text after the digits as it stands.
    QTest::newRow("negative") << -2.26 << "0.0 V" << "-2.3 V";
    // The percent sign multiplies the value by 100 before it is formatted.
    QTest::newRow("percent") << 0.25 << "0%" << "25%";
}

void tst_GraphAutoscale::labelFormats()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(Graph::tickLabelText(value, format, 0.0), text);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_GraphAutoscale)
#include "tst_GraphAutoscale.moc"
