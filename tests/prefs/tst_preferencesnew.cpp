// The preferences file store: exact file bytes, round trips, a forgiving reader, file
// modes, failures that keep the old file, the old-location copy and window geometry.
#include "TestFiles.h"
#include "TestMain.h"
#include "WriteFailure.h"
#include "prefs/PreferencesNew.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <time.h>

namespace {

using namespace TestFiles;

// Spelled out here and not taken from the store, so that a change to the header the store writes
// makes goldenBytes() fail.
const QByteArray kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// The reader's rules as a straight scan that searches the whole rest of the text for each
// tag: slow on odd files, but plainly right; the store must agree with it on any text.
QStringList straightScan(const QString& text, bool* result)
{
    const QString ko = "<key>", kc = "</key>", so = "<string>", sc = "</string>";
    const auto fromXml = [](QString t) {
        // &amp; must come last. "&amp;gt;" stands for the text "&gt;"; with &amp; replaced first,
        // it would become "&gt;" and then wrongly ">".
        return t.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    };
    QStringList pairs;
    // The result is true as soon as a <key> has a </key> somewhere after it, even if no pair comes
    // out: "<key>a</key>" alone gives true and an empty list.
    const qsizetype first = text.indexOf(ko);
    *result = first >= 0 && text.indexOf(kc, first + ko.size()) >= 0;
    if (!*result)
        return pairs;
    qsizetype p = 0;
    for (;;) {
        const qsizetype k = text.indexOf(ko, p);
        if (k < 0)
            break;
        const qsizetype keyEnd = text.indexOf(kc, k + ko.size());
        if (keyEnd < 0)
            break;
        // Another <key> before the closing tag means that this key was never closed, so the scan
        // starts again at the inner one. In "<key>broken<string>2</string><key>c</key>" it goes on
        // with c.
        const qsizetype nextKey = text.indexOf(ko, k + ko.size());
        if (nextKey >= 0 && nextKey < keyEnd) {
            p = nextKey;
            continue;
        }
        const qsizetype s = text.indexOf(so, keyEnd + kc.size());
        if (s < 0)
            break;
        // The next key comes before any <string>, so this key has no text value and is skipped. An
        // <integer> element is passed over in this way.
        const qsizetype following = text.indexOf(ko, keyEnd + kc.size());
        if (following >= 0 && following < s) {
            p = following;
            continue;
        }
        // Only the closing tag ends a value, so a <key> inside it is part of the text. If the
        // closing tag is missing, the scan stops and the pairs found so far stay.
        const qsizetype valueEnd = text.indexOf(sc, s + so.size());
        if (valueEnd < 0)
            break;
        // The text is unescaped after it has been cut out; done earlier, an escaped "&lt;key&gt;"
        // would turn into a tag.
        const QString key = fromXml(text.mid(k + ko.size(), keyEnd - k - ko.size()));
        const QString value = fromXml(text.mid(s + so.size(), valueEnd - s - so.size()));
        qsizetype at = 0;  // a repeated key keeps its first place
        while (at < pairs.size() && pairs.at(at) != key)
            at += 2;
        // The list alternates keys and values, so the value sits one place after its key. A later
        // value for the same key replaces the earlier one.
        if (at < pairs.size())
            pairs[at + 1] = value;
        else
            pairs << key << value;
        // Going on behind the value keeps tags inside it from being read as new keys.
        p = valueEnd + sc.size();
    }
    return pairs;
}

// CPU time of this thread and not the time of day, so waiting while other programs run does not
// count.
qint64 threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // The seconds are widened before the multiplication, so the product is worked out in 64 bits.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

// Tests PreferencesNew directly on files below a temporary base folder. Writing is held against
// exact bytes, and reading against fixed cases and against straightScan on random texts. Where a
// test needs a later program start, it makes a second object on the same base path, which knows
// just what is on disk. Failures are provoked by limits on file size or open files and by things
// placed where a file or folder should go, then checked through the messages the prompter
// collected.
class tst_PreferencesNew : public QObject {
    Q_OBJECT
private slots:
    void init();
    void goldenBytes();
    void roundTrip_data();
    void roundTrip();
    void getStoresDefaultAndReadKeepsOtherEntries();
    void readerCases_data();
    void readerCases();
    void readerMatchesTheStraightScan();
    void readCostGrowsLinearly_data();
    void readCostGrowsLinearly();
    void foldersAndFilesArePrivate();
    void failedWriteKeepsOldFile();
    void readOnlyFolderKeepsOldFile();
    void unreadableFile();
    void emptyStoreWritesNothing();
    void folderCannotBeMade();
    void oldLocationIsCopiedOnce();
    void pagePrefsAndDeletes();
    void windowRecordRoundTrip();
    void windowPlacement_data();
    void windowPlacement();
    void windowSizeLimits();
    void windowRecordBytes();

private:
    // Owns the base folder; the folder is deleted from disk when the object goes.
    std::unique_ptr<QTemporaryDir> m_base;
};

void tst_PreferencesNew::init()
{
    TestSeams::reset();
    // Replacing the pointer deletes the previous test's folder with its files, so every test
    // begins without any stored preferences.
    m_base = std::make_unique<QTemporaryDir>();
}

void tst_PreferencesNew::goldenBytes()
{
    PreferencesNew p("Quillmar", m_base->path());
    p.Put("Pref_PrintMode", qint64(0));
    QVERIFY(p.WriteFile());
    // Numbers are stored as <string> like all other values. An entry ends in a line break and a
    // tab and the next one begins with the same, which leaves a line holding a single tab between
    // two entries.
    QCOMPARE(readBytes(p.PrefsFile()),
             kHeader + "<dict>\n\t<key>Pref_PrintMode</key>\n\t\n\t<string>0</string>\n\t</dict>\n</plist>\n\n");

    p.Put("Pref_AutoSave", false);
    // In writing, & has to be escaped before < and >; the other way round, "<" would end up as
    // "&amp;lt;".
    p.Put("Pref_ProxyIP", QString("a&b<c>"));
    QVERIFY(p.WriteFile());
    QCOMPARE(readBytes(p.PrefsFile()),
             kHeader
                 + "<dict>\n\t<key>Pref_PrintMode</key>\n\t\n\t<string>0</string>\n\t"
                   "\n\t<key>Pref_AutoSave</key>\n\t\n\t<string>False</string>\n\t"
                   "\n\t<key>Pref_ProxyIP</key>\n\t\n\t<string>a&amp;b&lt;c&gt;</string>\n\t</dict>\n</plist>\n\n");
}

void tst_PreferencesNew::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // The file holds nothing but text, so the value read back is compared as text: true comes back
    // as "True".
    QTest::addColumn<QString>("readBack");
    QTest::newRow("markup") << "k&<>" << QVariant("v & <x> &&") << "v & <x> &&";
    // Text that looks escaped must come through unchanged: "&lt;" goes out as "&amp;lt;" and is
    // unescaped once on reading.
    QTest::newRow("escaped text itself") << "lt" << QVariant("&lt; &amp;gt;") << "&lt; &amp;gt;";
    QTest::newRow("non-ASCII") << "Grüße" << QVariant("Ωµ 日本 €") << "Ωµ 日本 €";
    // Both kinds of line end must come back as they were, without conversion.
    QTest::newRow("line ends and tabs") << "multi" << QVariant("a\nb\r\nc\td") << "a\nb\r\nc\td";
    QTest::newRow("quotes") << "q" << QVariant("\"it's\"") << "\"it's\"";
    QTest::newRow("true") << "b" << QVariant(true) << "True";
    QTest::newRow("negative") << "i" << QVariant(qint64(-42)) << "-42";
    QTest::newRow("empty") << "e" << QVariant(QString()) << "";
}

