// The session store: session files in every line-end form, relative paths, the
// last-session state table across runs, and the sweep of abandoned temporary files.
#include "TestRegistry.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "prefs/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace TestFiles;

// Runs SessionStore on real files in a private preferences folder, with window handling replaced
// by the recording callbacks from ops(). Tests write a session through the store or as raw bytes,
// load it, and compare the paths opened, the error log and the files left behind. The last session
// has a cycle of its own: loading moves LastSession.ini to LastSession.bak, and a successful save
// with entries writes a new .ini, drops the backup and sweeps temporary documents the new session
// does not name. Since that state lives on disk, a later run is simulated by constructing another
// store.
class tst_SessionStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveWritesLinesInOrder();
    void saveWithoutEntriesWritesNothing();
    void failedSaveKeepsOldFile();
    void lineEnds_data();
    void lineEnds();
    void relativePaths_data();
    void relativePaths();
    void failuresAreLogged();
    void tempDocumentsAreDetached();
    void lastSessionAcrossRuns();
    void startAfterCrashUsesBackup();
    void noLastSession();
    void failedLastSessionWriteKeepsBackup();
    void sweepTouchesOnlyTempDocuments();
    void tempDocumentRule_data();
    void tempDocumentRule();

private:
    // Opens "windows" (plain widgets) for the files the store reopens, refusing names in m_refuse.
    SessionWindowOps ops();
    QString settings(const QString& name);

    std::unique_ptr<TempPrefs> m_env;  // private HOME for "~"
    QString m_prefs;
    QString m_docs;
    // Lists the paths in the order they were asked for, refused ones included, and grows over
    // several loads within one test.
    QStringList m_opened;
    QStringList m_refuse;
    QList<QPair<QWidget*, QString>> m_detached;
    // Owns the widgets; the store and m_detached see raw pointers, which stay valid until
    // cleanup().
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

void tst_SessionStore::init()
{
    m_env = std::make_unique<TempPrefs>();
    m_prefs = m_env->configHome() + "/Quillmar";
    // The "home" row of relativePaths() expects "~/docs" to lead here, so this folder must stay
    // directly below the private home.
    m_docs = m_env->root() + "/home/docs";
    QDir().mkpath(m_prefs);
    QDir().mkpath(m_docs);
    // One test object serves all tests and data rows, so records left from an earlier one would
    // make the next comparison fail.
    m_opened.clear();
    m_refuse.clear();
    m_detached.clear();
}

void tst_SessionStore::cleanup()
{
    // Qt Test also calls cleanup() after a failed test, so the widgets are released here and not
    // at the end of each test body.
    m_windows.clear();
    m_env.reset();
}

// The callbacks capture this, so a store built from them must not outlive the test object; the
// tests keep their stores local.
SessionWindowOps tst_SessionStore::ops()
{
    SessionWindowOps o;
    o.openDocument = [this](const QString& path) -> QWidget* {
        m_opened << path;
        // Matches the bare file name in any folder. The null result plays a document that exists
        // but cannot be opened, which the store logs as "Error loading".
        if (m_refuse.contains(QFileInfo(path).fileName()))
            return nullptr;
        m_windows.push_back(std::make_unique<QWidget>());
        return m_windows.back().get();
    };
    o.detachFromTemp = [this](QWidget* w, const QString& name) { m_detached.append({w, name}); };
    return o;
}

// The file has to exist because the store reports a missing path without opening it. The content
// is irrelevant here, as the plain widgets never read it.
QString tst_SessionStore::settings(const QString& name)
{
    const QString path = m_docs + "/" + name;
    writeBytes(path, "BaudRate = 9600");
    return path;
}

void tst_SessionStore::saveWritesLinesInOrder()
{
    const QString a = settings("a.QuillmarSettings");
    const QString b = settings("b.QuillmarSettings");
    SessionStore s(m_prefs, ops());
    s.AddSession("Modem", a);
    s.AddSession("Logger", b);
    s.AddSession("Modem", a);  // repeats are kept
    // An entry without a file is dropped, so four calls leave a count of 3.
    s.AddSession("Nothing", QString());
    QCOMPARE(s.Count(), 3);
    const QString file = m_docs + "/lab.QuillmarSession";
    QVERIFY(s.SaveSession(file));
    // One entry per line, title, TAB, path, with line feeds between entries and none after the
    // last.
    QCOMPARE(readBytes(file), ("Modem\t" + a + "\nLogger\t" + b + "\nModem\t" + a).toUtf8());

    SessionStore reader(m_prefs, ops());
    QVERIFY(reader.LoadSession(file));
    QCOMPARE(m_opened, QStringList({a, b, a}));
    QCOMPARE(reader.errorLog(), QString());
    QCOMPARE(reader.Count(), 0);  // loading builds no session
}

