// The password scrambler: known keystream, self-inverse for every byte, length kept.
#include "TestRegistry.h"
#include "system/EncodingUtils.h"

#include <QTest>

class tst_EncodingUtils : public QObject {
    Q_OBJECT
private slots:
    void knownResults_data();
    void knownResults();
    void selfInverseForEveryByteAndLength();
    void keystreamIgnoresTheData();
};

void tst_EncodingUtils::knownResults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("hex");
    // Computed independently (MD5 chain in a script).
    QTest::newRow("two blocks") << QByteArray("secret-password-123") << QByteArray(EncodingUtils::kDefaultScrambleKey)
                                << QByteArray("f4b0e1ce09942b348248fe0d2e1603df79433a");
    QTest::newRow("empty key") << QByteArray("x") << QByteArray() << QByteArray("21");
    QTest::newRow("empty text") << QByteArray() << QByteArray("any") << QByteArray();
}

void tst_EncodingUtils::knownResults()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, hex);
    QCOMPARE(EncodingUtils::EncryptString(text, key).toHex(), hex);
}

void tst_EncodingUtils::selfInverseForEveryByteAndLength()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The lengths lie around the edges of the 16-byte blocks: 15, 16 and 17, then 32 and 33. Only
    // 256 takes in every byte value.
    for (int n : {1, 15, 16, 17, 32, 33, 200, 256}) {
        const QByteArray text = all.left(n);
        const QByteArray scrambled = EncodingUtils::EncryptString(text, "k");
        QCOMPARE(scrambled.size(), text.size());
        // For length 1 the text is a single zero byte, so this holds only if the first keystream
        // byte for this key is not zero.
        QVERIFY(scrambled != text);
        QCOMPARE(EncodingUtils::EncryptString(scrambled, "k"), text);
    }
}

void tst_EncodingUtils::keystreamIgnoresTheData()
{
    const QByteArray a = EncodingUtils::EncryptString("same-prefix-AAAAAAAAAA", "key");
    const QByteArray b = EncodingUtils::EncryptString("same-prefix-BBBB", "key");
    // "same-prefix-" has 12 bytes. The texts differ after it and in length, 22 against 16, yet
    // neither may influence the keystream.
    QCOMPARE(a.left(12), b.left(12));
    // The same four letters under another key must come out differently, so the keystream does
    // depend on the key.
    QVERIFY(EncodingUtils::EncryptString("same", "key2") != a.left(4));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_EncodingUtils)
#include "tst_encodingutils.moc"