void tst_PreferencesNew::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, readBack);
    {
        PreferencesNew p("Quillmar", m_base->path());
        // The entries before and after show that the tested one neither swallows its neighbours
        // nor changes the order.
        p.Put("first", QString("1"));
        p.Put(key, value);
        p.Put("last", QString("2"));
        QVERIFY(p.WriteFile());
    }
    PreferencesNew p("Quillmar", m_base->path());
    QVERIFY(p.ReadFile());
    QCOMPARE(p.Keys(), QStringList({"first", key, "last"}));
    QCOMPARE(p.Peek(key).toString(), readBack);
    QCOMPARE(p.Peek("last").toString(), QString("2"));
}

void tst_PreferencesNew::getStoresDefaultAndReadKeepsOtherEntries()
{
    PreferencesNew p("Quillmar", m_base->path());
    // Get not only returns the default for a missing key but also stores it, so it goes into the
    // file with the next write.
    QCOMPARE(p.Get("Pref_AutoSave", false), QVariant(false));
    QVERIFY(p.Contains("Pref_AutoSave"));
    p.Put("stored", qint64(7));
    QVERIFY(p.WriteFile());
    QVERIFY(readBytes(p.PrefsFile()).contains("<string>False</string>"));

    PreferencesNew q("Quillmar", m_base->path());
    // Reading merges into the map: a key that is in the file gets the file's value, and a key
    // known only in memory stays.
    q.Put("stored", QString("memory"));
    q.Put("onlyInMemory", true);
    QVERIFY(q.ReadFile());
    QCOMPARE(q.Get("stored", qint64(99)), QVariant(QString("7")));  // the file's text, not the default
    QCOMPARE(q.Peek("onlyInMemory"), QVariant(true));
}