// Saving with no entries reports success and leaves the disk alone: it neither creates a file nor
// empties an existing one. An empty file name is an error once there is something to save.
void tst_SessionStore::saveWithoutEntriesWritesNothing()
{
    SessionStore s(m_prefs, ops());
    const QString file = m_docs + "/x.QuillmarSession";
    QVERIFY(s.SaveSession(file));
    QVERIFY(!QFile::exists(file));
    writeBytes(file, "old");
    QVERIFY(s.SaveSession(file));
    QCOMPARE(readBytes(file), QByteArray("old"));
    s.AddSession("A", settings("a.QuillmarSettings"));
    QVERIFY(!s.SaveSession(QString()));
}

void tst_SessionStore::failedSaveKeepsOldFile()
{
    SessionStore s(m_prefs, ops());
    // Copied raw, this title would split the entry over two lines and add a second TAB, and
    // lineEnds() shows that a line with three fields is skipped.
    s.AddSession("Bad\tname\r\n", settings("a.QuillmarSettings"));
    const QString blocked = m_docs + "/blocked.QuillmarSession";
    QVERIFY(QDir().mkdir(blocked));  // a folder in the way
    QString error;
    QVERIFY(!s.SaveSession(blocked, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(blocked).isDir());
    // A title with TAB or line ends still gives one readable line.
    const QString file = m_docs + "/ok.QuillmarSession";
    // The same store is used again, so the failed save must have kept its entry.
    QVERIFY(s.SaveSession(file));
    // A single entry has no final line end, so any line feed found here would have come from the
    // title.
    QCOMPARE(readBytes(file).count('\n'), 0);
    SessionStore reader(m_prefs, ops());
    QVERIFY(reader.LoadSession(file));
    QCOMPARE(m_opened.size(), 1);
}

void tst_SessionStore::lineEnds_data()
{
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("LF") << QByteArray("\n") << QByteArray();
    QTest::newRow("CR") << QByteArray("\r") << QByteArray("\r");
    QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("blank lines") << QByteArray("\n\n\r\n") << QByteArray("\n\n");
}

void tst_SessionStore::lineEnds()
{
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, tail);
    const QString a = settings("a.QuillmarSettings");
    const QString b = settings("b.QuillmarSettings");
    // Four lines, of which two are valid: the second has no TAB and the third has two. Only a and
    // b may be opened, whichever separator is used.
    const QByteArray text = ("A\t" + a).toUtf8() + separator + "no tab here" + separator + "X\tY\tZ" + separator
                          + ("B\t" + b).toUtf8() + tail;
    const QString file = m_docs + "/s.QuillmarSession";
    writeBytes(file, text);
    SessionStore s(m_prefs, ops());
    QVERIFY(s.LoadSession(file));
    QCOMPARE(m_opened, QStringList({a, b}));
    QCOMPARE(s.errorLog(), QString());  // malformed lines are skipped silently
}

// Paths are given below the temporary root because Qt Test calls a data function before init(),
// when the folder for the row does not exist yet.
void tst_SessionStore::relativePaths_data()
{
    QTest::addColumn<QString>("sessionFolder");  // below the temporary root
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("opens");  // below the temporary root
    QTest::newRow("dot") << "home/docs" << "./a.QuillmarSettings" << "home/docs/a.QuillmarSettings";
    QTest::newRow("dot dot") << "home/docs/sessions" << "../a.QuillmarSettings" << "home/docs/a.QuillmarSettings";
    QTest::newRow("home") << "elsewhere" << "~/docs/a.QuillmarSettings" << "home/docs/a.QuillmarSettings";
    // From home/docs/sessions, ".." leads to home/docs, "sub" goes down one level and "." adds
    // nothing, giving home/docs/sub/b.QuillmarSettings. The backslash has to count as a separator
    // for this to work.
    QTest::newRow("mixed separators") << "home/docs/sessions" << "..\\sub/./b.QuillmarSettings"
                                      << "home/docs/sub/b.QuillmarSettings";
    QTest::newRow("doubled separator") << "home/docs" << ".//a.QuillmarSettings" << "home/docs/a.QuillmarSettings";
}

