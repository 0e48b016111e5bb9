// Stored trace display settings: defaults by index, the one-line text form and reading it
// back field by field.
#include "TestRegistry.h"
#include "chart/TraceProperySet.h"

#include <QTest>
#include <stdexcept>

// Checks a trace's stored display settings through its public fields and its text form. ToString
// writes the fields as key=value pairs parted by tabs, and FromString reads such text into an
// existing set. The tests compare whole texts, so a field that changes unasked shows up as well as
// one that is misread. Functions ending in _data fill a table, and QTest runs the test of the same
// name once for each row.
class tst_TraceProperySet : public QObject {
    Q_OBJECT
private slots:
    void defaultsByIndex_data();
    void defaultsByIndex();
    void textFormRoundTrip();
    void readingFields_data();
    void readingFields();
    void badColourStopsTheReading();
};

void tst_TraceProperySet::defaultsByIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("colour");
    QTest::newRow("0") << 0 << "Trace 1" << 0x0000FF;
    QTest::newRow("8") << 8 << "Trace 9" << 0xAA7942;
    // Index 9 has the colour of index 0 again, while the name goes on counting from one.
    QTest::newRow("9") << 9 << "Trace 10" << 0x0000FF;
    // A negative index gives no name and black, but the other defaults stay those of a numbered
    // trace.
    QTest::newRow("-1") << -1 << "" << 0x000000;
}

void tst_TraceProperySet::defaultsByIndex()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, colour);
    const TraceProperySet t(index);
    QCOMPARE(t.DisplayName, name);
    // fromRgb ignores the alpha bits, so the expected colour is opaque although the table's
    // numbers have zero there.
    QCOMPARE(t.LineColor, QColor::fromRgb(QRgb(colour)));
    QCOMPARE(t.LineStyle, 0);
    QCOMPARE(t.MarkerStyle, 8);
    QCOMPARE(t.LineWidth, 1);
    QCOMPARE(t.Exponent, 0);
    QVERIFY(t.Visible);
}

void tst_TraceProperySet::textFormRoundTrip()
{
    const TraceProperySet seventh(6);
    const QString text = seventh.ToString();
    QCOMPARE(text, QString("Label=Trace 7\tColor=&h00942192\tStyle=0\tWidth=1\tMStyle=8\tScale=0\tVisible=True"));

    // Each field gets a value other than its default, so one lost in writing or reading can't pass
    // unnoticed. The name holds the = that also parts key from value.
    TraceProperySet changed(-1);
    changed.DisplayName = "U=x";
    changed.LineColor = QColor(0x12, 0xAB, 0xEF);
    changed.LineStyle = 3;
    changed.LineWidth = 2;
    changed.MarkerStyle = 5;
    changed.Exponent = -3;
    changed.Visible = false;
    TraceProperySet back(-1);
    back.FromString(changed.ToString());
    QCOMPARE(back.ToString(), changed.ToString());
    QCOMPARE(back.DisplayName, QString("U=x"));
    QCOMPARE(back.Exponent, -3);
    QVERIFY(!back.Visible);
}

void tst_TraceProperySet::readingFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");  // ToString of a set made with index 0, then read
    const QString base = "Label=Trace 1\tColor=&h000000FF\tStyle=0\tWidth=1\tMStyle=8\tScale=0\tVisible=True";
    // QString::replace changes its own string, so each row works on a copy of base.
    auto with = [&](const QString& from, const QString& to) { return QString(base).replace(from, to); };
    QTest::newRow("empty") << "" << base;
    QTest::newRow("scale only") << "Scale=3" << with("Scale=0", "Scale=3");
    QTest::newRow("key in any case") << "label=Pressure" << with("Trace 1", "Pressure");
    QTest::newRow("value with =") << "Label=a=b" << with("Trace 1", "a=b");
    QTest::newRow("empty name") << "Label=" << with("Label=Trace 1", "Label=");
    QTest::newRow("visible with blanks") << "Visible= true " << base;
    // Only the word true, in any case, counts here: 1 and yes turn the flag off instead of leaving
    // it as it was.
    QTest::newRow("visible 1") << "Visible=1" << with("True", "False");
    QTest::newRow("visible yes") << "Visible=yes" << with("True", "False");
    QTest::newRow("last wins") << "Scale=1\tScale=2" << with("Scale=0", "Scale=2");
    QTest::newRow("no = and unknown keys") << "Style\tFoo=3\tWidth=4" << with("Width=1", "Width=4");
    QTest::newRow("colour lower case") << "Color=&hff0000" << with("&h000000FF", "&h00FF0000");
    // The low digits decide, so an overlong number still gives 00FF0000.
    QTest::newRow("colour past 64 bits") << "Color=&h1FFFFFFFFFFFFFFFF00FF0000" << with("&h000000FF", "&h00FF0000");
    QTest::newRow("colour literal") << "color=&c00FF00" << with("&h000000FF", "&h0000FF00");
    // The tab ends the name at "a", and "2 b" is then read as style 2.
    QTest::newRow("name with a tab") << "Label=a\tStyle=2 b" << with("Trace 1", "a").replace("Style=0", "Style=2");
}

void tst_TraceProperySet::readingFields()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TraceProperySet t(0);
    t.FromString(text);
    QCOMPARE(t.ToString(), expected);
}

void tst_TraceProperySet::badColourStopsTheReading()
{
    TraceProperySet t(0);
    try {
        t.FromString("Scale=4\tColor=255\tStyle=2");
        // Reached only if nothing was thrown.
        QFAIL("no failure");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString(e.what()), QString("255 is not a valid color value. Be sure to use the &h, or &c, prefix."));
    }
    // There is no rollback: Scale, read before the bad colour, stays at 4, and Style after it is
    // not reached.
    QCOMPARE(t.Exponent, 4);
    QCOMPARE(t.LineStyle, 0);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TraceProperySet)
#include "tst_TraceProperySet.moc"
