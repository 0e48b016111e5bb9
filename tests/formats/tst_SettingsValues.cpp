// Value forms and the line structure of settings text: number reading, reals, colours,
// hex bytes, line ends, key/value splitting and the extract/restore of repeated keys.
#include "TestRegistry.h"
#include "terminal/settings/SettingsText.h"
#include "formats/SettingsValues.h"

#include <QTest>
#include <cmath>

namespace V = SettingsValues;
namespace T = SettingsText;

// Checks the value forms used in settings text and the handling of its lines. The SettingsValues
// half turns numbers, colours and bytes into text and back, mostly as round trips. The
// SettingsText half splits lines into key and value, and moves the lines of one key out of a text
// and back into another. extractRestore follows that order, since the string taken out first is
// what restoreSettings later puts in.
class tst_SettingsValues : public QObject {
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void reals();
    void colours();
    void hex_data();
    void hex();
    void breaks();
    void lineParsing_data();
    void lineParsing();
    void extractRestore();
};

void tst_SettingsValues::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    QTest::newRow("decimal") << "115200" << qint64(115200) << 115200.0;
    QTest::newRow("fraction") << "2.9" << qint64(2) << 2.9;
    // Cut towards zero, so -2 and not -3.
    QTest::newRow("negative fraction") << "-2.9" << qint64(-2) << -2.9;
    QTest::newRow("exponent") << "1.5e3" << qint64(1500) << 1500.0;
    QTest::newRow("stray after") << "42abc" << qint64(42) << 42.0;
    QTest::newRow("dangling e") << "7e" << qint64(7) << 7.0;
    QTest::newRow("not a number") << "abc" << qint64(0) << 0.0;
    QTest::newRow("empty") << "" << qint64(0) << 0.0;
    QTest::newRow("lone sign") << "-" << qint64(0) << 0.0;
    QTest::newRow("hex") << "&hFF" << qint64(255) << 255.0;
    // The &h prefix switches to hex; the leading zero digits add nothing to the value.
    QTest::newRow("hex colour") << "&h00AA3333" << qint64(0xAA3333) << double(0xAA3333);
    QTest::newRow("leading blanks") << "  12" << qint64(12) << 12.0;
    QTest::newRow("leading point") << ".5" << qint64(0) << 0.5;
    // The integer stops at the largest qint64 while the real keeps its full size.
    QTest::newRow("huge saturates") << "1e300" << std::numeric_limits<qint64>::max() << 1e300;
}

void tst_SettingsValues::numbers()
{
    QFETCH(QString, text);
    QTEST(V::readInteger(text), "integer");
    QTEST(V::readNumber(text), "real");
}

void tst_SettingsValues::reals()
{
    // The text has to carry enough digits for values such as 123456789.123 to come back.
    for (double d : {0.0, 10.0, 1.0, -3.25, 0.1, 1e-7, 123456789.123})
        QCOMPARE(V::readNumber(V::realToText(d)), d);
    QCOMPARE(V::realToText(10.0), QString("10"));
    QCOMPARE(V::realToText(std::nan("")), QString("NaN"));
}

void tst_SettingsValues::colours()
{
    // An opaque colour has 00 in its top byte, followed by red, green and blue.
    QCOMPARE(V::colourToText(QColor(0xAA, 0x33, 0x33)), QString("&h00AA3333"));
    QCOMPARE(V::colourToText(Qt::white), QString("&h00FFFFFF"));
    // In a QRgb opaque is FF at the top, but the text shows 00, so reading has to turn it back.
    // The last value checks that partial transparency survives as well.
    for (QRgb rgba : {0xFF000000u, 0xFFAA3333u, 0x80123456u}) {
        const QColor c = QColor::fromRgba(rgba);
        // The number passes through a double, which holds 32-bit values exactly.
        QCOMPARE(V::colourFromNumber(quint64(V::readNumber(V::colourToText(c)))).rgba(), rgba);
    }
}