void tst_SessionStore::relativePaths()
{
    QFETCH(QString, sessionFolder);
    QFETCH(QString, entry);
    QFETCH(QString, opens);
    const QString root = m_env->root();
    settings("a.QuillmarSettings");
    writeBytes(m_docs + "/sub/b.QuillmarSettings", "x");
    const QString file = root + "/" + sessionFolder + "/s.QuillmarSession";
    writeBytes(file, ("W\t" + entry).toUtf8());
    SessionStore s(m_prefs, ops());
    QVERIFY(s.LoadSession(file));
    QCOMPARE(m_opened, QStringList({root + "/" + opens}));
}

void tst_SessionStore::failuresAreLogged()
{
    settings("bad.QuillmarSettings");
    m_refuse << "bad.QuillmarSettings";
    const QString file = m_docs + "/s.QuillmarSession";
    // Five ways to fail: an absolute path that is missing, a dotted one that is missing, one that
    // climbs above the root, a bare relative path, and a file that exists but is refused.
    writeBytes(file, ("Gone\t" + m_docs + "/missing.QuillmarSettings\n"
                      "Rel\t./nothere.QuillmarSettings\n"
                      "Up\t" + QString("../").repeated(40) + "x\n"
                      "Plain\trelative/path\n"
                      "Bad\t" + m_docs + "/bad.QuillmarSettings\n")
                         .toUtf8());
    SessionStore s(m_prefs, ops());
    QVERIFY(s.LoadSession(file));  // true although every entry failed
    // Messages follow the order of the entries, without a final line end. "./nothere" is logged as
    // its resolved path, while the path that climbs too far and the bare relative one appear as
    // written, since neither is resolved against the session folder.
    QCOMPARE(s.errorLog(), "Not found: " + m_docs + "/missing.QuillmarSettings\n"
                           "Not found: " + m_docs + "/nothere.QuillmarSettings\n"
                           "Not found: " + QString("../").repeated(40) + "x\n"
                           "Not found: relative/path\n"
                           "Error loading: " + m_docs + "/bad.QuillmarSettings");
    // An unreadable session file is the case that returns false; failed entries inside a readable
    // one do not.
    QVERIFY(!s.LoadSession(m_docs + "/none.QuillmarSession"));
    QVERIFY(!s.errorLog().isEmpty());  // a missing file leaves the log alone
}

void tst_SessionStore::tempDocumentsAreDetached()
{
    const QString temp = m_prefs + "/" + SessionStore::TempDocumentName(123, "COM1");
    writeBytes(temp, "x");
    const QString saved = settings("a.QuillmarSettings");
    const QString file = m_docs + "/s.QuillmarSession";
    writeBytes(file, ("COM1\t" + temp + "\nSaved\t" + saved).toUtf8());
    SessionStore s(m_prefs, ops());
    QVERIFY(s.LoadSession(file));
    // Two documents were opened but one detached: the ordinary settings file keeps its link to the
    // window.
    QCOMPARE(m_detached.size(), 1);
    QCOMPARE(m_detached[0].second, QString("COM1"));
    // The temporary document is the first line of the session, so its widget is the first one
    // created.
    QCOMPARE(m_detached[0].first, m_windows.front().get());

    // A name no one would give a window is cut before it becomes a title.
    const QString temp2 = m_prefs + "/" + SessionStore::TempDocumentName(124, "long");
    writeBytes(temp2, "x");
    writeBytes(file, (QByteArray(1 << 20, 'n') + "\t" + temp2.toUtf8()));
    QVERIFY(s.LoadSession(file));
    QCOMPARE(m_detached.size(), 2);
    // The line holds 1,048,576 letters n while the document was named "long", so the title is
    // taken from the session line, then cut, and not from the file name.
    QCOMPARE(m_detached[1].second, QString(SessionStore::MaxWindowNameLength, 'n'));
}

