// The call-stack cleaner: the run-time entry form (worked examples, markers, odd and broken
// entries that must give a line or nothing without failing) and the frames a RuntimeException
// records where it is made.
#include "TestRegistry.h"
#include "platform/RuntimeException.h"
#include "ui/StackCleaner.h"

#include <QTest>
#include <stdexcept>

namespace {

// Kept out of line so that the throwing function has a stack frame of its own; inlined, it would
// merge with the lambda that calls it and the trace would be shorter.
[[gnu::noinline]] void stackCleanerThrowingHelper()
{
    throw RuntimeException("from the helper");
}

} // namespace

// Covers the cleaner from the inside out: one entry to one line, parameter codes to words, a list
// of entries to a list of lines, and last a real exception whose frames depend on how this program
// is built and linked.
class tst_StackCleaner : public QObject {
    Q_OBJECT
private slots:
    void cleanEntry_data();
    void cleanEntry();
    void parseParams_data();
    void parseParams();
    void stackKeepsOrderAndDropsEmpty();
    void recordedFramesNameTheThrower();
};

// An entry reads name%result%parameters, and further fields are ignored. An empty result makes a
// Sub, one with a word a Function. In App.ReadSettings%b%o<App>o<FolderItem>&s, b becomes "as
// boolean", o<App> is left out as the method's own class, and the rest becomes "FolderItem, byref
// string". In winTerm.winTerm.Send the class o<winTerm.winTerm> stays in the list. Of the marks in
// the name, $ puts "extends" before the first parameter, = "assigns" and * "paramarray" before the
// last, # makes an Event, and ! stays in the name.
void tst_StackCleaner::cleanEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    const QList<QPair<const char*, const char*>> rows = {
        {"winTerm.winTerm.Send%%o<winTerm.winTerm>sbbbb",
         "Sub winTerm.winTerm.Send( winTerm.winTerm, string, boolean, boolean, boolean, boolean )"},
        {"App.ReadSettings%b%o<App>o<FolderItem>&s", "Function App.ReadSettings( FolderItem, byref string ) as boolean"},
        {"Globals.=$TopMost%%o<Window>b", "Sub Globals.TopMost( extends Window, assigns boolean )"},
        {"StackCleaner.$CleanStack%A1s%o<RuntimeException>",
         "Function StackCleaner.CleanStack( extends RuntimeException ) as string()"},
        {"AboutModule.VersionString%s%A1i8b", "Function AboutModule.VersionString( int64(), boolean ) as string"},
        {"AboutModule.CurrentVersion%A1i8%", "Function AboutModule.CurrentVersion() as int64()"},
        {"App.Event_Open%%o<App>", "Sub App.Event_Open()"},
        {"CircularStringBuffer.=Size%%o<CircularStringBuffer>i8", "Sub CircularStringBuffer.Size( assigns int64 )"},
        {"App.ScalingFactor%f4%o<App>o<Window>", "Function App.ScalingFactor( Window ) as single"},
        {"DataConnection.!Ping%i8%si8", "Function DataConnection.!Ping( string, int64 ) as int64"},
        {"Module.Thing%%", "Sub Module.Thing()"},
        {"winTerm.#tPort_DataReceived%b%o<winTerm>", "Event winTerm.tPort_DataReceived() as boolean"},
        {"Module.*Join%s%A1s", "Function Module.Join( paramarray string() ) as string"},
        {"Extra.Fields%%b%ignored%x", "Sub Extra.Fields( boolean )"},
        // Start-up entries and texts that are not method entries give nothing.
        {"_Main", ""},
        {"% main", ""},
        {"_NewAppInstance", ""},
        {"just text", ""},
        {"one%field", ""},
        // Marks with nothing to mark, results without a word: a line, no failure.
        {"Odd.Marks$=*%%", "Sub Odd.Marks()"},
        {"Odd.Result%v%", "Sub Odd.Result()"},
        {"Odd.Array%%A2&", "Sub Odd.Array()"},
        {"Odd.Open%%o<Never", "Sub Odd.Open()"},
        {"Odd.Digits%%iAf", "Sub Odd.Digits( int0 )"},
    };
    // The entry serves as the row's name too, so a failure shows which entry it was.
    for (const auto& [entry, text] : rows)
        QTest::newRow(entry) << QString::fromUtf8(entry) << QString::fromUtf8(text);
}