void tst_PreferencesNew::readerCases_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("pairs");  // key, value, key, value ...
    const QByteArray head = kHeader + "<dict>";
    // The expected result is false where the text has no complete <key>...</key>, and true
    // otherwise, even if the text breaks off later.
    QTest::newRow("empty file") << QByteArray() << false << QStringList();
    QTest::newRow("empty dict") << head + "</dict></plist>" << false << QStringList();
    QTest::newRow("key without close") << head + "<key>a<string>1</string>" << false << QStringList();
    QTest::newRow("integer element is not taken")
        << head + "<key>n</key><integer>5</integer><key>s</key><string>x</string>" << true << QStringList({"s", "x"});
    QTest::newRow("broken key skipped")
        << head + "<key>a</key><string>1</string><key>broken<string>2</string><key>c</key><string>3</string>" << true
        << QStringList({"a", "1", "c", "3"});
    // The entry that was cut off is dropped whole, not kept with the part "tru".
    QTest::newRow("truncated in a value")
        << head + "<key>a</key><string>1</string><key>b</key><string>tru" << true << QStringList({"a", "1"});
    QTest::newRow("truncated after a key") << head + "<key>a</key><string>1</string><key>b</key>" << true
                                           << QStringList({"a", "1"});
    // Junk around the tags is skipped, but the spaces inside the value are kept.
    QTest::newRow("garbage between") << head + "\x01\xff<key>a</key>junk<string> sp </string>zz" << true
                                     << QStringList({"a", " sp "});
    // The length is given because the data contains zero bytes; without it the text would end at
    // the first of them.
    QTest::newRow("not a plist") << QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16) << false << QStringList();
}

void tst_PreferencesNew::readerCases()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QStringList, pairs);
    PreferencesNew p("Quillmar", m_base->path());
    writeBytes(p.PrefsFile(), content);
    QCOMPARE(p.ReadFile(), result);
    QStringList got;
    for (const QString& k : p.Keys())
        got << k << p.Peek(k).toString();
    QCOMPARE(got, pairs);
    QCOMPARE(readBytes(p.PrefsFile()), content);  // reading never rewrites
    // A file without usable pairs is no error for the user: the result says so, but no message
    // appears.
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_PreferencesNew::readerMatchesTheStraightScan()
{
    // Texts made of the tags in any order, with a little text between them.
    const QStringList pieces{"<key>", "</key>", "<string>", "</string>", "a", "b", "&lt;", "<", ">", "\n"};
    // A fixed seed gives the same texts in every run, so a mismatch can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The upper bound is excluded, so a text has 1 to 39 pieces.
        const int n = random.bounded(1, 40);
        for (int i = 0; i < n; ++i)
            text += pieces.at(random.bounded(int(pieces.size())));
        bool expected = false;
        const QStringList pairs = straightScan(text, &expected);
        // A fresh store for each text, since reading keeps earlier entries and they would mix with
        // the new pairs.
        PreferencesNew p("Quillmar", m_base->path());
        QCOMPARE(p.ReadText(text), expected);
        QStringList got;
        for (const QString& k : p.Keys())
            got << k << p.Peek(k).toString();
        QVERIFY2(got == pairs, qPrintable(text));
    }
}

