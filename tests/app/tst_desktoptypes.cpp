// The document types as the Linux desktop sees them, with a private XDG_DATA_HOME: after a
// first start xdg-mime names the program's type for each document and the program's entry
// as the type's default, desktop-file-validate accepts the entry; a second start with the
// same version writes nothing; a moved program rewrites Exec.
#include "QuillmarProcess.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

const char* const kRegistered = "document types registered with the desktop";

// Runs an XDG tool under a GNOME session's rules (file types from the shared MIME database
// through GLib, as its file manager sees them); its first output line.
QString xdgTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// Path, modification time and inode of every file below the folder.
QStringList snapshot(const QString& folder)
{
    QStringList out;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        out << QStringLiteral("%1 %2.%3 %4").arg(path).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec).arg(st.st_ino);
    }
    out.sort();
    return out;
}

// Starts the program, waits for `needle`, then ends it the way the desktop does.
bool runUntil(QuillmarProcess& p, const QByteArray& needle)
{
    if (!p.start() || !p.waitForOutput(needle))
        return false;
    p.process().terminate();
    return p.waitForExit();
}

} // namespace

class tst_DesktopTypes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void registeredAtFirstStartOnlyOnce();
};

void tst_DesktopTypes::initTestCase()
{
    for (const char* tool : {"xdg-mime", "desktop-file-validate", "update-mime-database", "update-desktop-database", "gio"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is needed: scripts/install-deps installs it").arg(QLatin1String(tool))));
}

void tst_DesktopTypes::registeredAtFirstStartOnlyOnce()
{
    TempPrefs prefs;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString entry = data + QStringLiteral("/applications/org.quillmar.Quillmar.desktop");
    {
        QuillmarProcess first;
        QVERIFY2(runUntil(first, kRegistered), first.output().constData());
    }

    QTemporaryDir docs;
    const QList<std::pair<QString, QByteArray>> documents = {
        {QStringLiteral("modem.QuillmarSettings"), "Port = NULL\nBaudRate = 9600\n"},
        {QStringLiteral("old modem.stc"), "Port = NULL\nBaudRate = 9600\n"},
        {QStringLiteral("bench.QuillmarSession"), "modem\t/home/u/modem.QuillmarSettings\n"},
    };
    const QStringList types{QStringLiteral("application/org.quillmar.settings"),
                            QStringLiteral("application/org.quillmar.legacy-settings"),
                            QStringLiteral("application/org.quillmar.session")};
    for (int i = 0; i < documents.size(); ++i) {
        const QString file = docs.filePath(documents[i].first);
        TestFiles::writeBytes(file, documents[i].second);
        QCOMPARE(xdgTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file}), types[i]);
        QCOMPARE(xdgTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), types[i]}),
                 QStringLiteral("org.quillmar.Quillmar.desktop"));
    }
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY(validate.waitForFinished(30000));
    QCOMPARE(validate.exitCode(), 0);
    QVERIFY2(!validate.readAll().contains("error"), "the entry has errors");
    const QString program = QFileInfo(qEnvironmentVariable("QUILLMAR_BINARY")).canonicalFilePath();
    QVERIFY(TestFiles::readBytes(entry).contains("\nExec=\"" + program.toUtf8() + "\" %F\n"));

    // The same program again: nothing is written.
    const QStringList before = snapshot(data);
    {
        QuillmarProcess again;
        QVERIFY(runUntil(again, "window shown"));
        QVERIFY(!again.output().contains(kRegistered));
    }
    QCOMPARE(snapshot(data), before);

    // The program moved: the entry follows it.
    QTemporaryDir moved;
    const QString copy = moved.filePath(QStringLiteral("quillmar"));
    QVERIFY(QFile::copy(program, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    {
        QuillmarProcess movedRun;
        movedRun.setProgram(copy);
        QVERIFY2(runUntil(movedRun, kRegistered), movedRun.output().constData());
    }
    QVERIFY(TestFiles::readBytes(entry).contains("\nExec=\"" + copy.toUtf8() + "\" %F\n"));
    QCOMPARE(xdgTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), types[0]}),
             QStringLiteral("org.quillmar.Quillmar.desktop"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_DesktopTypes)
#include "tst_desktoptypes.moc"
