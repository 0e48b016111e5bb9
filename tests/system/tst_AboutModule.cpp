// The version module: the comparable number (base 1000, defined for any field values), the
// version texts, and the reading of the update server's six-field answer.
#include "TestRegistry.h"
#include "system/AboutModule.h"
#include "system/UpdateCheckSocket.h"

#include <QTest>

using V = AboutModule::Version;

// Checks AboutModule's version handling and the way UpdateCheckSocket judges an answer, calling
// static functions directly with literal input. Qt Test runs each slot that has a _data partner
// once per table row. An empty V stands for "no version" in the text and parse tables, and -1 for
// "nothing reported" in the answer table. Several expectations rest on the running version being
// 2.4.0.3.0.1425, so the literals in versionNumberOrders, the first text row and the answer rows
// must move together when it changes.
class tst_AboutModule : public QObject {
    Q_OBJECT
private slots:
    void versionNumberOrders();
    void versionString_data();
    void versionString();
    void parseVersionText_data();
    void parseVersionText();
    void evaluateAnswer_data();
    void evaluateAnswer();
    void requestAddress();
};

void tst_AboutModule::versionNumberOrders()
{
    const V current = AboutModule::CurrentVersion();
    QCOMPARE(current, (V{2, 4, 0, 3, 0, 1425}));
    // The first field weighs 1000^5 and the last weighs 1: 2e15 + 4e12 + 0 + 3e6 + 0 + 1425. An
    // earlier field outweighs the later ones as long as those stay below 1000.
    QCOMPARE(AboutModule::VersionNumber(current), 2'004'000'003'001'425ull);
    QVERIFY(AboutModule::VersionNumber({2, 4, 0, 2, 1, 1425}) < AboutModule::VersionNumber(current));  // 2.4.0b1
    QVERIFY(AboutModule::VersionNumber({2, 4, 1, 0, 0, 1}) > AboutModule::VersionNumber(current));     // 2.4.1 Dev0
    // A field of 1000 carries into the one before it: 1000 * 1e9 equals 1 * 1e12, so two different
    // field lists may give one number.
    QCOMPARE(AboutModule::VersionNumber({1, 0, 1000, 0, 0, 0}), AboutModule::VersionNumber({1, 1, 0, 0, 0, 0}));
    // Five or seven fields give 0 instead of a partial number, so a list of the wrong length sorts
    // below a normal version.
    QCOMPARE(AboutModule::VersionNumber({2, 4, 0, 3, 0}), 0ull);
    QCOMPARE(AboutModule::VersionNumber({2, 4, 0, 3, 0, 1, 7}), 0ull);
    // Fields far beyond 999 wrap instead of overflowing a signed number.
    const V huge{9'223'372'036'854'775'807LL, 999, 999, 999, 999, 999};
    // The expected value is built in quint64 as well, so it wraps modulo 2^64 in the same way; the
    // five fields of 999 add up to 999'999'999'999'999.
    QCOMPARE(AboutModule::VersionNumber(huge), quint64(9'223'372'036'854'775'807ull) * 1'000'000'000'000'000ull
                                                   + 999'999'999'999'999ull);
    QCOMPARE(AboutModule::ShortVersionString(), QStringLiteral("2.4.0.3.0.1425"));
}

void tst_AboutModule::versionString_data()
{
    QTest::addColumn<V>("version");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<QString>("text");
    // The fourth field picks the suffix: 0 gives Dev, 1 gives a, 2 gives b, and 3 gives none. The
    // fifth field is the number after it, as in b3 for {2, 3}.
    QTest::newRow("running, short") << AboutModule::CurrentVersion() << false << "2.4.0 (Build 1425)";
    QTest::newRow("beta") << V{2, 5, 0, 2, 3, 1500} << false << "2.5.0b3 (Build 1500)";
    QTest::newRow("alpha") << V{2, 5, 0, 1, 2, 1500} << false << "2.5.0a2 (Build 1500)";
    QTest::newRow("development") << V{2, 5, 0, 0, 0, 1500} << false << "2.5.0 Dev0 (Build 1500)";
    // A stage outside 0 to 3 reads like a release, and its fifth field, 4 here, is dropped from
    // the text.
    QTest::newRow("unknown stage") << V{2, 5, 0, 7, 4, 1500} << false << "2.5.0 (Build 1500)";
    QTest::newRow("negative field") << V{-1, 0, 0, 3, 0, 1} << false << "-1.0.0 (Build 1)";
    QTest::newRow("empty") << V{} << false << "Invalid Version";
    QTest::newRow("empty, long") << V{} << true << "Invalid Version";
}

void tst_AboutModule::versionString()
{
    QFETCH(V, version);
    QFETCH(bool, longForm);
    QFETCH(QString, text);
    QCOMPARE(AboutModule::VersionString(version, longForm), text);
    // The long form starts with the short text and adds to it. Only the start is compared, so what
    // follows "64-bit" is left open. An empty version is excluded because both forms give the same
    // "Invalid Version".
    if (!version.isEmpty())
        QVERIFY(AboutModule::VersionString(version, true).startsWith(text + QStringLiteral(", 64-bit")));
}

void tst_AboutModule::parseVersionText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<V>("version");  // empty: not a version
    QTest::newRow("with line end") << QByteArray("2.4.0.3.0.1425\n") << V{2, 4, 0, 3, 0, 1425};
    QTest::newRow("white space around") << QByteArray(" \t2.5.0.2.1.1500\r\n\r\n") << V{2, 5, 0, 2, 1, 1500};
    QTest::newRow("empty field counts 0") << QByteArray("2..0.3.0.1425") << V{2, 0, 0, 3, 0, 1425};
    // Six fields are enough to be accepted, even when none holds a number. The six zeros expected
    // here are a version, unlike V{}, which has no fields.
    QTest::newRow("words count 0") << QByteArray("a.b.c.d.e.f") << V{0, 0, 0, 0, 0, 0};
    // Digits at the start of a field count and the rest is ignored: "3x" gives 3 and "5 build"
    // gives 5.
    QTest::newRow("leading number") << QByteArray("3x.1.2.3.4.5 build") << V{3, 1, 2, 3, 4, 5};
    QTest::newRow("five fields") << QByteArray("2.4.0.3.0") << V{};
    QTest::newRow("seven fields") << QByteArray("2.4.0.3.0.1425.1") << V{};
    QTest::newRow("empty") << QByteArray("") << V{};
    // There is no dot in this page, so it makes one field instead of six and is refused.
    QTest::newRow("html page") << QByteArray("<html><body>Not here</body></html>") << V{};
}