void tst_PreferencesNew::readCostGrowsLinearly_data()
{
    // Shapes where each key would look to the end of the file for a tag it lacks.
    QTest::addColumn<QString>("unit");
    // The tail holds the tag that the units lack, once and at the very end. A reader that searches
    // ahead anew for each key runs through the whole rest of the text each time.
    QTest::addColumn<QString>("tail");
    QTest::newRow("keys without close") << "<key>k" << "</key>";
    QTest::newRow("keys without value") << "<key>k</key>" << "<string>v</string>";
    QTest::newRow("values without close") << "<key>k</key><string>" << "</string>";
    QTest::newRow("keys before strings") << "<key>k</key><key>" << "</key><string>v</string>";
}

void tst_PreferencesNew::readCostGrowsLinearly()
{
    QFETCH(QString, unit);
    QFETCH(QString, tail);
    // The cost of reading a text four times as long, against the short one: about 4 when
    // the read is one pass, 16 when each key searches the rest of the file.
    const auto cost = [&](qsizetype bytes) {
        // The division rounds down: for "<key>k", 6 characters long, 262144 / 6 gives 43690
        // repeats. Header and tail come on top.
        const QString text = QString::fromLatin1(kHeader) + unit.repeated(bytes / unit.size()) + tail;
        qint64 best = std::numeric_limits<qint64>::max();
        // The fastest of three runs counts, as the one least disturbed by anything else.
        for (int i = 0; i < 3; ++i) {
            PreferencesNew p("Quillmar", m_base->path());
            // The clock starts after the store is made, so creating its folder is not part of the
            // cost.
            const qint64 start = threadCpuNanoseconds();
            p.ReadText(text);
            best = std::min(best, threadCpuNanoseconds() - start);
        }
        // At least 1, because the small cost is the divisor below.
        return std::max<qint64>(best, 1);
    };
    const qint64 small = cost(256 * 1024);
    const qint64 large = cost(1024 * 1024);
    const double ratio = double(large) / double(small);
    // 10 lies between the 4 of a single pass and the 16 of repeated searches, which leaves room
    // for uneven timing on both sides.
    QVERIFY2(ratio < 10, qPrintable(QString("256 KB: %1 us, 1 MB: %2 us").arg(small / 1000).arg(large / 1000)));
}

void tst_PreferencesNew::foldersAndFilesArePrivate()
{
    PreferencesNew p("Quillmar", m_base->path());
    // The folder is there as soon as the object is made, before anything is written.
    QCOMPARE(modeOf(p.Dir()), 0700);
    p.Put("k", QString("v"));
    QVERIFY(p.WriteFile());
    p.WritePagePrefsFile("page");
    QCOMPARE(modeOf(p.PrefsFile()), 0600);
    QCOMPARE(modeOf(p.PagePrefsFile()), 0600);
    QVERIFY(p.WriteFile());  // rewriting keeps them private
    QCOMPARE(modeOf(p.PrefsFile()), 0600);
}

void tst_PreferencesNew::failedWriteKeepsOldFile()
{
    PreferencesNew p("Quillmar", m_base->path());
    p.Put("k", QString("old"));
    QVERIFY(p.WriteFile());
    const QByteArray before = readBytes(p.PrefsFile());
    // 4000 characters against a limit of 64 bytes: the write fails after it has begun, which must
    // not reach the old file.
    p.Put("k", QString(4000, QChar('x')));
    {
        FileSizeLimit limit(64);
        QVERIFY(!p.WriteFile());
    }
    QCOMPARE(readBytes(p.PrefsFile()), before);
    QCOMPARE(QDir(p.Dir()).entryList(QDir::Files), QStringList({"Quillmar_Prefs.plist"}));  // no stray temp file
    const auto& shown = TestSeams::prompter()->messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QString("Warning"));
    QCOMPARE(shown[0].text, QString("Error creating preferences file."));
    // Only the beginning is compared; what follows describes the failure itself.
    QVERIFY(shown[0].explanation.startsWith("Error: "));
    QVERIFY(p.WriteFile());  // the map is unchanged and goes out on the next try
    QVERIFY(readBytes(p.PrefsFile()).contains(QByteArray(4000, 'x')));
}

