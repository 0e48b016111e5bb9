// The settings document part without a window: a settings file saved by one part and loaded
// by another gives the same settings, each key's effect reaches the host; a file that cannot
// be read (missing, not a regular file, too large) is reported once and changes nothing.
#include "TestMain.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/TerminalSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <sys/stat.h>

namespace {

// A window as the part sees it: a settings value, a title, and a record of what was asked.
class FakeSettingsHost : public SettingsHost {
public:
    // Handed out by reference, so the document writes straight into it and the tests can set or
    // read it directly.
    TerminalSettings value;
    QWidget widget;
    bool isChanged = true;
    // Also handed out by reference: the document can add a rate, as the end of the load test
    // expects.
    QList<int> rates{300, 9600, 115200};
    int custom = 0;
    qint64 capacity = 0;
    int applied = 0;
    // Keeps the calls in order. The list is compared as a whole, so an unwanted "connect" or
    // "options" fails the load test too.
    QStringList effects;
    QByteArrayList logged;

    TerminalSettings& settings() override { return value; }
    QWidget* window() override { return &widget; }
    bool scripted() override { return false; }
    bool changed() override { return isChanged; }
    void setChanged(bool changed) override { isChanged = changed; }
    QList<int>& baudRates() override { return rates; }
    int& customBaudrate() override { return custom; }
    int maxTXHistorySize() override { return 10; }
    void resetTXHistoryIndex() override { effects << "history"; }
    // Accepts any size. The number goes to capacity and not to effects, so it is checked
    // separately.
    bool setReceiveBufferCapacity(qint64 bytes) override
    {
        capacity = bytes;
        return true;
    }
    qint64 receiveBufferCapacity() override { return capacity; }
    void showToolbar(bool show) override { effects << QString("toolbar %1").arg(show); }
    void refreshInterval(int ms) override { effects << QString("refresh %1").arg(ms); }
    void applyWindowPosition() override { effects << "position"; }
    void settingsApplied() override { ++applied; }
    DataConnection* connection() override { return nullptr; }
    QString& customPortName() override { return portName; }
    bool& lostPort() override { return lost; }
    void openOptions(bool) override { effects << "options"; }
    void startAutoCapture(bool) override { effects << "capture"; }
    void checkLineStates() override {}
    void connectPort() override { effects << "connect"; }
    void runMacroRecord(const QString&) override {}
    void logToView(const QByteArray& line) override { logged << line; }
    void logToCapture(const QByteArray&) override {}

    QString portName;
    bool lost = false;
};

// The document takes ownership of the host, and the raw pointer only lets a test look inside, for
// as long as doc lives. host must stay declared before doc, because members are initialised in
// that order and doc is built from it.
struct Part {
    FakeSettingsHost* host = new FakeSettingsHost;
    SettingsDocument doc{std::unique_ptr<SettingsHost>(host)};
};

}  // namespace

class tst_SettingsDocument : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveThenLoadGivesTheSameSettings();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();

private:
    QTemporaryDir dir;
};

void tst_SettingsDocument::init()
{
    TestSeams::reset();
}

void tst_SettingsDocument::cleanup()
{
    // Runs after each test, so a prompt nobody prepared for fails it even when its own checks
    // passed.
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join("; ")));
}

