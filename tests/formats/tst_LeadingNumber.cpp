// The number a text begins with, as list files and TCP port names are read.
#include "TestRegistry.h"
#include "formats/LeadingNumber.h"

#include <QTest>
#include <limits>

// Checks how a number is read from the start of a text and how a double is then cut to a 64-bit
// integer. Reading stops at the first character that cannot continue the number, and a text that
// starts with no number gives 0. The integer step must give a defined result for each double,
// including values out of range.
class tst_LeadingNumber : public QObject {
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void truncatedInteger_data();
    void truncatedInteger();
};

void tst_LeadingNumber::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "9600" << 9600.0;
    QTest::newRow("leading blanks and tab") << " \t 42" << 42.0;
    QTest::newRow("plus sign") << "+5" << 5.0;
    QTest::newRow("minus sign") << "-80" << -80.0;
    QTest::newRow("fraction") << "80.9" << 80.9;
    QTest::newRow("fraction only") << ".5" << 0.5;
    QTest::newRow("trailing point") << "7." << 7.0;
    QTest::newRow("trailing text") << "115200 baud" << 115200.0;
    QTest::newRow("exponent") << "1e6" << 1e6;
    QTest::newRow("negative exponent") << "25e-1" << 2.5;
    // An e without digits after it is not part of the number, so the 2 before it still counts.
    QTest::newRow("exponent without digits") << "2e" << 2.0;
    QTest::newRow("exponent sign without digits") << "2e+x" << 2.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("text first") << "abc123" << 0.0;
    // The leading 0 is read and the x ends the number.
    QTest::newRow("hex is not read") << "0x1F" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blank inside a number ends it") << "12 34" << 12.0;
}

void tst_LeadingNumber::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE compares doubles with a small relative tolerance, so 80.9 need not match to the
    // last bit.
    QCOMPARE(::leadingNumber(text), value);
}

void tst_LeadingNumber::truncatedInteger_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("result");
    QTest::newRow("down") << 9600.9 << 9600LL;
    // Rounding down would give -24.
    QTest::newRow("towards zero") << -23.5 << -23LL;
    QTest::newRow("below one") << 0.5 << 0LL;
    // Converting an out-of-range double to an integer is undefined in C++, so the limits have to
    // be tested for before the cast.
    QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("huge negative") << -1e300 << std::numeric_limits<qint64>::min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<qint64>::max();
    // NaN compares false with both limits and needs a case of its own.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0LL;
}

void tst_LeadingNumber::truncatedInteger()
{
    QFETCH(double, value);
    QFETCH(qint64, result);
    QCOMPARE(::truncatedInteger(value), result);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_LeadingNumber)
#include "tst_LeadingNumber.moc"