void tst_PreferencesNew::readOnlyFolderKeepsOldFile()
{
    PreferencesNew p("Quillmar", m_base->path());
    p.Put("k", QString("old"));
    QVERIFY(p.WriteFile());
    const QByteArray before = readBytes(p.PrefsFile());
    // No new file can be made: the folder is read-only, and, since root ignores that, no
    // file descriptor is left either.
    QFile::setPermissions(p.Dir(), QFile::ReadOwner | QFile::ExeOwner);
    p.Put("k", QString("new"));
    // Starts as true, so that only a failing WriteFile can turn it to false.
    bool written = true;
    {
        OpenFileLimit noMoreFiles;
        // Makes sure the limit really holds; otherwise, for root, the write could succeed and the
        // test would prove nothing.
        QVERIFY(noMoreFiles.isActive());
        written = p.WriteFile();
    }
    // The rights come back before the checks, because a failing QVERIFY returns at once and the
    // temporary folder could then not be cleared away.
    QFile::setPermissions(p.Dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(readBytes(p.PrefsFile()), before);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
}

void tst_PreferencesNew::unreadableFile()
{
    PreferencesNew p("Quillmar", m_base->path());
    p.Put("inMemory", QString("kept"));
    // A folder where the file should be: unreadable as a file, for root too.
    QVERIFY(QDir().mkdir(p.PrefsFile()));
    QVERIFY(!p.ReadFile());
    // A failed read leaves the entries in memory as they were.
    QCOMPARE(p.Keys(), QStringList({"inMemory"}));
    auto shown = TestSeams::prompter()->messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QString("Error reading preferences."));
    QVERIFY(shown[0].explanation.endsWith("\nA new preferences file will be created."));
    // The folder has to go, or WriteFile below could not put a file in its place.
    QDir().rmdir(p.PrefsFile());

    // A file that cannot be opened: no read rights, and, since root ignores those, no file
    // descriptor left.
    p.Put("k", QString("v"));
    QVERIFY(p.WriteFile());
    // An empty set of flags takes away all rights, the owner's too.
    QFile::setPermissions(p.PrefsFile(), {});
    bool read = true;
    {
        OpenFileLimit noMoreFiles;
        QVERIFY(noMoreFiles.isActive());
        read = p.ReadFile();
    }
    QVERIFY(!read);
    // One message for each of the two failed reads; the successful write in between adds none.
    QCOMPARE(TestSeams::prompter()->messages().size(), 2);
}

void tst_PreferencesNew::emptyStoreWritesNothing()
{
    PreferencesNew p("Quillmar", m_base->path());
    writeBytes(p.PrefsFile(), "previous");
    // With no entries the write is refused before the file is touched, so an existing file is not
    // replaced by an empty one.
    QVERIFY(!p.WriteFile());
    QCOMPARE(readBytes(p.PrefsFile()), QByteArray("previous"));
    const auto& shown = TestSeams::prompter()->messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QString("Can't write preferences because none have been set"));
    QCOMPARE(shown[0].title, QString());
}

void tst_PreferencesNew::folderCannotBeMade()
{
    // A plain file serves as the base folder, so no folder can be made inside it, whatever the
    // user's rights.
    const QString blocker = m_base->filePath("notAFolder");
    writeBytes(blocker, "x");
    PreferencesNew p("Quillmar", blocker);
    // The object can still be used after this failure; its paths are simply empty.
    QVERIFY(p.Dir().isEmpty());
    QVERIFY(p.PrefsFile().isEmpty());
    p.Put("k", true);
    QVERIFY(!p.WriteFile());
    QVERIFY(!p.ReadFile());
    const auto& shown = TestSeams::prompter()->messages();
    // One message each from the constructor, the write and the read.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].title, QString("Quillmar - Warning"));
    QCOMPARE(shown[0].text, "Error accessing Quillmar in " + blocker);
    QCOMPARE(shown[0].explanation, QString("Please make sure this directory exists and is accessible."));
    QCOMPARE(shown[0].icon, Prompter::Icon::Question);
    QCOMPARE(shown[1].explanation, QString("Error: FolderItem is NIL"));
    QCOMPARE(shown[2].text, QString("Error reading preferences."));
    QCOMPARE(p.Get("k", false), QVariant(true));  // works on in memory
}

