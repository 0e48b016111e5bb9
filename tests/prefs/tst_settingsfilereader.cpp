// Reading settings files: appending trimmed text, the warning (and its silence while an
// automation command runs), and which default settings file wins.
#include "TestFiles.h"
#include "TestMain.h"
#include "TestApp.h"
#include "prefs/PreferencesNew.h"
#include "platform/PrefsFolder.h"
#include "prefs/SettingsFileReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace TestFiles;

// Checks the settings reader through the TestApp wrappers, and its helpers settingsReadExplanation
// and defaultSettingsFile by direct calls. Qt Test runs init before each test and before each row
// of a data table, so every case starts with a new temporary folder and no script hook. A test
// whose name has a _data partner fetches its columns from that table. Reads work on a caller's
// string in place, and the recorded prompter messages show whether the user would have been
// warned.
class tst_SettingsFileReader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void appends_data();
    void appends();
    void failureKeepsTextAndWarns();
    void silentWhileScripted();
    void explanation_data();
    void explanation();
    void defaultCandidates_data();
    void defaultCandidates();
    void readDefaultSettings();

private:
    // Replaced in init; assigning the new folder destroys the previous object, which deletes its
    // files.
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void tst_SettingsFileReader::init()
{
    TestSeams::reset();
    m_tmp = std::make_unique<QTemporaryDir>();
    // silentWhileScripted leaves its hook set, and a hook still answering true would suppress the
    // warning that failureKeepsTextAndWarns expects.
    TestApp::scriptIsRunningHook() = nullptr;
}

void tst_SettingsFileReader::appends_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("after");
    QTest::newRow("line after line") << "BaudRate = 9600" << QByteArray("DataBits = 8") << "BaudRate = 9600\nDataBits = 8";
    // Only the outer whitespace goes; the inner \r\n stays as it is, and no newline is put in
    // front when the text was empty.
    QTest::newRow("blank edges") << "" << QByteArray("\r\n  \tA = 1\r\nB = 2 \n\n") << "A = 1\r\nB = 2";
    QTest::newRow("empty file, empty text") << "" << QByteArray() << "";
    // Three spaces trim to nothing, so no separator is added either: the result is "A = 1", not "A
    // = 1\n".
    QTest::newRow("empty file keeps text") << "A = 1" << QByteArray("   ") << "A = 1";
    QTest::newRow("UTF-8") << "" << QByteArray("Name = Grüße") << "Name = Grüße";
}

void tst_SettingsFileReader::appends()
{
    QFETCH(QString, before);
    QFETCH(QByteArray, content);
    QFETCH(QString, after);
    const QString file = m_tmp->filePath("s.QuillmarSettings");
    writeBytes(file, content);
    QString text = before;
    QVERIFY(TestApp::readSettings(file, text));
    QCOMPARE(text, after);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_SettingsFileReader::failureKeepsTextAndWarns()
{
    const QString missing = m_tmp->filePath("missing.QuillmarSettings");
    // The trailing space shows that a failed read does not even trim the caller's text.
    QString text = "A = 1 ";
    QVERIFY(!TestApp::readSettings(missing, text));
    QCOMPARE(text, QString("A = 1 "));
    const auto& shown = TestSeams::prompter()->messages();
    // QCOMPARE leaves the test on a mismatch, so shown[0] is never taken from an empty list.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QString("Quillmar - Warning"));
    QCOMPARE(shown[0].text, QString("Error reading settings file."));
    QCOMPARE(shown[0].explanation, missing + " could not be opened.\nError: 2 (No such file or directory)");
    QCOMPARE(shown[0].icon, Prompter::Icon::Stop);
    QCOMPARE(shown[0].buttons, QStringList({"OK"}));
}

void tst_SettingsFileReader::silentWhileScripted()
{
    // The same missing-file failure as above: the result is still false, but nothing is shown.
    TestApp::scriptIsRunningHook() = [] { return true; };
    QString text = "x";
    QVERIFY(!TestApp::readSettings(m_tmp->filePath("missing"), text));
    QCOMPARE(text, QString("x"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_SettingsFileReader::explanation_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("explanation");
    // With number 0 and no reason, the explanation ends after the phrase, without a second line.
    QTest::newRow("no reason") << " could not be read." << 0 << "" << "/a/b.stc could not be read.";
    QTest::newRow("the system's error") << " could not be opened." << 13 << ""
                                        << "/a/b.stc could not be opened.\nError: 13 (Permission denied)";
    // A reason forms the second line by itself, without the "Error: number" wording.
    QTest::newRow("the program's own reason")
        << " could not be read." << 0 << "It is a folder, not a regular file."
        << "/a/b.stc could not be read.\nIt is a folder, not a regular file.";
}

void tst_SettingsFileReader::explanation()
{
    QFETCH(QString, phrase);
    QFETCH(int, number);
    QFETCH(QString, reason);
    QFETCH(QString, explanation);
    QCOMPARE(settingsReadExplanation("/a/b.stc", {phrase, number, reason}), explanation);
}

void tst_SettingsFileReader::defaultCandidates_data()
{
    QTest::addColumn<QStringList>("present");  // "program/<name>" or "prefs/<name>"
    QTest::addColumn<QString>("chosen");
    QTest::newRow("none") << QStringList() << QString();
    // The folder outranks the name: the older name in the program folder beats the current name in
    // the preferences folder.
    QTest::newRow("program folder first") << QStringList({"program/default.stc", "prefs/default.QuillmarSettings"})
                                          << "program/default.stc";
    QTest::newRow("current name first") << QStringList({"prefs/default.stc", "prefs/default.QuillmarSettings"})
                                        << "prefs/default.QuillmarSettings";
    QTest::newRow("older name alone") << QStringList({"prefs/default.stc"}) << "prefs/default.stc";
    // A different case or an extra suffix is no match; the first needs a case-sensitive file
    // system.
    QTest::newRow("exact names only") << QStringList({"prefs/Default.stc", "prefs/default.QuillmarSettings.bak"})
                                      << QString();
}

void tst_SettingsFileReader::defaultCandidates()
{
    QFETCH(QStringList, present);
    QFETCH(QString, chosen);
    for (const QString& p : present)
        writeBytes(m_tmp->filePath(p), "x");
    // Rows can leave either folder without files, so both are made here and the lookup meets empty
    // folders, not missing ones.
    QDir().mkpath(m_tmp->filePath("program"));
    QDir().mkpath(m_tmp->filePath("prefs"));
    // An empty name needs its own branch, since filePath would turn it into a non-empty path.
    QCOMPARE(defaultSettingsFile(m_tmp->filePath("program"), m_tmp->filePath("prefs")),
             chosen.isEmpty() ? QString() : m_tmp->filePath(chosen));
}

void tst_SettingsFileReader::readDefaultSettings()
{
    TestApp::prefStore() = std::make_shared<PreferencesNew>("Quillmar");
    QCOMPARE(TestApp::readDefaultSettings(), QString());
    // The leading newline, the space and the final newline must all be trimmed from the result.
    writeBytes(TestApp::prefStore()->Dir() + "/default.QuillmarSettings", "\n BaudRate = 115200\n");
    QCOMPARE(TestApp::readDefaultSettings(), QString("BaudRate = 115200"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    TestApp::prefStore().reset();
}

QUILLMAR_TEST_MAIN(tst_SettingsFileReader)
#include "tst_settingsfilereader.moc"
