// The command table the dispatchers work from: every command once under each of its
// names and codes, lookups by the channels' rules, results as text, Boolean arguments.
#include "TestRegistry.h"
#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"

#include <QSet>
#include <QTest>

// Walks the command table entry by entry, then feeds the lookups, the result formatter and the
// Boolean parser rows of data; no terminal window is opened. A slot with a _data partner runs once
// per row of that partner and fetches the columns by name, so the names and types must agree in
// both. The table's size is written out as a number, so a command added to the table fails here
// until the 68s are raised with it.
class tst_ScriptCommands : public QObject {
    Q_OBJECT
private slots:
    void everyCommandOnceUnderEachName();
    void lookups_data();
    void lookups();
    void resultText_data();
    void resultText();
    void valBool_data();
    void valBool();
};

void tst_ScriptCommands::everyCommandOnceUnderEachName()
{
    const auto commands = ScriptCommands::all();
    QCOMPARE(commands.size(), std::size_t(68));
    QSet<QString> names, httpNames, opNames, eventIds;
    QSet<int> codes;
    for (const ScriptCommand& c : commands) {
        // Names are folded to lower case before they are collected, because the lookups ignore
        // letter case: two names differing in case alone would be one key.
        names << QString::fromLatin1(c.name).toLower();
        httpNames << QString::fromLatin1(c.httpName).toLower();
        opNames << QString::fromLatin1(c.opName);
        eventIds << QString::fromLatin1(c.eventId).toLower();
        codes << c.opCode;
        QVERIFY2(QByteArray(c.opName).startsWith("OP_"), c.name);
        QCOMPARE(qstrlen(c.eventId), 4u);
        QVERIFY(c.handler);
        // The codes 0 and 1 belong to the packet socket itself; replies start at 251.
        QVERIFY2(c.opCode >= 20 && c.opCode <= 132, c.name);
    }
    // A repeated entry collapses in its set, so one clash between two commands shows up as 67.
    for (const auto& set : {names, httpNames, opNames, eventIds})
        QCOMPARE(set.size(), 68);
    QCOMPARE(codes.size(), 68);
}

void tst_ScriptCommands::lookups_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("command");  // "" for none
    QTest::newRow("name in other case") << "name" << "wRITEline" << "WriteLine";
    // The key is not trimmed, so the blank alone makes the lookup miss.
    QTest::newRow("name with a blank") << "name" << " Write" << "";
    QTest::newRow("HTTP name of the last error") << "http" << "lasterrorcode" << "LastSerialError";
    QTest::newRow("command name is not an HTTP name") << "http" << "LastSerialError" << "";
    QTest::newRow("HTTP name of the rest is the name") << "http" << "getparameter" << "GetParameter";
    QTest::newRow("op code 50") << "op" << "50" << "Write";
    QTest::newRow("op code 0 is the socket's") << "op" << "0" << "";
    QTest::newRow("reply code") << "op" << "255" << "";
    QTest::newRow("event ID in upper case") << "event" << "FLST" << "FileTransferStatus";
    QTest::newRow("unknown event ID") << "event" << "zzzz" << "";
}

void tst_ScriptCommands::lookups()
{
    QFETCH(QString, how);
    QFETCH(QString, key);
    QFETCH(QString, command);
    // The last branch takes whatever is left, so a misspelt tag in a row would be tried as an
    // event ID.
    const ScriptCommand* c = how == u"name"   ? ScriptCommands::byName(key)
                             : how == u"http" ? ScriptCommands::byHttpName(key)
                             : how == u"op"   ? ScriptCommands::byOpCode(quint8(key.toInt()))
                                              : ScriptCommands::byEventId(key);
    // A miss gives a null QString, which compares equal to the "" of the rows that expect no
    // command.
    QCOMPARE(c ? QString::fromLatin1(c->name) : QString(), command);
}

void tst_ScriptCommands::resultText_data()
{
    QTest::addColumn<ScriptValue>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("none") << ScriptValue{} << QByteArray();
    QTest::newRow("negative") << ScriptValue(qint64(-1)) << QByteArray("-1");
    // 2 to the power of 40 does not fit 32 bits, so a narrowing on the way to text would show.
    QTest::newRow("large") << ScriptValue(qint64(1) << 40) << QByteArray("1099511627776");
    QTest::newRow("true") << ScriptValue(true) << QByteArray("True");
    QTest::newRow("false") << ScriptValue(false) << QByteArray("False");
    // The length 3 is passed because the literal holds a NUL; without it the array would end after
    // "a".
    QTest::newRow("bytes unchanged") << ScriptValue(QByteArray("a\0\xff", 3)) << QByteArray("a\0\xff", 3);
}

void tst_ScriptCommands::resultText()
{
    QFETCH(ScriptValue, value);
    QFETCH(QByteArray, text);
    QCOMPARE(ScriptCommands::resultText(value), text);
}

void tst_ScriptCommands::valBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("tRUE") << "tRUE" << true;
    // Anything but the word itself is plain false, not an error: "1" and "yes" count as little as
    // an empty text.
    QTest::newRow("1") << "1" << false;
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("True with a blank") << "True " << false;
}

void tst_ScriptCommands::valBool()
{
    QFETCH(QString, text);
    QFETCH(bool, value);
    QCOMPARE(ScriptEngine::ValBool(text), value);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ScriptCommands)
#include "tst_ScriptCommands.moc"
