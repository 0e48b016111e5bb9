// Small rules of the send path: the line-mode history list, hex paste, the automatic prefix
// and postfix macros, the macro menu's shortcuts and labels, and when a send's peer counts
// as stalled.
#include "TestRegistry.h"
#include "terminal/transmit/AutoMacros.h"
#include "terminal/transmit/MacroShortcuts.h"
#include "terminal/transmit/PasteData.h"
#include "terminal/transmit/PeerPace.h"
#include "terminal/transmit/TxHistoryList.h"

#include <QTest>

// Calls the small functions of the send path directly, with no terminal window and no peer, and
// compares what they return. The data-driven tests take their rows from the _data slot of the same
// name, so a new case there is a new row. The history tests work on a list and an index owned by
// the test, and each call builds on what the one before left behind. The pace test passes in its
// own clock values, so nothing waits for real time.
class tst_TransmitTables : public QObject {
    Q_OBJECT
private slots:
    void historyKeepsNewest32();
    void historyBrowsing();
    void hexPaste_data();
    void hexPaste();
    void autoMacros_data();
    void autoMacros();
    void shortcuts_data();
    void shortcuts();
    void labels();
    void peerPace_data();
    void peerPace();
};

void tst_TransmitTables::historyKeepsNewest32()
{
    QStringList h;
    // Any value but -1 would do: it shows that a refused line leaves the browsing position alone,
    // while an accepted one sets it back to -1.
    int index = 3;
    QVERIFY(!TxHistoryList::add(h, index, QString(), 31));
    QCOMPARE(index, 3);  // an empty line changes nothing
    for (int i = 1; i <= 33; ++i)
        QVERIFY(TxHistoryList::add(h, index, QString("line %1").arg(i), 31));
    QCOMPARE(h.size(), 32);
    QCOMPARE(h.first(), QString("line 33"));
    QCOMPARE(h.last(), QString("line 2"));
    QCOMPARE(index, -1);

    // The same line again, also in other letter case, is kept once; one between makes two.
    QVERIFY(TxHistoryList::add(h, index, "LINE 33", 31));
    // The repeat counts as accepted, but the spelling already in the list stays.
    QCOMPARE(h.first(), QString("line 33"));
    QVERIFY(TxHistoryList::add(h, index, "x", 31));
    QVERIFY(TxHistoryList::add(h, index, "line 33", 31));
    // Only the newest entry is compared with the added line, so an equal line further down does
    // not stop it.
    QCOMPARE(h.mid(0, 3), QStringList({"line 33", "x", "line 33"}));

    // A longer list read from settings stays until the next line is added.
    QStringList read;
    for (int i = 0; i < 40; ++i)
        read << QString::number(i);
    // The 41 entries are cut to 32 in this one call; removing a single entry per add would leave
    // the list too long.
    QVERIFY(TxHistoryList::add(read, index, "new", 31));
    QCOMPARE(read.size(), 32);
}

void tst_TransmitTables::historyBrowsing()
{
    // Index 0 is the newest line, 2 the oldest here, and -1 stands for not browsing. Both calls
    // return whether the index moved, and at either end they leave it as it is.
    const QStringList h{"C", "B", "A"};
    int index = -1;
    QVERIFY(!TxHistoryList::down(index));
    QCOMPARE(index, -1);
    QVERIFY(TxHistoryList::up(h, index));
    QVERIFY(TxHistoryList::up(h, index));
    QVERIFY(TxHistoryList::up(h, index));
    QCOMPARE(index, 2);
    QVERIFY(!TxHistoryList::up(h, index));  // at the oldest
    QCOMPARE(index, 2);
    QVERIFY(TxHistoryList::down(index));
    QCOMPARE(index, 1);
    int none = -1;
    QVERIFY(!TxHistoryList::up(QStringList(), none));
}