void tst_SessionStore::lastSessionAcrossRuns()
{
    const QString saved = settings("saved.QuillmarSettings");
    const QString temp1 = m_prefs + "/" + SessionStore::TempDocumentName(1000, "Untitled_0");
    const QString stale = m_prefs + "/" + SessionStore::TempDocumentName(5, "old");
    writeBytes(temp1, "a");
    writeBytes(stale, "b");
    {   // first run quits with two windows
        SessionStore s(m_prefs, ops());
        s.AddSession("Saved", saved);
        s.AddSession("Untitled_0", temp1);
        // The sweep runs as part of this save: temp1 is named by the new session and stays, while
        // stale is named by none and goes.
        QVERIFY(s.SaveLastSession());
    }
    QVERIFY(QFile::exists(m_prefs + "/LastSession.ini"));
    QVERIFY(!QFile::exists(m_prefs + "/LastSession.bak"));
    QVERIFY(QFile::exists(temp1));
    QVERIFY(!QFile::exists(stale));  // abandoned
    {   // second run restores them; the session moves to the backup
        SessionStore s(m_prefs, ops());
        QVERIFY(s.LoadLastSession());
        QCOMPARE(m_opened, QStringList({saved, temp1}));
        QVERIFY(!QFile::exists(m_prefs + "/LastSession.ini"));
        QVERIFY(QFile::exists(m_prefs + "/LastSession.bak"));
        QVERIFY(QFile::exists(temp1));  // still named by the restored session
        // Restored windows are not entries yet. Each has to be added again before quitting, which
        // is why the next save lists Untitled_0 alone and not saved.
        QCOMPARE(s.Count(), 0);
        // quitting writes the restored temp window anew and drops the old file
        const QString temp2 = m_prefs + "/" + SessionStore::TempDocumentName(2000, "Untitled_0");
        writeBytes(temp2, "a");
        s.AddSession("Untitled_0", temp2);
        QVERIFY(s.SaveLastSession());
        // Until this save temp1 was protected by the backup that named it. With the backup gone,
        // nothing refers to it and the sweep takes it.
        QVERIFY(!QFile::exists(temp1));
        QVERIFY(QFile::exists(temp2));
        QVERIFY(!QFile::exists(m_prefs + "/LastSession.bak"));
        QCOMPARE(readBytes(m_prefs + "/LastSession.ini"), ("Untitled_0\t" + temp2).toUtf8());
    }
}

// A backup without LastSession.ini is what a run leaves when it restored a session and ended
// before saving. Loading from the backup must leave it in place, so that another crash can still
// be recovered from.
void tst_SessionStore::startAfterCrashUsesBackup()
{
    const QString saved = settings("saved.QuillmarSettings");
    const QString temp = m_prefs + "/" + SessionStore::TempDocumentName(7, "T");
    writeBytes(temp, "x");
    writeBytes(m_prefs + "/LastSession.bak", ("Saved\t" + saved + "\nT\t" + temp).toUtf8());
    SessionStore s(m_prefs, ops());
    QVERIFY(s.LoadLastSession());
    QCOMPARE(m_opened, QStringList({saved, temp}));
    QVERIFY(!QFile::exists(m_prefs + "/LastSession.ini"));
    QVERIFY(QFile::exists(m_prefs + "/LastSession.bak"));
    QVERIFY(QFile::exists(temp));
}

void tst_SessionStore::noLastSession()
{
    const QString stray = m_prefs + "/" + SessionStore::TempDocumentName(7, "T");
    writeBytes(stray, "x");
    SessionStore s(m_prefs, ops());
    // With neither the session nor its backup present, loading returns false and must not sweep.
    QVERIFY(!s.LoadLastSession());
    QVERIFY(QFile::exists(stray));  // nothing changed
    QVERIFY(s.SaveLastSession());   // nothing added: nothing written
    QVERIFY(!QFile::exists(m_prefs + "/LastSession.ini"));
    QVERIFY(!s.LoadLastSession());

    // A revert at start: the sweep, then the session moves to the backup.
    writeBytes(m_prefs + "/LastSession.ini", "A\t/x");
    s.DeleteLastSession();
    QVERIFY(!QFile::exists(stray));
    QVERIFY(!QFile::exists(m_prefs + "/LastSession.ini"));
    // The bytes move over unchanged although /x was never opened. The stray document is not named
    // in them, so it was swept.
    QCOMPARE(readBytes(m_prefs + "/LastSession.bak"), QByteArray("A\t/x"));
    QCOMPARE(s.Count(), 0);
}

