// The baud-rate list: standard rates, "baudrates.ini" lines, where the file is looked for,
// and App::GetBaudrates reading it afresh.
#include "TestMain.h"
#include "prefs/AppPorts.h"
#include "system/BaudRateList.h"
#include "platform/PrefsFolder.h"

#include <QTemporaryDir>

// Checks how baudRateList merges the rates of a "baudrates.ini" into the standard ones, first with
// temporary folders and then through AppPorts and the real preferences folder. The folders are
// passed in order of precedence, program folder first. Expected lists come from withExtra, so the
// result must be sorted and keep its duplicates. The last test relies on no such file being in the
// preferences folder when it starts.
class tst_BaudRateList : public QObject {
    Q_OBJECT
private slots:
    void withoutFileOnlyStandardRates();
    void fileLines_data();
    void fileLines();
    void programFolderHidesPrefsFolder();
    void appReadsTheFileAfresh();
};

namespace {
// Opening with WriteOnly truncates, so a second call replaces the old content. The file is closed
// when f goes out of scope, so the bytes are on disk before the caller reads them. QVERIFY needs a
// function that returns void.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Nothing is merged away: an extra 9600 stands twice in the result, next to the standard one.
QList<qint64> withExtra(QList<qint64> extra)
{
    QList<qint64> all = standardBaudRates() + extra;
    std::sort(all.begin(), all.end());
    return all;
}
}

void tst_BaudRateList::withoutFileOnlyStandardRates()
{
    QTemporaryDir program, prefs;
    // Spelled out in full because the other tests take standardBaudRates() itself as their
    // expectation and would not notice a change in it.
    const QList<qint64> standard{300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400,
                                 19200, 28800, 38400, 57600, 115200, 230400};
    QCOMPARE(baudRateList({program.path(), prefs.path()}), standard);
    QCOMPARE(baudRateList({program.path(), QString()}), standard);
}

void tst_BaudRateList::fileLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<qint64>>("added");
    QTest::newRow("250000 and a repeated 9600") << QByteArray("250000\n9600\n") << QList<qint64>{250000, 9600};
    QTest::newRow("duplicates kept") << QByteArray("500000\n500000") << QList<qint64>{500000, 500000};
    // The number is read as a fraction and then cut: 9600.9 gives 9600, while 0.5 in the next row
    // gives 0, which is not a rate.
    QTest::newRow("fraction cut") << QByteArray("9600.9\n") << QList<qint64>{9600};
    QTest::newRow("below 1 adds nothing") << QByteArray("0.5\n") << QList<qint64>{};
    QTest::newRow("zero") << QByteArray("0\n") << QList<qint64>{};
    QTest::newRow("negative") << QByteArray("-3\n") << QList<qint64>{};
    QTest::newRow("not a number") << QByteArray("abc\n") << QList<qint64>{};
    QTest::newRow("blank lines") << QByteArray("\n   \n\t\n") << QList<qint64>{};
    QTest::newRow("blanks and trailing text") << QByteArray("  76800 baud\n") << QList<qint64>{76800};
    QTest::newRow("exponent") << QByteArray("1e6\n") << QList<qint64>{1000000};
    // A lone CR ends a line too; otherwise 460800 and 921600 would run together in one line.
    QTest::newRow("CR and CR LF line ends") << QByteArray("460800\r921600\r\n1000000") << QList<qint64>{460800, 921600, 1000000};
    // A bad line is skipped and reading goes on, so 31250 is still found after four useless lines.
    QTest::newRow("mixed good and bad") << QByteArray("abc\n250000\n-3\n0.5\n\n31250\n") << QList<qint64>{250000, 31250};
    QTest::newRow("empty file") << QByteArray() << QList<qint64>{};
}

void tst_BaudRateList::fileLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<qint64>, added);
    QTemporaryDir program, prefs;
    // The file lies in the second folder while the first has none, so each row also shows the
    // search moving on.
    writeFile(prefs.filePath("baudrates.ini"), content);
    const QList<qint64> rates = baudRateList({program.path(), prefs.path()});
    QCOMPARE(rates, withExtra(added));
}

void tst_BaudRateList::programFolderHidesPrefsFolder()
{
    QTemporaryDir program, prefs;
    writeFile(program.filePath("baudrates.ini"), "500000\n");
    writeFile(prefs.filePath("baudrates.ini"), "250000\n");
    // The first file found is the only one read: 250000 from the second folder must be missing.
    QCOMPARE(baudRateList({program.path(), prefs.path()}), withExtra({500000}));
}

void tst_BaudRateList::appReadsTheFileAfresh()
{
    AppPorts* app = AppPorts::current();
    app->GetBaudrates();
    QCOMPARE(app->BaudRates, standardBaudRates());

    // QFile does not create missing folders, so the folder has to exist before the write.
    QVERIFY(ensurePrefsFolder());
    const QString path = QDir(prefsFolderPath()).filePath("baudrates.ini");
    writeFile(path, "250000\n");
    app->GetBaudrates();
    QCOMPARE(app->BaudRates, withExtra({250000}));
    writeFile(path, "31250\n");
    app->GetBaudrates();
    // 250000 must be gone: each call rebuilds BaudRates instead of adding to it.
    QCOMPARE(app->BaudRates, withExtra({31250}));
    // This folder is not a QTemporaryDir of the test, so the file has to be removed by hand.
    QFile::remove(path);
}

QUILLMAR_TEST_MAIN(tst_BaudRateList)
#include "tst_BaudRateList.moc"