void tst_StackCleaner::cleanEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QCOMPARE(StackCleaner::CleanMangledFunction(entry), text);
}

void tst_StackCleaner::parseParams_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("words");
    // The digit after A is the number of dimensions and gives one comma less: A2s is "string(,)".
    // The digit after i counts bytes, so i4 is int32.
    QTest::newRow("arrays") << "A2sA3i4" << QStringList{"string(,)", "int32(,,)"};
    // The & belongs to the array that follows it, so both marks end in one word.
    QTest::newRow("byref array") << "&A1s" << QStringList{"byref string()"};
    QTest::newRow("numbers and colour") << "i2u1f8c" << QStringList{"int16", "uint8", "double", "color"};
    // Zero dimensions must not lead to a negative count of commas; the result is the same "()" as
    // for A1.
    QTest::newRow("zero dimensions") << "A0b" << QStringList{"boolean()"};
    // The class name runs to the first ">", and the "<" inside it is dropped, so "a.b<c" gives
    // "a.bc".
    QTest::newRow("dotted class, < inside") << "o<a.b<c>" << QStringList{"a.bc"};
    // An f without a usable size gives no word, and reading goes on to the s.
    QTest::newRow("float without size") << "fxs" << QStringList{"string"};
    // Without a leading o, the brackets do not hold a class name: the letters of Rect are taken as
    // codes, and only its c means something.
    QTest::newRow("unknown codes read letter by letter") << "vpt<Rect>" << QStringList{"color"};
}

void tst_StackCleaner::parseParams()
{
    QFETCH(QString, codes);
    QFETCH(QStringList, words);
    QCOMPARE(StackCleaner::ParseParams(codes), words);
}

void tst_StackCleaner::stackKeepsOrderAndDropsEmpty()
{
    const QStringList entries{"_Main", "App.Event_Open%%o<App>", "nothing", "Module.Thing%%", "% main"};
    QCOMPARE(StackCleaner::CleanStack(entries), (QStringList{"Sub App.Event_Open()", "Sub Module.Thing()"}));
    // When no entry gives a line the result is an empty list, not a list of empty texts.
    QCOMPARE(StackCleaner::CleanStack(QStringList{"_Main", "x"}), QStringList{});
}

void tst_StackCleaner::recordedFramesNameTheThrower()
{
    // The direct connection runs the lambda in this thread before invokeMethod returns, so the
    // exception passes up through Qt's frames to the catch below.
    QObject context;
    try {
        // Through a library the frames have names (the test program exports none of its own).
        QMetaObject::invokeMethod(&context, [] { stackCleanerThrowingHelper(); }, Qt::DirectConnection);
        QFAIL("nothing thrown");
    } catch (const RuntimeException& e) {
        QCOMPARE(e.Message(), QStringLiteral("from the helper"));
        const QStringList lines = StackCleaner::CleanStack(e);
        const QString all = lines.join(u'\n');
        // The joined trace is the failure message, since frames differ between builds. The count
        // also comes before first(), which needs a line to read.
        QVERIFY2(lines.size() >= 3, qPrintable(all));
        // Innermost first: the thrower (in this program, by its offset), then Qt's call.
        QVERIFY2(lines.first().startsWith(QLatin1String("tests_ui+0x")), qPrintable(all));
        QVERIFY2(all.contains(QLatin1String("QMetaObject::invokeMethodImpl(QObject*")), qPrintable(all));
        // The frames of the exception's own construction are taken off, or they would stand in
        // front of the thrower.
        QVERIFY(!all.contains(QLatin1String("RuntimeException")));
        // contains() on the list compares whole lines, so this rules out the frames of program
        // start and not every line with "main" in it.
        QVERIFY(!lines.contains(QStringLiteral("main")) && !lines.contains(QStringLiteral("__libc_start_main")));
    }
    // Other exceptions carry no stack.
    QCOMPARE(StackCleaner::CleanStack(std::runtime_error("plain")), QStringList{});
}

QUILLMAR_TEST_GUILESS_MAIN(tst_StackCleaner)
#include "tst_stackcleaner.moc"
