// The encodings list: its order and indexes, unknown names, decoding samples, and which
// names fall back to the system default on this platform.
#include "TestRegistry.h"
#include "prefs/EncodingsStore.h"

#include <QTest>

// Checks one encodings store against fixed expectations: names map to positions in a single list,
// and positions and names both lead to encodings that decode and encode bytes. The store is made
// once before the first test and shared by the tests, which only look things up in it, so they do
// not depend on each other's order. Lookups never report failure: a name outside the list yields
// the first entry, the system default. Names without a converter of their own stay in the list but
// borrow the default's converter.
class tst_EncodingsStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_store = new EncodingsStore; }
    void cleanupTestCase() { delete m_store; }
    void namesInOrder();
    void indexFromName_data();
    void indexFromName();
    void unknownNamesGiveTheSystemDefault();
    void decodesSamples_data();
    void decodesSamples();
    void decoderKeepsStateAcrossChunks();
    void fallbackNames();

private:
    // Owned by this class: null until initTestCase makes it, deleted in cleanupTestCase.
    EncodingsStore* m_store = nullptr;
};

void tst_EncodingsStore::namesInOrder()
{
    // Held by reference because the last check compares its address with that of a second call's
    // result.
    const QStringList& names = m_store->Names();
    QCOMPARE(names.size(), 96);
    QCOMPARE(names.first(), QStringLiteral("SystemDefault"));
    QCOMPARE(names.last(), QStringLiteral("WindowsVietnamese"));
    QCOMPARE(names.mid(0, 5), (QStringList{"SystemDefault", "MacRoman", "WindowsANSI", "UTF8", "ASCII"}));
    // A set drops duplicates, so 96 here means no name occurs twice; a repeated name could not
    // have one index for both its rows.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 96);
    // After the first five, the names sort by character code (upper case before lower case).
    const QStringList rest = names.mid(5);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    QCOMPARE(rest, sorted);
    // 'L' (0x4C) comes before 'i' (0x69) by character code; a sort that ignores case would put
    // these two the other way round.
    QVERIFY(names.indexOf("MacRomanLatin1") < names.indexOf("MacRomanian"));
    // The list is the store's own, not a copy.
    QCOMPARE(&m_store->Names(), &names);
}

void tst_EncodingsStore::indexFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("index");
    QTest::newRow("SystemDefault") << "SystemDefault" << 0LL;
    QTest::newRow("UTF8") << "UTF8" << 3LL;
    QTest::newRow("ASCII") << "ASCII" << 4LL;
    // The first sorted name, right after the five fixed ones at 0 to 4.
    QTest::newRow("DOSArabic") << "DOSArabic" << 5LL;
    QTest::newRow("ISOLatin1") << "ISOLatin1" << 26LL;
    QTest::newRow("KOI8_R") << "KOI8_R" << 39LL;
    QTest::newRow("MacArabic") << "MacArabic" << 40LL;
    QTest::newRow("ShiftJIS") << "ShiftJIS" << 79LL;
    QTest::newRow("UTF16") << "UTF16" << 80LL;
    QTest::newRow("WindowsArabic") << "WindowsArabic" << 86LL;
    QTest::newRow("WindowsVietnamese") << "WindowsVietnamese" << 95LL;
    // Index 0 is also the answer for a name that is not found, so a caller cannot tell it from
    // SystemDefault by the index alone.
    QTest::newRow("UTF-8 is not a list name") << "UTF-8" << 0LL;
    QTest::newRow("case differs") << "utf8" << 0LL;
    QTest::newRow("empty") << "" << 0LL;
}

void tst_EncodingsStore::indexFromName()
{
    QFETCH(QString, name);
    QFETCH(qint64, index);
    QCOMPARE(m_store->GetIndexFromName(name), index);
}

void tst_EncodingsStore::unknownNamesGiveTheSystemDefault()
{
    const TextEncoding def = m_store->GetEncodingFromName(QStringLiteral("SystemDefault"));
    QCOMPARE(m_store->GetEncodingFromName(QStringLiteral("no such name")), def);
    QCOMPARE(m_store->GetEncodingFromName(QString()), def);
    QCOMPARE(m_store->GetEncodingFromName(QStringLiteral("Default")), def);
    QVERIFY(def.decoder().isValid());
    // Every row's position equals its name's index.
    for (qsizetype k = 0; k < m_store->Names().size(); ++k) {
        QCOMPARE(m_store->GetIndexFromName(m_store->Names().at(k)), k);
        // Holds for the fallback names too: such an encoding keeps its own list name although it
        // decodes with the default's converter.
        QCOMPARE(m_store->GetEncodingFromName(m_store->Names().at(k)).name(), m_store->Names().at(k));
    }
}