void tst_TransmitTables::hexPaste_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("pairs with blanks") << "41 42 43" << true << QByteArray("ABC");
    QTest::newRow("pairs without blanks") << "4142" << true << QByteArray("AB");
    QTest::newRow("odd digit count is text") << "414" << false << QByteArray();
    QTest::newRow("non-hex letters are text") << "4G 42" << false << QByteArray();
    QTest::newRow("words of even length are text") << "hi" << false << QByteArray();
    QTest::newRow("line break is text") << "41\n42" << false << QByteArray();
}

void tst_TransmitTables::hexPaste()
{
    QFETCH(QString, text);
    QFETCH(bool, asHex);
    QFETCH(QByteArray, bytes);
    // An empty optional means that the text is not hex and is to be taken as text, which an empty
    // byte array could not tell apart from a result.
    const std::optional<QByteArray> got = hexPasteBytes(text);
    QCOMPARE(got.has_value(), asHex);
    if (asHex)
        QCOMPARE(*got, bytes);
}

void tst_TransmitTables::autoMacros_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("postfix");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<QByteArray>("macro");
    QTest::addColumn<QString>("label");
    // Names match in any letter case, and the label keeps the spelling that was asked for: "pre"
    // finds the record named PRE but shows as "pre".
    QTest::newRow("both") << "pre" << "POST" << true << QByteArray("[data]") << "pre|<TXData>|POST";
    QTest::newRow("prefix only") << "PRE" << "" << true << QByteArray("[data") << "PRE|<TXData>";
    QTest::newRow("postfix only") << "" << "POST" << true << QByteArray("data]") << "<TXData>|POST";
    // Names without a record give no run at all, not a run holding the bare data.
    QTest::newRow("neither found") << "nope" << "none" << false << QByteArray() << "";
    QTest::newRow("none set") << "" << "" << false << QByteArray() << "";
}

void tst_TransmitTables::autoMacros()
{
    QFETCH(QString, prefix);
    QFETCH(QString, postfix);
    QFETCH(bool, wrapped);
    // Each record is the macro text, a tab and the macro's name.
    const QStringList records{"[\tPRE", "]\tPOST"};
    const std::optional<AutoMacroRun> run = wrapWithAutoMacros("data", prefix, postfix, records);
    QCOMPARE(run.has_value(), wrapped);
    if (!wrapped)
        return;
    QFETCH(QByteArray, macro);
    QFETCH(QString, label);
    QCOMPARE(run->macro.readAll(), macro);
    QCOMPARE(run->label, label);
}

void tst_TransmitTables::shortcuts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("fkeys");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("keys");
    // F-keys go in groups of twelve: plain, Alt, Shift, Alt+Shift. Index 26 is 24 + 2, the third
    // key of the Shift group. Digits go in groups of ten from 0 to 9, so 19 is 10 + 9, the last of
    // the Ctrl+Alt group.
    QTest::newRow("F1") << 0 << true << false << "F1";
    QTest::newRow("F12") << 11 << true << false << "F12";
    QTest::newRow("Alt+F1") << 12 << true << false << "Alt+F1";
    QTest::newRow("Shift+F3") << 26 << true << false << "Shift+F3";
    QTest::newRow("Alt+Shift+F12") << 47 << true << false << "Alt+Shift+F12";
    QTest::newRow("none past 48 F-keys") << 48 << true << false << "";
    QTest::newRow("F-keys even when disabled") << 0 << true << true << "F1";
    QTest::newRow("Ctrl+0") << 0 << false << false << "Ctrl+0";
    QTest::newRow("Ctrl+Alt+9") << 19 << false << false << "Ctrl+Alt+9";
    QTest::newRow("Ctrl+Shift+0") << 20 << false << false << "Ctrl+Shift+0";
    QTest::newRow("Ctrl+Alt+Shift+9") << 39 << false << false << "Ctrl+Alt+Shift+9";
    QTest::newRow("none past 40 digits") << 40 << false << false << "";
    QTest::newRow("none when disabled") << 0 << false << true << "";
}

