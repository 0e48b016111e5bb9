// Hex text written and read back, and the CR to CR LF conversion (the application's own
// names for them: tests/app/tst_conversions.cpp).
#include "TestRegistry.h"
#include "formats/HexText.h"

#include <QRandomGenerator>
#include <QTest>

// Checks the conversion of bytes to hex text, the tolerant reading of hex text back into bytes,
// and the widening of lone CRs to CR LF. The writer has one standard form, upper-case pairs parted
// by single blanks, while the reader accepts loose spacing, mixed case and stray characters.
// roundTrip joins the two, so a change to either side shows up there.
class tst_HexText : public QObject {
    Q_OBJECT
private slots:
    void hexadecimal_data();
    void hexadecimal();
    void plain_data();
    void plain();
    void roundTrip();
    void crToCrLf_data();
    void crToCrLf();
};

void tst_HexText::hexadecimal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("abc") << QByteArray("abc") << "61 62 63";
    QTest::newRow("CR LF") << QByteArray("\r\n") << "0D 0A";
    QTest::newRow("5") << QByteArray("\x05") << "05";
    QTest::newRow("255") << QByteArray("\xff") << "FF";
    // The length is given because the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << "61 00 62";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("e acute in UTF-8") << QStringLiteral(u"é").toUtf8() << "C3 A9";
}

void tst_HexText::hexadecimal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(hexText(bytes), hex);
}

void tst_HexText::plain_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("pairs") << "61 62 63" << QByteArray("abc");
    QTest::newRow("no blanks, mixed case") << "4a4B4c" << QByteArray("JKL");
    // Blanks are dropped before the digits are paired, so this reads as 616263.
    QTest::newRow("blanks in wrong places") << "6 16 263" << QByteArray("abc");
    QTest::newRow("CR LF") << "0d0a" << QByteArray("\r\n");
    // The digit left over is a byte of its own, 04 and not 40.
    QTest::newRow("odd count") << "414" << QByteArray("\x41\x04");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("only blanks") << "   " << QByteArray();
    QTest::newRow("zero byte") << "00" << QByteArray(1, '\0');
    // Characters other than hex digits still give one byte per pair: the leading digits count.
    QTest::newRow("tab kept in pair") << "4\t41" << QByteArray("\x04\x41");
    QTest::newRow("second not hex") << "4G" << QByteArray("\x04");
    // No digit leads this pair, so it gives 00, whereas "4G" above keeps its 4.
    QTest::newRow("first not hex") << "G4" << QByteArray(1, '\0');
    // CR and LF are not skipped like blanks; together they form a pair without digits, which gives
    // the zero byte in the middle.
    QTest::newRow("line ends pair up") << "41\r\n42" << QByteArray("\x41\0\x42", 3);
    QTest::newRow("non-ASCII") << u"é1"_qs << QByteArray(1, '\0');
}

void tst_HexText::plain()
{
    QFETCH(QString, hex);
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytesFromHexText(QStringView(hex)), bytes);
    // Latin-1 and UTF-8 agree just for ASCII text. The accented row is left out, since its
    // character is one unit in the string but two bytes in UTF-8 and would pair differently.
    if (hex.toLatin1() == hex.toUtf8())  // the byte form reads the same text alike
        QCOMPARE(bytesFromHexText(QByteArrayView(hex.toLatin1())), bytes);
}

void tst_HexText::roundTrip()
{
    QByteArray all;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(bytesFromHexText(QStringView(hexText(all))), all);

    QByteArray random(1000, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator gen(4);
    for (char& c : random)
        c = char(gen.bounded(256));
    QCOMPARE(bytesFromHexText(QStringView(hexText(random))), random);

    // Sloppy but well-formed hex comes back in the standard form.
    QCOMPARE(hexText(bytesFromHexText(QStringView(u"0d0A ff  1b"))), QStringLiteral("0D 0A FF 1B"));
}

void tst_HexText::crToCrLf_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone LF kept") << QByteArray("a\nb") << QByteArray("a\nb");
    // Each CR gets its own LF, as the first is followed by a CR and not by an LF.
    QTest::newRow("CR CR") << QByteArray("\r\r") << QByteArray("\r\n\r\n");
    QTest::newRow("mixed") << QByteArray("a\rb\r\nc") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR at end") << QByteArray("a\r") << QByteArray("a\r\n");
    // Only an LF after the CR counts; one before it does not.
    QTest::newRow("LF CR") << QByteArray("\n\r") << QByteArray("\n\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_HexText::crToCrLf()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    // The :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::crToCrLf(in), out);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HexText)
#include "tst_HexText.moc"
