// The view searches: the plain search (case ignored, one wrap to the start) and the hex
// search over table rows (text or hex digits, byte boundaries, needles across rows, no wrap).
#include "TestRegistry.h"

#include "formats/HexText.h"
#include "terminal/commands/ViewSearch.h"

#include <QtTest>

namespace {

// A hex table over bytes with n bytes per row, as the view shows it.
struct HexRows {
    QByteArray data;
    // Bytes per row; it divides in rows(), so it must be above zero.
    int n;
    // Rounds up so that a short last row counts: 27 bytes at 8 per row give (27 + 7) / 8 = 4 rows,
    // and empty data gives 0.
    int rows() const { return int((data.size() + n - 1) / n); }
    QString text(int row, bool hex) const
    {
        // The product is widened before multiplying to keep a large offset from overflowing int;
        // mid() returns fewer than n bytes for a short last row.
        const QByteArray b = data.mid(qsizetype(row) * n, n);
        if (hex)
            return hexText(b) + (b.size() < n ? QStringLiteral(" ") : QString());
        QString s;
        // Without the quint8 cast, bytes from 0x80 up would be negative where char is signed and
        // turn into dots.
        for (char c : b)
            s += quint8(c) < 32 ? QChar('.') : QChar(quint8(c));
        return s;
    }
};

}  // namespace

class tst_ViewSearch : public QObject {
    Q_OBJECT
private slots:
    void plain_data();
    void plain();
    void hex_data();
    void hex();
    void hexNeverWraps();
};

void tst_ViewSearch::plain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("hit");
    QTest::addColumn<int>("position");
    QTest::newRow("case ignored") << "xx ABC yy" << "abc" << 0 << 3 << 3;
    // Hits lie at 0 and 4; nothing follows 5, so the search restarts and reports 0.
    QTest::newRow("from after the last hit wraps") << "abc abc" << "ABC" << 5 << 0 << 0;
    // Starting one past the only hit, at 3, the wrap comes back to that same hit at 2.
    QTest::newRow("a single hit found again") << "..abc.." << "abc" << 3 << 2 << 2;
    QTest::newRow("none from 0 keeps the position") << "nothing" << "abc" << 0 << -1 << 0;
    QTest::newRow("none from later resets to 0") << "nothing" << "abc" << 4 << -1 << 0;
    QTest::newRow("empty text") << "" << "abc" << 0 << -1 << 0;
    // Unlike a failed search, an empty needle leaves the position at 1.
    QTest::newRow("empty needle finds nothing") << "abc" << "" << 1 << -1 << 1;
}

void tst_ViewSearch::plain()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, from);
    const PlainFindResult r = plainFind(text, needle, from);
    QTEST(r.hit, "hit");
    QTEST(r.position, "position");
}

void tst_ViewSearch::hex_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("hexFormat");
    // A streamed value must have exactly its column's type, hence the qint64() around the literals
    // below.
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<int>("row");
    // AB sits at bytes 2-3 and again at 25-26, with the control byte 0x0D at 4 and z from 5 to 24.
    const QByteArray abc = QByteArray("xxAB\x0D") + QByteArray(20, 'z') + "AB";
    QTest::newRow("hex with blanks") << abc << "41 42" << true << qint64(2) << qint64(3) << 0;
    QTest::newRow("hex without blanks") << abc << "4142" << true << qint64(2) << qint64(3) << 0;
    QTest::newRow("hex extra blanks, lower case") << abc << " 41  42 0d" << true << qint64(2) << qint64(4) << 0;
    // The digits 1234 do occur in 012345, but start in the middle of byte 0.
    QTest::newRow("not on a byte boundary") << QByteArray("\x01\x23\x45") << "12 34" << true << qint64(-1) << qint64(-1) << -1;
    QTest::newRow("odd digits select whole bytes") << abc << "414" << true << qint64(2) << qint64(2) << 0;
    QTest::newRow("text") << abc << "ab" << false << qint64(2) << qint64(3) << 0;
    // Byte 4 is 0x0D, shown as a dot, so the typed dot matches it.
    QTest::newRow("text matches the non-printing sign") << abc << "B." << false << qint64(3) << qint64(4) << 0;
    // H is byte 7, the last of row 0, and the rest is in row 1; the row reported is the one where
    // the hit starts.
    QTest::newRow("across rows") << QByteArray("0123456HELLO") << "HELLO" << false << qint64(7) << qint64(11) << 0;
    QTest::newRow("later row skipped to") << abc << "zA" << false << qint64(24) << qint64(25) << 3;
    QTest::newRow("nothing") << abc << "QQ" << false << qint64(-1) << qint64(-1) << -1;
}

void tst_ViewSearch::hex()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, needle);
    QFETCH(bool, hexFormat);
    const HexRows rows{data, 8};
    // The search reads the table through the callback, one row at a time, in the text or hex form
    // it asks for.
    const HexFindResult r = hexFind([&](int row, bool hex) { return rows.text(row, hex); }, rows.rows(), rows.n, 0,
                                    needle, hexFormat);
    QTEST(r.first, "first");
    QTEST(r.last, "last");
    QTEST(r.row, "row");
    QCOMPARE(r.found, r.first >= 0);
    if (r.found)
        QCOMPARE(r.position, r.last);
}

void tst_ViewSearch::hexNeverWraps()
{
    const HexRows rows{QByteArray("AB..AB.."), 4};
    auto text = [&](int row, bool hex) { return rows.text(row, hex); };
    HexFindResult r = hexFind(text, rows.rows(), rows.n, 0, QStringLiteral("AB"), false);
    QCOMPARE(r.first, 0);
    // The position is the hit's last byte, here 1, so the next search starts at 2 and finds the
    // hit at 4.
    r = hexFind(text, rows.rows(), rows.n, r.position + 1, QStringLiteral("AB"), false);
    QCOMPARE(r.first, 4);
    r = hexFind(text, rows.rows(), rows.n, r.position + 1, QStringLiteral("AB"), false);
    QVERIFY(!r.found);
    // Repeating after a miss must miss too: a position put back to the start would find an earlier
    // hit again.
    r = hexFind(text, rows.rows(), rows.n, r.position + 1, QStringLiteral("AB"), false);
    QVERIFY(!r.found);
    QVERIFY(!hexFind(text, 0, 4, 0, QStringLiteral("AB"), false).found);  // no rows
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ViewSearch)
#include "tst_ViewSearch.moc"