void tst_TransmitTables::shortcuts()
{
    QFETCH(int, index);
    QFETCH(bool, fkeys);
    QFETCH(bool, disabled);
    QFETCH(QString, keys);
    QCOMPARE(macroShortcutText(index, fkeys, disabled), keys);
}

void tst_TransmitTables::labels()
{
    const QString forty(40, 'x');
    QCOMPARE(shortenedMacroLabel(forty), forty);
    // The limit of 40 applies to the label as given. This one loses its middle character and comes
    // out with 43, as the dots are added to two halves of 20.
    const QString long41 = QString(20, 'a') + "M" + QString(20, 'z');
    QCOMPARE(shortenedMacroLabel(long41), QString(20, 'a') + "..." + QString(20, 'z'));
}

void tst_TransmitTables::peerPace_data()
{
    // Looks one second apart, the first at 0: the bytes the peer has taken so far. Whether a
    // rest of `rest` bytes outlasts the time `dueS` at the pace of the last three seconds, asked
    // at the last look.
    QTest::addColumn<QList<qint64>>("taken");
    QTest::addColumn<int>("dueS");
    QTest::addColumn<qint64>("rest");
    QTest::addColumn<bool>("outlasts");
    // Three looks cover two seconds, less than the span, so there is no pace to judge by yet.
    QTest::newRow("pace not known yet") << QList<qint64>{0, 0, 0} << 10 << qint64(100) << false;
    QTest::newRow("nothing taken over the span") << QList<qint64>{0, 0, 0, 0} << 10 << qint64(1) << true;
    QTest::newRow("nothing taken of late") << QList<qint64>{0, 500, 900, 900, 900, 900} << 10 << qint64(1) << true;
    // The pace is 300 bytes in 3 s, and 7 s remain until 10 s: 700 bytes just fit.
    QTest::newRow("the rest goes in time") << QList<qint64>{0, 100, 200, 300} << 10 << qint64(700) << false;
    QTest::newRow("one byte more does not") << QList<qint64>{0, 100, 200, 300} << 10 << qint64(701) << true;
    QTest::newRow("taken in bursts, the pace of the span")
        << QList<qint64>{0, 0, 0, 3000, 3000, 3000, 6000} << 10 << qint64(4000) << false;
    QTest::newRow("the time has come") << QList<qint64>{0, 100, 200, 300} << 3 << qint64(1) << true;
    QTest::newRow("the time has come, nothing left") << QList<qint64>{0, 100, 200, 300} << 3 << qint64(0) << true;
    QTest::newRow("nothing left before the time") << QList<qint64>{0, 0, 0, 0} << 10 << qint64(0) << false;
    // After the drop to 5 there is a single look to go by, so even a huge rest is not judged.
    QTest::newRow("a count that went back starts afresh") << QList<qint64>{0, 100, 200, 300, 5} << 10 << qint64(1000000) << false;
}

void tst_TransmitTables::peerPace()
{
    QFETCH(QList<qint64>, taken);
    QFETCH(int, dueS);
    QFETCH(qint64, rest);
    QFETCH(bool, outlasts);
    PeerPace pace(3'000'000);
    for (qsizetype i = 0; i < taken.size(); ++i)
        pace.look(qint64(i) * 1'000'000, taken[i]);
    // The looks start at 0, so four of them end at 3 s.
    const qint64 nowUs = qint64(taken.size() - 1) * 1'000'000;
    QCOMPARE(pace.outlasts(nowUs, qint64(dueS) * 1'000'000, rest), outlasts);
    // A reset forgets the pace: only the time counts then.
    pace.reset();
    QCOMPARE(pace.outlasts(nowUs, qint64(dueS) * 1'000'000, rest), nowUs >= qint64(dueS) * 1'000'000);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TransmitTables)
#include "tst_TransmitTables.moc"
