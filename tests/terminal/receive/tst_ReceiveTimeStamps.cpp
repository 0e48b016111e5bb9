// Receive time stamps: each row feeds chunks in one mode and compares the stamped output
// ("S" is the stamp, "|" the separator) and the state left behind.
#include "TestRegistry.h"
#include "terminal/receive/ReceiveTimeStamps.h"

#include <QTest>

// Drives ReceiveTimeStamps::stamp directly, with a fixed "S" as stamp so that the expected bytes
// are exact. The table sets the starting state, and one TimeStampState then passes through the
// chunks of a row, which is how an open line or held text reaches the next call. Two further tests
// cover an empty chunk, an empty terminator and the limit on held text.
class tst_ReceiveTimeStamps : public QObject {
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void emptyOrHeldTextIsLeftAlone();
    void heldTextIsBounded();
};

void tst_ReceiveTimeStamps::modes_data()
{
    QTest::addColumn<QString>("mode");  // "line", "eol", "term", "term-retain", "crlf"
    QTest::addColumn<bool>("addStamp");
    QTest::addColumn<bool>("bufferEmpty");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<bool>("addStampAfter");
    QTest::addColumn<QByteArray>("held");

    // Without a wait option the end of a chunk also ends its line: CR LF is added and a stamp is
    // due next, even though addStamp started false.
    QTest::newRow("line: chunk ends its line") << "line" << false << false << QByteArrayList{"AB"}
                                               << QByteArray("S|AB\r\n") << true << QByteArray();
    QTest::newRow("line: lone CR ends a line") << "line" << false << false << QByteArrayList{"A\rB"}
                                               << QByteArray("S|A\r\nS|B\r\n") << true << QByteArray();
    QTest::newRow("eol: line goes on") << "eol" << true << false << QByteArrayList{"AB"} << QByteArray("S|AB")
                                       << false << QByteArray();
    // The chunk begins inside a line stamped earlier, so "C" gets no stamp; only "D", after the
    // line end, does.
    QTest::newRow("eol: continued line") << "eol" << false << false << QByteArrayList{"C\r\nD"}
                                         << QByteArray("C\r\nS|D") << false << QByteArray();
    QTest::newRow("eol: ends with line end") << "eol" << false << false << QByteArrayList{"EF\r\n"}
                                             << QByteArray("EF\r\n") << true << QByteArray();
    // The first chunk uses up the pending stamp, "cd" passes unchanged, and the lone LF comes out
    // as CR LF.
    QTest::newRow("eol: one stamp over three chunks") << "eol" << true << false << QByteArrayList{"ab", "cd", "e\n"}
                                                      << QByteArray("S|abcde\r\n") << true << QByteArray();
    // An empty buffer calls for a stamp even with addStamp false.
    QTest::newRow("eol: empty buffer starts a line") << "eol" << false << true << QByteArrayList{"x"}
                                                     << QByteArray("S|x") << false << QByteArray();
    QTest::newRow("term: holds the rest") << "term" << false << false << QByteArrayList{"p1;p2"}
                                          << QByteArray("S|p1\r\n") << false << QByteArray("p2");
    // The held "p2" is put in front of "p3;", so the joined text gets a single stamp.
    QTest::newRow("term: releases with the next") << "term" << false << false << QByteArrayList{"p1;p2", "p3;"}
                                                  << QByteArray("S|p1\r\nS|p2p3\r\n") << false << QByteArray();
    QTest::newRow("term: retained") << "term-retain" << false << false << QByteArrayList{"p1;"}
                                    << QByteArray("S|p1;\r\n") << false << QByteArray();
    QTest::newRow("term: CR LF default") << "crlf" << false << false << QByteArrayList{"a\r\nb", "\r\n"}
                                         << QByteArray("S|a\r\nS|b\r\n") << false << QByteArray();
}

static TimeStampOptions stampTestOptions(const QString& mode)
{
    TimeStampOptions o;
    o.separator = "|";
    o.waitForEOL = mode == "eol";
    // The prefix also matches "term-retain"; "line" matches none of these tests and leaves both
    // waits off.
    o.waitForTermination = mode.startsWith("term") || mode == "crlf";
    o.termination = mode == "crlf" ? QByteArray("\r\n") : QByteArray(";");
    o.retainTermination = mode == "term-retain";
    return o;
}

void tst_ReceiveTimeStamps::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, addStamp);
    QFETCH(bool, bufferEmpty);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArray, out);
    QFETCH(bool, addStampAfter);
    QFETCH(QByteArray, held);
    TimeStampState state{addStamp, {}};
    QByteArray all;
    // A copy, because stamp rewrites its argument in place.
    for (QByteArray chunk : chunks) {
        ReceiveTimeStamps::stamp(chunk, stampTestOptions(mode), state, bufferEmpty, "S");
        all += chunk;
    }
    QCOMPARE(all, out);
    QCOMPARE(state.addStamp, addStampAfter);
    QCOMPARE(state.remainder, held);
}

void tst_ReceiveTimeStamps::emptyOrHeldTextIsLeftAlone()
{
    TimeStampState state{false, "held"};
    QByteArray empty;
    // No new bytes means no terminator, so the held text must neither be released nor lost.
    ReceiveTimeStamps::stamp(empty, stampTestOptions("term"), state, false, "S");
    QVERIFY(empty.isEmpty());
    QCOMPARE(state.remainder, QByteArray("held"));
    // An empty terminator is no termination mode: lines are cut at line ends.
    TimeStampOptions o = stampTestOptions("term");
    // waitForTermination stays set here, so the empty string alone brings back line mode, where
    // "b" is closed without a line end of its own.
    o.termination.clear();
    QByteArray data("a\nb");
    TimeStampState fresh;
    ReceiveTimeStamps::stamp(data, o, fresh, false, "S");
    QCOMPARE(data, QByteArray("S|a\r\nS|b\r\n"));
}

void tst_ReceiveTimeStamps::heldTextIsBounded()
{
    TimeStampOptions o = stampTestOptions("term");
    // Ten bytes without ";" exceed the limit of 8: all ten come out as one stamped line, not cut
    // at 8, and nothing stays held.
    o.maxHeld = 8;
    TimeStampState state;
    QByteArray data("0123456789");
    ReceiveTimeStamps::stamp(data, o, state, false, "S");
    QCOMPARE(data, QByteArray("S|0123456789\r\n"));
    QVERIFY(state.remainder.isEmpty());
    QVERIFY(state.addStamp);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ReceiveTimeStamps)
#include "tst_ReceiveTimeStamps.moc"