void tst_SettingsValues::hex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("crlf") << QByteArray("\r\n") << "0D 0A";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("nul esc") << QByteArray("\x00\x1b", 2) << "00 1B";
    QTest::newRow("separator") << QByteArray(" --> ") << "20 2D 2D 3E 20";
    QTest::newRow("high bytes") << QByteArray("\xff\x80") << "FF 80";
}

void tst_SettingsValues::hex()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(V::bytesToHex(bytes), text);
    QCOMPARE(V::hexToBytes(text), bytes);
    QCOMPARE(V::hexToBytes(QString(text).remove(' ')), bytes);
    // Blanks do not separate bytes: the digits pair up as 41, and the last 4 is a byte of its own.
    QCOMPARE(V::hexToBytes(u"4 1 4"), QByteArray("\x41\x04"));
    // A pair without hex digits still yields a zero byte.
    QCOMPARE(V::hexToBytes(u"ZZ"), QByteArray(1, '\0'));
}

void tst_SettingsValues::breaks()
{
    // CR LF turns into one blank, not two.
    QCOMPARE(V::withoutBreaks("a\r\nb\nc\rd"), QString("a b c d"));
    QCOMPARE(V::withoutBreaks("plain"), QString("plain"));
}

void tst_SettingsValues::lineParsing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("normal") << "BaudRate = 9600" << true << "BaudRate" << "9600";
    QTest::newRow("blanks around") << "   baudrate   =   9600  " << true << "baudrate" << "9600";
    // Only the first equals sign splits the line.
    QTest::newRow("further equals") << "ChartTitle = a=b" << true << "ChartTitle" << "a=b";
    // An empty value is still a pair, unlike a line without an equals sign.
    QTest::newRow("empty value") << "TxMacro = " << true << "TxMacro" << "";
    QTest::newRow("empty key") << " = x" << true << "" << "x";
    QTest::newRow("no equals") << "TxMacro" << false << "" << "";
    QTest::newRow("empty line") << "" << false << "" << "";
}

void tst_SettingsValues::lineParsing()
{
    QFETCH(QString, line);
    QFETCH(bool, has);
    const auto kv = T::parseLine(line);
    QCOMPARE(kv.has_value(), has);
    // The optional is empty for lines without an equals sign and must not be dereferenced then.
    if (has) {
        QTEST(kv->key, "key");
        QTEST(kv->value, "value");
    }
}

void tst_SettingsValues::extractRestore()
{
    QCOMPARE(T::lines("a\r\nb\rc\nd"), QStringList({"a", "b", "c", "d"}));

    // Two lines hold the key in different case and spacing; the last one has no equals sign and so
    // is not a setting.
    QString defaults = "TxMacro = A\r\nBaudRate = 300\ntxmacro   = B\nTxMacro";
    const QString saved = T::extractSettings("TxMacro", defaults);
    // The lines taken out keep their own spelling and are joined by LF.
    QCOMPARE(saved, QString("TxMacro = A\ntxmacro   = B"));
    // The text is changed in place: each line taken out leaves an empty one, CR LF becomes LF, and
    // the bare TxMacro stays.
    QCOMPARE(defaults, QString("\nBaudRate = 300\n\nTxMacro"));

    QString withOwn = "BaudRate = 1200\nTXMACRO = C";
    // The text already sets the key, in other letter case, so nothing is added.
    T::restoreSettings("TxMacro", saved, withOwn);
    QCOMPARE(withOwn, QString("BaudRate = 1200\nTXMACRO = C"));

    QString without = "BaudRate = 1200";
    // Here the key is missing, so both saved lines are appended in their old order.
    T::restoreSettings("TxMacro", saved, without);
    QCOMPARE(without, QString("BaudRate = 1200\nTxMacro = A\ntxmacro   = B"));

    QString none = "x = 1";
    // With no match the result is empty and the text stays as it was.
    QCOMPARE(T::extractSettings("KeywordFormat", none), QString());
    QCOMPARE(none, QString("x = 1"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SettingsValues)
#include "tst_SettingsValues.moc"