void tst_AboutModule::parseVersionText()
{
    QFETCH(QByteArray, body);
    QFETCH(V, version);
    const std::optional<V> parsed = AboutModule::ParseVersionText(body);
    // The version column doubles as the verdict: an empty one means the parser must return
    // nothing, and there is then no value to compare.
    QCOMPARE(parsed.has_value(), !version.isEmpty());
    if (parsed)
        QCOMPARE(*parsed, version);
}

void tst_AboutModule::evaluateAnswer_data()
{
    using O = UpdateCheckSocket::Outcome;
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("newOnly");
    QTest::addColumn<int>("outcome");  // -1: nothing reported
    // 2.4.1 with build 1430 is above the running 2.4.0 with build 1425. The newOnly column tells a
    // silent check from one that also reports Same and Older.
    QTest::newRow("newer") << 200 << QByteArray("2.4.1.3.0.1430") << false << int(O::Newer);
    QTest::newRow("newer, at start") << 200 << QByteArray("2.4.1.3.0.1430") << true << int(O::Newer);
    QTest::newRow("same") << 200 << QByteArray("2.4.0.3.0.1425\n") << false << int(O::Same);
    QTest::newRow("same, at start") << 200 << QByteArray("2.4.0.3.0.1425\n") << true << -1;
    QTest::newRow("older") << 200 << QByteArray("2.3.9.3.0.1400") << false << int(O::Older);
    QTest::newRow("older, at start") << 200 << QByteArray("2.3.9.3.0.1400") << true << -1;
    // The words parse to six zeros, whose number is 0, so the answer is reported as older instead
    // of being refused.
    QTest::newRow("garbage counts as 0.0.0.0.0.0") << 200 << QByteArray("a.b.c.d.e.f") << false << int(O::Older);
    // The body alone would count as newer, so the status is what keeps it from being reported.
    QTest::newRow("not found") << 404 << QByteArray("2.9.0.3.0.1") << false << -1;
    QTest::newRow("moved") << 301 << QByteArray("2.9.0.3.0.1") << false << -1;
    QTest::newRow("five fields") << 200 << QByteArray("2.9.0.3.0") << false << -1;
    // Blanks around a version are allowed, so only the length, 5011 bytes, can refuse this newer
    // version.
    QTest::newRow("over the size limit") << 200 << QByteArray(5000, ' ') + "2.9.0.3.0.1" << false << -1;
}

void tst_AboutModule::evaluateAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, newOnly);
    QFETCH(int, outcome);
    const auto r = UpdateCheckSocket::Evaluate(status, body, newOnly);
    // The outcome column is an int so that -1 can sit beside the enum values; this works as long
    // as no Outcome is negative.
    QCOMPARE(r.has_value(), outcome >= 0);
    if (r)
        QCOMPARE(int(r->outcome), outcome);
}

void tst_AboutModule::requestAddress()
{
    const QUrl server(QStringLiteral("https://updates.example.invalid/quillmar/"));
    // The path is added below the server's own folder, quillmar/, and does not replace it. The
    // flag only inserts dev/ before the file name.
    QCOMPARE(UpdateCheckSocket::RequestUrl(server, false).toString(),
             QStringLiteral("https://updates.example.invalid/quillmar/version/Quillmar.ver"));
    QCOMPARE(UpdateCheckSocket::RequestUrl(server, true).toString(),
             QStringLiteral("https://updates.example.invalid/quillmar/version/dev/Quillmar.ver"));
    QCOMPARE(UpdateCheckSocket::BasicAuthorization(QString(), QString()), QByteArray("Basic Og=="));  // ":"
    // 300 + 1 + 300 bytes encode to 804 base64 characters, long enough to show up an encoder that
    // wraps its lines. A line break would end the header early.
    const QByteArray longOne = UpdateCheckSocket::BasicAuthorization(QString(300, u'u'), QString(300, u'p'));
    QVERIFY(longOne.startsWith("Basic ") && !longOne.contains('\n') && !longOne.contains('\r'));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_AboutModule)
#include "tst_AboutModule.moc"
