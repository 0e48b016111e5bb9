// AccessibleTextChanges::between: what a screen reader is told of a text area's change. Told
// in order on the text before, the changes give the text after; each removal carries the
// text it takes; the text both hold stays (in one run between a common start and end, or
// in one run the text moved along), so nothing still shown is told as removed and inserted
// again; a removal that can lie at the start does (the top trimmed), an insertion that can
// lie at the end does (text added).
#include "TestRegistry.h"
#include "controls/AccessibleTextChanges.h"

#include <QRandomGenerator>
#include <QTest>

using Change = AccessibleTextChanges::Change;
Q_DECLARE_METATYPE(QList<Change>)

class tst_AccessibleTextChanges : public QObject {
    Q_OBJECT
private slots:
    void fewestChanges_data();
    void fewestChanges();
    void windowsMovedAlongLines();
};

namespace {

// The changes told in order on `text`; an empty string when a removal is not what it says.
QString told(QString text, const QList<Change>& changes)
{
    for (const Change& c : changes) {
        if (c.at < 0 || c.at > text.size() || text.mid(c.at, c.removed.size()) != c.removed)
            return QString();
        text.replace(c.at, c.removed.size(), c.inserted);
    }
    return text;
}

}  // namespace

void tst_AccessibleTextChanges::fewestChanges_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<Change>>("changes");

    QTest::newRow("nothing changed") << "a\nb\n" << "a\nb\n" << QList<Change>{};
    QTest::newRow("the first arrival") << "" << "x\n" << QList<Change>{{0, "", "x\n"}};
    QTest::newRow("an arrival") << "ab\n" << "ab\ncd\n" << QList<Change>{{3, "", "cd\n"}};
    QTest::newRow("the top trimmed") << "a\nb\nc\n" << "b\nc\n" << QList<Change>{{0, "a\n", ""}};
    QTest::newRow("cleared") << "ab\ncd" << "" << QList<Change>{{0, "ab\ncd", ""}};
    QTest::newRow("the last line drawn again") << "a\nbc" << "a\nbd\n" << QList<Change>{{3, "c", "d\n"}};
    QTest::newRow("a line in the middle") << "a\nb\nc\n" << "a\nB\nc\n" << QList<Change>{{2, "b", "B"}};
    QTest::newRow("moved down a line") << "l1\nl2\nl3\n" << "l2\nl3\nl4\n"
                                       << QList<Change>{{0, "l1\n", ""}, {6, "", "l4\n"}};
    QTest::newRow("moved up") << "l3\nl4\nl5\n" << "l1\nl2\nl3\nl4\n"
                              << QList<Change>{{0, "", "l1\nl2\n"}, {12, "l5\n", ""}};
    QTest::newRow("the first line reads differently, more at the end")
        << "[31mab\ncd\n" << "ab\ncd\nef\n" << QList<Change>{{0, "[31m", ""}, {6, "", "ef\n"}};
    QTest::newRow("a smaller window of the end") << "l1\nl2\nl3\nl4\n" << "l3\nl4\nl5\n"
                                                 << QList<Change>{{0, "l1\nl2\n", ""}, {6, "", "l5\n"}};
    QTest::newRow("all of it other text") << "abc\n" << "xyz\n" << QList<Change>{{0, "abc", "xyz"}};
    QTest::newRow("the same lines over and over") << "x\nx\nx\n" << "x\nx\nx\nx\n" << QList<Change>{{6, "", "x\n"}};
    // (Runs are found line by line.)
    QTest::newRow("the top trimmed, its first characters again after it")
        << "48 w\nline 1048 x\n" << "48 x\n" << QList<Change>{{0, "48 w\nline 10", ""}};
    QTest::newRow("added where the last line repeats") << "ab\nab" << "ab\nab\nab" << QList<Change>{{5, "", "\nab"}};
    QTest::newRow("the last line taken, like the one before") << "l1\nl2\n" << "l1\n" << QList<Change>{{3, "l2\n", ""}};
    QTest::newRow("no line ends") << "abcdef" << "cdefgh" << QList<Change>{{0, "abcdef", "cdefgh"}};
}

void tst_AccessibleTextChanges::fewestChanges()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QList<Change>, changes);
    const QList<Change> got = AccessibleTextChanges::between(before, after);
    QCOMPARE(told(before, got), after);
    QCOMPARE(got, changes);
}

void tst_AccessibleTextChanges::windowsMovedAlongLines()
{
    // Windows of numbered lines moved along, cut down, grown at either end and their edge
    // lines changed: the changes give the new window and touch only the lines that differ.
    QRandomGenerator random(72);
    const auto line = [](int n) { return QStringLiteral("line %1 of the text\n").arg(n); };
    for (int round = 0; round < 300; ++round) {
        const int first = random.bounded(50);
        const int last = first + random.bounded(1, 40);
        const int newFirst = qMax(0, first + random.bounded(-20, 21));
        const int newLast = qMax(newFirst + 1, last + random.bounded(-20, 21));
        QString before, after;
        for (int n = first; n < last; ++n)
            before += line(n);
        for (int n = newFirst; n < newLast; ++n)
            after += line(n);
        const bool cut = random.bounded(2);
        if (cut)
            after.prepend(QStringLiteral("[1;3"));  // a sequence cut at the window's top
        const QList<Change> changes = AccessibleTextChanges::between(before, after);
        const QString what = QStringLiteral("%1-%2 to %3-%4").arg(first).arg(last).arg(newFirst).arg(newLast);
        QVERIFY2(told(before, changes) == after, qPrintable(what));
        QVERIFY2(changes.size() <= 2, qPrintable(what));
        // Lines both windows hold are neither removed nor inserted (the first, cut, may be when
        // it is the only one: the text kept is found from whole lines).
        const int sharedFrom = qMax(first, newFirst + (cut && newLast - newFirst == 1));
        const int sharedTo = qMin(last, newLast);
        qsizetype shared = 0;
        for (int n = sharedFrom; n < sharedTo; ++n)
            shared += line(n).size();
        qsizetype removed = 0;
        qsizetype inserted = 0;
        for (const Change& c : changes) {
            removed += c.removed.size();
            inserted += c.inserted.size();
        }
        QVERIFY2(removed <= before.size() - shared, qPrintable(what));
        QVERIFY2(inserted <= after.size() - shared, qPrintable(what));
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_AccessibleTextChanges)
#include "tst_accessibletextchanges.moc"