void tst_SettingsDocument::saveThenLoadGivesTheSameSettings()
{
    Part saved;
    saved.doc.ApplySettings(QString());  // the table's defaults
    TerminalSettings& s = saved.host->value;
    s.PortName = "NULL";
    s.BaudRate = 115200;
    s.RXBufferSize = 65536;
    s.ShowToolbar = false;
    s.RefreshInterval = 40;
    s.SaveTXHistory = true;
    // Three entries stay below the limit of 10 that the host reports.
    s.TXHistory = {"one", "two", "three"};
    s.ChartTitle = QString::fromUtf8("Größe °C");
    s.TxMacros = {"ATZ\tReset", "AT&F\tFactory"};
    saved.host->widget.setWindowTitle("Untitled *");

    const QString path = dir.filePath("term.QuillmarSettings");
    // The answer is queued first because saveSettings asks for the file name while it runs.
    TestSeams::prompter()->answerFile(path);
    QVERIFY(saved.doc.saveSettings(saved.doc.windowName(), false, false));
    // The suggestion comes from the window title: "Untitled *" loses its change mark and gains the
    // extension.
    QCOMPARE(TestSeams::prompter()->fileRequests().first().suggestedName, QString("Untitled.QuillmarSettings"));
    QCOMPARE(saved.doc.Document, path);
    QCOMPARE(saved.host->widget.windowTitle(), QString("term.QuillmarSettings"));
    QVERIFY(!saved.host->isChanged);

    Part loaded;
    loaded.doc.ApplySettings(QString());
    // Applying the defaults has already left entries here and in applied; both are cleared so that
    // the checks below see the load alone.
    loaded.host->effects.clear();
    loaded.host->applied = 0;
    QVERIFY(loaded.doc.LoadSettings(path, false));
    const TerminalSettings& l = loaded.host->value;
    // Compares all keys that are written. A key missing from both texts would go unnoticed, so
    // some values are also compared directly.
    QCOMPARE(loaded.doc.RetrieveSettings(true, false), saved.doc.RetrieveSettings(true, false));
    QCOMPARE(l.BaudRate, 115200);
    QCOMPARE(l.ChartTitle, s.ChartTitle);
    QCOMPARE(l.TxMacros, s.TxMacros);
    QCOMPARE(l.TXHistory, s.TXHistory);
    // The keys' effects, in the text's order, and the window's own steps once at the end.
    QCOMPARE(loaded.host->capacity, 65536);
    QCOMPARE(loaded.host->effects,
             (QStringList{"history", "toolbar 0", "refresh 40", "position"}));
    QCOMPARE(loaded.host->applied, 1);
    QCOMPARE(loaded.doc.Document, path);
    QCOMPARE(loaded.host->widget.windowTitle(), QString("term.QuillmarSettings"));
    QVERIFY(!loaded.host->isChanged);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    // A rate the window does not offer becomes its custom rate.
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    // The leading line break keeps this key off the file's last line. The saved rate is still
    // further up, and the later line is the one that counts.
    f.write("\nBaudRate = 250000");
    // Closing writes out the buffered bytes before the file is loaded again.
    f.close();
    QVERIFY(loaded.doc.LoadSettings(path, false));
    QCOMPARE(loaded.host->custom, 250000);
    QVERIFY(loaded.host->rates.contains(250000));
    QCOMPARE(loaded.doc.baudRateText(250000), QString("250000"));
}

void tst_SettingsDocument::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("phrase");
    // A missing file fails on opening, the other kinds on reading, and the message tells the two
    // apart.
    QTest::newRow("missing") << "missing" << " could not be opened.";
    QTest::newRow("folder") << "folder" << " could not be read.";
    QTest::newRow("pipe") << "pipe" << " could not be read.";
    QTest::newRow("over 16 MB") << "large" << " could not be read.";
}

void tst_SettingsDocument::unreadableFileChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, phrase);
    // A new folder for each row, since all rows use the same file name. For "missing" nothing is
    // created in it.
    QTemporaryDir own;
    const QString path = own.filePath("bad.QuillmarSettings");
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "pipe") {
        // Opened without blocking: nobody writes to it.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == "large") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A readable first line: if the start of the oversized file were applied, the rate would
        // change from 115200 to 300.
        f.write("BaudRate = 300\n");
        QVERIFY(f.resize(17 * 1024 * 1024));  // sparse
    }

    Part part;
    part.doc.ApplySettings(QString());
    // This and the next lines set a state that differs from the defaults, so a failed load that
    // reset anything would be noticed.
    part.host->value.BaudRate = 115200;
    part.doc.Document = "/kept/before.QuillmarSettings";
    part.host->widget.setWindowTitle("before");
    part.host->isChanged = true;
    part.host->applied = 0;
    // Taken after the direct change to the rate, so the comparison below includes it.
    const QString before = part.doc.RetrieveSettings(false, false);

    TestSeams::prompter()->answerButton("OK");
    QVERIFY(!part.doc.LoadSettings(path, false));
    const auto& messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text, QString("Error reading settings file."));
    // Only the first line of the explanation is fixed: the path followed by the phrase for this
    // kind of failure.
    QCOMPARE(messages.first().explanation.section('\n', 0, 0), QDir::toNativeSeparators(path) + phrase);
    QCOMPARE(part.doc.RetrieveSettings(false, false), before);
    // The steps that close a load must not run after a failed one; the counter was set to 0 after
    // the defaults were applied.
    QCOMPARE(part.host->applied, 0);
    QCOMPARE(part.doc.Document, QString("/kept/before.QuillmarSettings"));
    QCOMPARE(part.host->widget.windowTitle(), QString("before"));
    QVERIFY(part.host->isChanged);
}

QUILLMAR_TEST_MAIN(tst_SettingsDocument)
#include "tst_SettingsDocument.moc"