void tst_EncodingsStore::decodesSamples_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("KOI8-R") << "KOI8_R" << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << u"Привет"_qs;
    QTest::newRow("CP437 box") << "DOSLatinUS" << QByteArray("\xc9\xcd\xbb\x82") << u"╔═╗é"_qs;
    QTest::newRow("UTF8") << "UTF8" << QByteArray("\xc3\xa9") << u"é"_qs;
    QTest::newRow("WindowsANSI euro") << "WindowsANSI" << QByteArray("\x80") << u"€"_qs;
    QTest::newRow("MacRoman") << "MacRoman" << QByteArray("\x8e") << u"é"_qs;
    QTest::newRow("ISOLatin9 euro") << "ISOLatin9" << QByteArray("\xa4") << u"€"_qs;
    QTest::newRow("ShiftJIS") << "ShiftJIS" << QByteArray("\x82\xa0") << u"あ"_qs;
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first one, leaving just "A" here and nothing in the UTF32BE row.
    QTest::newRow("UTF16LE") << "UTF16LE" << QByteArray("A\0B\0", 4) << u"AB"_qs;
    QTest::newRow("UTF32BE") << "UTF32BE" << QByteArray("\0\0\0A", 4) << u"A"_qs;
    QTest::newRow("ASCII") << "ASCII" << QByteArray("plain") << u"plain"_qs;
}

void tst_EncodingsStore::decodesSamples()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const TextEncoding e = m_store->GetEncodingFromName(name);
    // Without this check, a row such as ASCII could pass merely because the system default decodes
    // it alike.
    QVERIFY(!e.isFallback());
    QCOMPARE(e.decode(bytes), text);
    // The way back must give exactly the same bytes, so encoding may not add a byte order mark:
    // "AB" in UTF16LE is four bytes.
    QCOMPARE(e.encode(text), bytes);
}

void tst_EncodingsStore::decoderKeepsStateAcrossChunks()
{
    // Received data arrives in pieces; a character split between two reads must survive.
    QStringDecoder d = m_store->GetEncodingFromName(QStringLiteral("ShiftJIS")).decoder();
    // 0x82 is the first half of a two-byte character: the decoder holds it back and gives only
    // "a". The next chunk's 0xa0 completes it to あ, then "z" follows.
    QString out = d.decode(QByteArray("a\x82"));
    out += d.decode(QByteArray("\xa0z"));
    QCOMPARE(out, u"aあz"_qs);
}

void tst_EncodingsStore::fallbackNames()
{
    // The classic character sets ICU has no converter for; they decode as the system default.
    const QStringList expected{
        "MacArabic", "MacArmenian", "MacBengali", "MacBurmese", "MacCeltic", "MacCroatian",
        "MacDevanagari", "MacDingbats", "MacEthiopic", "MacExtArabic", "MacGaelic", "MacGeorgian",
        "MacGujarati", "MacGurmukhi", "MacHebrew", "MacIcelandic", "MacKannada", "MacKhmer",
        "MacLaotian", "MacMalayalam", "MacMongolian", "MacOriya", "MacRomanian", "MacSinhalese",
        "MacSymbol", "MacTamil", "MacTelugu", "MacThai", "MacTibetan", "MacVietnamese",
        "WindowsKoreanJohab",
    };
    // Compares order as well as content, so a name that gains or loses a converter fails here and
    // the list above must follow.
    QCOMPARE(m_store->fallbackNames(), expected);
    const TextEncoding def = m_store->GetEncodingFromName(QStringLiteral("SystemDefault"));
    for (const QString& name : expected) {
        const TextEncoding e = m_store->GetEncodingFromName(name);
        QCOMPARE(e.converterName(), def.converterName());
        // Only ASCII letters, as the result for other bytes depends on which converter the default
        // uses.
        QCOMPARE(e.decode(QByteArray("abc")), QStringLiteral("abc"));
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_EncodingsStore)
#include "tst_EncodingsStore.moc"