void tst_PreferencesNew::oldLocationIsCopiedOnce()
{
    // The old file lies directly in the base folder, which is where SetupAppData looks for it.
    const QString oldFile = m_base->filePath("Quillmar_Prefs.plist");
    writeBytes(oldFile, kHeader + "<dict><key>UserEmail</key><string>me@example.org</string></dict>");
    {
        PreferencesNew p("Quillmar", m_base->path());
        p.SetupAppData();
        QCOMPARE(readBytes(p.PrefsFile()), readBytes(oldFile));
        QVERIFY(QFile::exists(oldFile));
        // The copy gets the private mode, whatever mode the old file has.
        QCOMPARE(modeOf(p.PrefsFile()), 0600);
        const auto& shown = TestSeams::prompter()->messages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QString("Quillmar"));
        QCOMPARE(shown[0].text, QString("Your Preferences File has been copied to a new location."));
        QCOMPARE(shown[0].explanation, "Old location: " + oldFile + "\nNew location: " + p.PrefsFile()
                                           + "\nYou may delete the file in the old location if you wish.");
        QVERIFY(p.ReadFile());
        QCOMPARE(p.Peek("UserEmail").toString(), QString("me@example.org"));
    }
    // The second object finds a file in the new place and copies nothing. The prompter is not
    // reset in between, so the count of 1 is still the first copy's message.
    PreferencesNew again("Quillmar", m_base->path());
    again.SetupAppData();
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
}

void tst_PreferencesNew::pagePrefsAndDeletes()
{
    PreferencesNew p("Quillmar", m_base->path());
    // A missing page file reads as empty text without a message; the check at the end covers this
    // call too.
    QCOMPARE(p.ReadPagePrefsFile(), QString());
    p.WritePagePrefsFile("orientation=1\nmargins=5");
    // The text was written without a line break at the end and comes back with one.
    QCOMPARE(p.ReadPagePrefsFile(), QString("orientation=1\nmargins=5\n"));
    p.Put("k", QString("v"));
    QVERIFY(p.WriteFile());
    // A file of another part in the same folder; neither delete may remove it.
    writeBytes(QDir(p.Dir()).filePath("RecentFiles.ini"), "keep");
    p.DeleteFile();
    QVERIFY(!QFile::exists(p.PrefsFile()));
    QVERIFY(QFile::exists(p.PagePrefsFile()));
    p.DeletePagePrefsFile();
    QVERIFY(!QFile::exists(p.PagePrefsFile()));
    QCOMPARE(QDir(p.Dir()).entryList(QDir::Files), QStringList({"RecentFiles.ini"}));
    p.DeleteFile();  // nothing there: no message
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_PreferencesNew::windowRecordRoundTrip()
{
    {
        PreferencesNew p("Quillmar", m_base->path());
        const WindowSettings missing = p.GetWin("Pref_WinHelp");
        // Like Get, GetWin stores the default of a missing record, here -1 under four keys.
        QCOMPARE(missing, (WindowSettings{-1, -1, -1, -1}));
        // The keys are the record's name plus a suffix. The spelling "_Heigth" is part of the
        // stored key, so with another spelling the heights in existing files would not be found.
        QCOMPARE(p.Keys(), QStringList({"Pref_WinHelp_Left", "Pref_WinHelp_Top", "Pref_WinHelp_Width",
                                        "Pref_WinHelp_Heigth"}));
        // The record begins with top and then left: this is top 40, left 12, width 800, height
        // 600.
        p.PutWin("Pref_WinHelp", WindowSettings{40, 12, 800, 600});
        QVERIFY(p.WriteFile());
    }
    PreferencesNew p("Quillmar", m_base->path());
    QVERIFY(p.ReadFile());
    QCOMPARE(p.GetWin("Pref_WinHelp"), (WindowSettings{40, 12, 800, 600}));
    // Text that is not a number reads as -1, the same as a missing entry.
    p.Put("bad_Left", QString("twelve"));
    QCOMPARE(p.GetWin("bad").Left, qint64(-1));
}

void tst_PreferencesNew::windowPlacement_data()
{
    QTest::addColumn<int>("dx");  // relative to the available area's left/top
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("moves");
    // The rows are worked out from the actual screen, since its available area differs between
    // machines and need not begin at 0, 0.
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("top-left corner") << 0 << 0 << true;
    // The area's far edges are excluded: with a width of 800, an offset of 799 still moves the
    // window and 800 does not.
    QTest::newRow("last pixel") << a.width() - 1 << a.height() - 1 << true;
    QTest::newRow("right edge") << a.width() << 0 << false;
    QTest::newRow("bottom edge") << 0 << a.height() << false;
    QTest::newRow("above") << 0 << -1 << false;
}

void tst_PreferencesNew::windowPlacement()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, moves);
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget w;
    // The start is off the corner by 5 and 7, so a move to offset 0, 0 can be told from no move.
    w.setGeometry(a.left() + 5, a.top() + 7, 100, 100);
    const QPoint before = w.geometry().topLeft();
    // Top comes before left in the record, so dy goes into the first field and dx into the second.
    PreferencesNew::ApplyWindowSettings(WindowSettings{a.top() + dy, a.left() + dx, 321, 123}, &w, true);
    QCOMPARE(w.geometry().topLeft(), moves ? QPoint(a.left() + dx, a.top() + dy) : before);
    QCOMPARE(w.geometry().size(), QSize(321, 123));  // sized either way
}