void tst_SessionStore::failedLastSessionWriteKeepsBackup()
{
    const QString temp = m_prefs + "/" + SessionStore::TempDocumentName(7, "T");
    writeBytes(temp, "x");
    writeBytes(m_prefs + "/LastSession.bak", ("T\t" + temp).toUtf8());
    QVERIFY(QDir().mkdir(m_prefs + "/LastSession.ini"));  // the write cannot succeed
    SessionStore s(m_prefs, ops());
    s.AddSession("A", settings("a.QuillmarSettings"));
    // The order inside the save matters: the new file must be written before the backup is dropped
    // and the sweep runs. The new session does not name temp, so sweeping after a failed write
    // would delete a document the backup still needs.
    QVERIFY(!s.SaveLastSession());
    QCOMPARE(readBytes(m_prefs + "/LastSession.bak"), ("T\t" + temp).toUtf8());
    QVERIFY(QFile::exists(temp));  // what the backup needs stays
}

void tst_SessionStore::sweepTouchesOnlyTempDocuments()
{
    // Near misses of the temporary name: no number after the prefix, text before it, a letter in
    // place of the number, an extra extension, and an unrelated file.
    const QStringList kept = {"_Temp notes.txt", "my_Temp.QuillmarSettings", "_TempX_a.QuillmarSettings",
                              "_Temp12_a.QuillmarSettings.bak", "RecentFiles.ini"};
    for (const QString& name : kept)
        writeBytes(m_prefs + "/" + name, "user");
    // A folder and a symbolic link with fully matching names must survive too, so the sweep has to
    // check the kind of entry and not just its name.
    QVERIFY(QDir().mkdir(m_prefs + "/_Temp1_folder.QuillmarSettings"));
    QVERIFY(QFile::link(m_docs, m_prefs + "/_Temp2_link.QuillmarSettings"));
    // Letter case does not count: every spelling of a leftover goes.
    const QStringList gone = {m_prefs + "/" + SessionStore::TempDocumentName(3, "a"), m_prefs + "/_temp12_a.QuillmarSettings",
                              m_prefs + "/_TEMP4_b.quillmarsettings"};
    for (const QString& file : gone)
        writeBytes(file, "x");
    SessionStore s(m_prefs, ops());
    // No session or backup exists in this test, so every regular file with a matching name counts
    // as abandoned.
    QVERIFY(s.DeleteAbandonedFiles());
    for (const QString& file : gone)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    for (const QString& name : kept)
        QVERIFY2(QFile::exists(m_prefs + "/" + name), qPrintable(name));
    QVERIFY(QFileInfo(m_prefs + "/_Temp1_folder.QuillmarSettings").isDir());
    QVERIFY(QFileInfo(m_prefs + "/_Temp2_link.QuillmarSettings").isSymLink());
}

void tst_SessionStore::tempDocumentRule_data()
{
    QTest::addColumn<QString>("file");  // "<prefs>" stands for the preferences folder
    QTest::addColumn<bool>("temp");
    // The number exceeds the 32-bit range, so the rule must accept a long run of digits, as well
    // as a space in the window name.
    QTest::newRow("written form") << "<prefs>/" + SessionStore::TempDocumentName(1700000000123, "COM3 9600") << true;
    QTest::newRow("other folder") << "/tmp/" + SessionStore::TempDocumentName(1, "a") << false;
    QTest::newRow("subfolder") << "<prefs>/sub/" + SessionStore::TempDocumentName(1, "a") << false;
    QTest::newRow("merely contains _Temp") << "<prefs>/my_Temp1_a.QuillmarSettings" << false;
    QTest::newRow("other case") << "<prefs>/_TEMP1_a.QuillmarSettings" << true;
    QTest::newRow("lower case") << "<prefs>/_temp1_a.quillmarsettings" << true;
    QTest::newRow("other extension") << "<prefs>/_Temp1_a.stc" << false;
    // The subfolder row shows that a further path level is rejected, so this can be true only if
    // TempDocumentName() keeps the slash out of the file name.
    QTest::newRow("slash in the window name") << "<prefs>/" + SessionStore::TempDocumentName(1, "TCP:a/b") << true;
}

void tst_SessionStore::tempDocumentRule()
{
    QFETCH(QString, file);
    QFETCH(bool, temp);
    // The placeholder is filled in here because m_prefs gets its value for this row in init(),
    // after the data function has run.
    QCOMPARE(SessionStore::IsTempDocument(file.replace("<prefs>", m_prefs), m_prefs), temp);
}

QUILLMAR_TEST_GUI_MAIN(tst_SessionStore)
#include "tst_sessionstore.moc"
