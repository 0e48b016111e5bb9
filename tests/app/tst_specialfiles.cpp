// Files the program reads may be anything: a FIFO (whose open waits for a writer), a link
// to /dev/zero (endless), a file of many megabytes. Each place the program reads a file of
// its own gets one such file, and the program must come up: it reports the file or passes
// over it, and never hangs in open() or fills its memory.
#include "QuillmarProcess.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#ifndef QUILLMAR_TEST_ASAN
#if defined(__SANITIZE_ADDRESS__)
#define QUILLMAR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMAR_TEST_ASAN 1
#endif
#endif
#endif

using namespace TestFiles;

class tst_SpecialFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { m_prefs = std::make_unique<TempPrefs>(); }
    void cleanup() { m_prefs.reset(); }
    void programComesUp_data();
    void programComesUp();

private:
    std::unique_ptr<TempPrefs> m_prefs;
};

namespace {

// Puts a special file of the given kind at path.
bool makeSpecial(const QString& path, const QString& kind)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    if (kind == "fifo")
        return ::mkfifo(native.constData(), 0600) == 0;
    if (kind == "zero")
        return QFile::link(QStringLiteral("/dev/zero"), path);
    QFile f(path);  // "huge": sparse, so it costs no disk
    return f.open(QIODevice::WriteOnly) && f.resize(40LL * 1024 * 1024);
}

}  // namespace

void tst_SpecialFiles::programComesUp_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("shows");  // what the program reports once it is up
    const QByteArray settingsError = "asking: \"Error reading settings file.\"";
    const QByteArray opened = "opened \"";
    QTest::newRow("settings file, FIFO") << "settings" << "fifo" << settingsError;
    QTest::newRow("settings file, /dev/zero") << "settings" << "zero" << settingsError;
    QTest::newRow("settings file, 40 MB") << "settings" << "huge" << settingsError;
    QTest::newRow("session file, FIFO") << "session" << "fifo" << QByteArray("asking: \"The session could not be loaded.\"");
    QTest::newRow("session entry, /dev/zero") << "session entry" << "zero" << settingsError;
    QTest::newRow("preferences, FIFO") << "preferences" << "fifo" << QByteArray("asking: \"Error reading preferences.\"");
    QTest::newRow("preferences, /dev/zero") << "preferences" << "zero" << QByteArray("asking: \"Error reading preferences.\"");
    QTest::newRow("default settings, FIFO") << "default settings" << "fifo" << settingsError;
    QTest::newRow("recent files, FIFO") << "recent files" << "fifo" << opened;
}

void tst_SpecialFiles::programComesUp()
{
    QFETCH(QString, place);
    QFETCH(QString, kind);
    QFETCH(QByteArray, shows);
    const QString prefs = m_prefs->configHome() + "/Quillmar";
    const QString docs = m_prefs->root() + "/docs";
    QDir().mkpath(prefs);
    const QString plain = docs + "/plain.QuillmarSettings";
    writeBytes(plain, "Port = NULL\n");

    QString document = plain;
    if (place == "settings") {
        document = docs + "/special.QuillmarSettings";
        QVERIFY(makeSpecial(document, kind));
    } else if (place == "session") {
        document = docs + "/special.QuillmarSession";
        QVERIFY(makeSpecial(document, kind));
    } else if (place == "session entry") {
        const QString entry = docs + "/entry.QuillmarSettings";
        QVERIFY(makeSpecial(entry, kind));
        document = docs + "/lab.QuillmarSession";
        writeBytes(document, ("entry\t" + entry + "\n").toUtf8());
    } else {
        const QString name = place == "preferences"        ? "Quillmar_Prefs.plist"
                             : place == "default settings" ? "default.QuillmarSettings"
                                                           : "RecentFiles.ini";
        QVERIFY(makeSpecial(prefs + "/" + name, kind));
    }

    QuillmarProcess copy;
#if !QUILLMAR_TEST_ASAN  // AddressSanitizer reserves terabytes of address space at start
    // Kept from taking the machine's memory should it read /dev/zero to the end.
    copy.process().setChildProcessModifier([] {
        const rlimit limit{4ULL << 30, 4ULL << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
    QVERIFY(copy.start({document}));
    QVERIFY2(copy.waitForOutput(shows), copy.output().constData());
    QCOMPARE(copy.process().state(), QProcess::Running);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SpecialFiles)
#include "tst_specialfiles.moc"