void tst_PreferencesNew::windowSizeLimits()
{
    QWidget w;
    w.setMinimumSize(200, 150);
    w.setMaximumSize(600, 400);
    // A size of -1, as from a record that was never stored, ends at the window's minimum.
    PreferencesNew::ApplyWindowSettings(WindowSettings{-1, -1, -1, -1}, &w, true);
    QCOMPARE(w.size(), QSize(200, 150));
    // The two directions are limited separately: 5000 is cut to the maximum width of 600, while 0
    // is raised to the minimum height of 150.
    PreferencesNew::ApplyWindowSettings(WindowSettings{0, 0, 5000, 0}, &w, true);
    QCOMPARE(w.size(), QSize(600, 150));
    PreferencesNew::ApplyWindowSettings(WindowSettings{0, 0, 450, 350}, &w, false);
    QCOMPARE(w.size(), QSize(450, 350));
    w.setGeometry(10, 20, 300, 200);
    // setGeometry takes left 10 before top 20, and the record gives them back the other way round.
    QCOMPARE(PreferencesNew::CreateWindowSettings(&w), (WindowSettings{20, 10, 300, 200}));
}

void tst_PreferencesNew::windowRecordBytes()
{
    // The third field has eight different bytes, so any change in their order shows; the -2 checks
    // that the sign survives.
    const WindowSettings w{1, -2, 0x0102030405060708, 800};
    const QByteArray little = w.toBytes(true);
    // Four fields of 8 bytes each; the third, the width, therefore begins at byte 16.
    QCOMPARE(little.size(), 32);
    // With true the lowest byte comes first, so 0x0102030405060708 begins with 08; with false it
    // begins with 01.
    QCOMPARE(little.mid(16, 8).toHex(), QByteArray("0807060504030201"));
    QCOMPARE(w.toBytes(false).mid(16, 8).toHex(), QByteArray("0102030405060708"));
    QCOMPARE(WindowSettings::fromBytes(little, true), w);
    QCOMPARE(WindowSettings::fromBytes(w.toBytes(false), false), w);
    // Input shorter than the full 32 bytes gives a default record, not one that is partly filled.
    QCOMPARE(WindowSettings::fromBytes("short", true), WindowSettings{});
}

QUILLMAR_TEST_MAIN(tst_PreferencesNew)
#include "tst_preferencesnew.moc"
