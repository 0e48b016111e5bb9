// Registration with the Linux desktop: the files in the data folder (MIME package, desktop
// entry accepted by desktop-file-validate, icons at every size), their atomic and idempotent
// writing, the cache tools' argument lists, and the Exec line of awkward program paths: gio
// launches the entry and the program receives exactly its own path and the file.
#include "TestFiles.h"
#include "TestMain.h"
#include "system/DesktopRegistration.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The order counts: the package test and the MimeType check both expect the settings type before
// the legacy one. Weight 50 is the MIME default and is expected to be left out of the package,
// while 60 must be written.
QList<DesktopDocumentType> registrationTypes(const QString& icon)
{
    DesktopDocumentType settings{QStringLiteral("application/org.quillmar.settings"), QStringLiteral("Quillmar Connection Settings"),
                                 {QStringLiteral("*.QuillmarSettings")}, 50, icon};
    DesktopDocumentType legacy{QStringLiteral("application/org.quillmar.legacy-settings"),
                               QStringLiteral("Quillmar Connection Settings (Legacy)"), {QStringLiteral("*.stc")}, 60, icon};
    return {settings, legacy};
}

// The id org.quillmar.Test becomes the base name of the package, the desktop entry and the program
// icon, so the paths looked up by the tests depend on it.
DesktopProgram registrationProgram(const QString& executable, const QString& icon)
{
    return {QStringLiteral("org.quillmar.Test"), QStringLiteral("Quillmar"), QStringLiteral("Serial Terminal"),
            QStringLiteral("A <test> & more"), executable, icon};
}

// The picture lies in the temporary folder itself, beside the data folder and not in it, so it
// does not upset the later listing of the data folder.
QString registrationIcon(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QImage image(192, 192, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    image.save(path);
    return path;
}

// Returns -1 when the tool cannot be started or runs longer than 30 seconds, and then leaves the
// output untouched. Both channels are merged, so a message is caught wherever the tool prints it.
int runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(30000))
        return -1;
    if (output)
        *output = p.readAll();
    return p.exitCode();
}

} // namespace

class tst_DesktopRegistration : public QObject {
    Q_OBJECT
private slots:
    void filesInTheDataFolder();
    void unchangedFilesAreNotRewritten();
    void cacheToolsGetArgumentLists();
    void execLine_data();
    void execLine();
    void pathWithALineEndIsRefused();
};

void tst_DesktopRegistration::filesInTheDataFolder()
{
    QTemporaryDir dir;
    // Only the name is made here; the folder does not exist yet, so writeFiles has to create it.
    const QString home = dir.filePath(QStringLiteral("data"));
    const QString icon = registrationIcon(dir);
    bool changed = false;
    QVERIFY(DesktopRegistration::writeFiles(home, registrationProgram(QStringLiteral("/opt/quillmar/quillmar"), icon),
                                            registrationTypes(icon), &changed));
    QVERIFY(changed);

    // The package: each type with its comment, parent, icon and pattern; a weight only on ".stc".
    QStringList read;
    QXmlStreamReader xml(TestFiles::readBytes(home + QStringLiteral("/mime/packages/org.quillmar.Test.xml")));
    QString type;
    // The loop also ends at malformed XML, which is why hasError is asked afterwards. The child
    // elements do not repeat their type, so the name is kept from the enclosing mime-type element.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("mime-type"))
            type = a.value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("comment"))
            read << type + QStringLiteral(" comment ") + xml.readElementText();
        else if (xml.name() == QLatin1String("sub-class-of"))
            read << type + QStringLiteral(" parent ") + a.value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("icon"))
            read << type + QStringLiteral(" icon ") + a.value(QLatin1String("name")).toString();
        else if (xml.name() == QLatin1String("glob"))
            read << type + QStringLiteral(" glob ") + a.value(QLatin1String("pattern")).toString() + u' '
                        + a.value(QLatin1String("weight")).toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const QString s = QStringLiteral("application/org.quillmar.settings"), l = QStringLiteral("application/org.quillmar.legacy-settings");
    // The settings glob ends in a blank because its weight attribute is absent and reads as an
    // empty string; the legacy glob ends in "60". The list also fixes the order of the elements
    // within each type.
    QCOMPARE(read, (QStringList{s + " comment Quillmar Connection Settings", s + " parent text/plain",
                                s + " icon application-org.quillmar.settings", s + " glob *.QuillmarSettings ",
                                l + " comment Quillmar Connection Settings (Legacy)", l + " parent text/plain",
                                l + " icon application-org.quillmar.legacy-settings", l + " glob *.stc 60"}));

    const QString entry = home + QStringLiteral("/applications/org.quillmar.Test.desktop");
    QByteArray validation;
    QCOMPARE(runTool(QStringLiteral("desktop-file-validate"), {entry}, &validation), 0);
    QVERIFY2(!validation.contains("error"), validation.constData());
    const QByteArray text = TestFiles::readBytes(entry);
    // The line end before the key makes sure that it starts a line, and the one after the value
    // that nothing follows. The path is quoted even though it holds no special character.
    QVERIFY(text.contains("\nExec=\"/opt/quillmar/quillmar\" %F\n"));
    QVERIFY(text.contains("\nMimeType=application/org.quillmar.settings;application/org.quillmar.legacy-settings;\n"));
    QVERIFY(text.contains("\nIcon=org.quillmar.Test\n"));

    // A missing or unreadable picture loads as a null image of size 0x0, so the size comparison
    // also proves that the file exists. A size of 48, for example, is looked for under
    // icons/hicolor/48x48.
    for (int size : DesktopRegistration::iconSizes()) {
        const QString dirName = QStringLiteral("%1/icons/hicolor/%2x%2/").arg(home).arg(size);
        QCOMPARE(QImage(dirName + QStringLiteral("apps/org.quillmar.Test.png")).size(), QSize(size, size));
        QCOMPARE(QImage(dirName + QStringLiteral("mimetypes/application-org.quillmar.settings.png")).size(), QSize(size, size));
    }
    // Nothing beside the three folders of the data folder.
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("applications"), QStringLiteral("icons"), QStringLiteral("mime")}));
}

void tst_DesktopRegistration::unchangedFilesAreNotRewritten()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("data"));
    const QString icon = registrationIcon(dir);
    QVERIFY(DesktopRegistration::writeFiles(home, registrationProgram(QStringLiteral("/opt/q/quillmar"), icon), registrationTypes(icon)));
    const QString entry = home + QStringLiteral("/applications/org.quillmar.Test.desktop");
    const QString package = home + QStringLiteral("/mime/packages/org.quillmar.Test.xml");
    const QDateTime entryTime = QFileInfo(entry).lastModified(), packageTime = QFileInfo(package).lastModified();
    // Both files are made 100 seconds older, so a rewrite would show as a newer time even if it
    // happened within the same clock tick as the first one. Read access is enough to set the time
    // and leaves the content alone.
    for (const QString& path : {entry, package}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.setFileTime(QFileInfo(path).lastModified().addSecs(-100), QFileDevice::FileModificationTime));
    }

    bool changed = false;
    QVERIFY(DesktopRegistration::writeFiles(home, registrationProgram(QStringLiteral("/opt/q/quillmar"), icon),
                                            registrationTypes(icon), &changed));
    QVERIFY(!changed);
    QCOMPARE(QFileInfo(entry).lastModified(), entryTime.addSecs(-100));

    // Another path: only the entry changes, replaced whole.
    QVERIFY(DesktopRegistration::writeFiles(home, registrationProgram(QStringLiteral("/usr/local/bin/quillmar"), icon),
                                            registrationTypes(icon), &changed));
    // The flag was still false from the call before, so true can only come from this call.
    QVERIFY(changed);
    QVERIFY(TestFiles::readBytes(entry).contains("\nExec=\"/usr/local/bin/quillmar\" %F\n"));
    // The package does not hold the program's path, so it must keep its aged time while the entry
    // beside it is replaced.
    QCOMPARE(QFileInfo(package).lastModified(), packageTime.addSecs(-100));
    // A temporary file left over from the atomic replacement would show up in this listing.
    QCOMPARE(QDir(home + QStringLiteral("/applications")).entryList(QDir::Files), QStringList{"org.quillmar.Test.desktop"});
}

void tst_DesktopRegistration::cacheToolsGetArgumentLists()
{
    FakeCommandRunner* runner = TestSeams::commandRunner();
    // The runner is shared through TestSeams, so commands recorded earlier have to go before the
    // whole list is compared.
    runner->commands.clear();
    runner->fallback = CommandResult{};  // not installed: no error
    QCoro::waitFor(DesktopRegistration::refreshCaches(QStringLiteral("/home/u/.local/share")));
    // The data folder is handed over as part of one separate argument, with no shell quoting, and
    // the MIME database comes before the desktop database.
    QCOMPARE(runner->commands,
             (QList<QStringList>{{"update-mime-database", "/home/u/.local/share/mime"},
                                 {"update-desktop-database", "-q", "/home/u/.local/share/applications"}}));
}

// Two layers of escaping add up. Inside the quotes a backslash goes before a quote, back-quote,
// dollar or backslash, then the entry's string format doubles each backslash. So a"b becomes a\"b
// and then a\\"b, and the single backslash of a\b ends as four. A percent sign is doubled instead,
// as it would otherwise start a field code. The C++ literals double the backslashes once more.
void tst_DesktopRegistration::execLine_data()
{
    QTest::addColumn<QString>("folder");  // the program's folder name
    QTest::addColumn<QString>("exec");    // the Exec value for <folder>/rec, after the temp folder
    QTest::newRow("plain") << "bin" << "bin/rec\" %F";
    QTest::newRow("blank") << "my programs" << "my programs/rec\" %F";
    QTest::newRow("quote") << "a\"b" << "a\\\\\"b/rec\" %F";
    QTest::newRow("dollar and back-quote") << "$HOME`x`" << "\\\\$HOME\\\\`x\\\\`/rec\" %F";
    QTest::newRow("backslash") << "a\\b" << "a\\\\\\\\b/rec\" %F";
    QTest::newRow("percent") << "50%F" << "50%%F/rec\" %F";
    QTest::newRow("semicolon and hash") << "a;b#c" << "a;b#c/rec\" %F";
    QTest::newRow("not ASCII") << "Ünïcödé" << "Ünïcödé/rec\" %F";
}

void tst_DesktopRegistration::execLine()
{
    QFETCH(QString, folder);
    QFETCH(QString, exec);
    QTemporaryDir dir;
    const QString programDir = dir.filePath(folder);
    QVERIFY(QDir().mkpath(programDir));
    const QString program = programDir + QStringLiteral("/rec");
    const QString record = dir.filePath(QStringLiteral("argv.txt"));
    // The "program" writes the arguments it was started with, one per line.
    TestFiles::writeBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$RECORD\"\n");
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray entry = DesktopRegistration::desktopEntry(registrationProgram(program, QString()), registrationTypes(QString()));
    const QString execLine = QString::fromUtf8(entry).section(QStringLiteral("\nExec="), 1).section(u'\n', 0, 0);
    // The temporary folder goes through execArgument too, and its surrounding quotes are cut off
    // so that the row's text can follow. For /tmp/x and the plain row this gives "/tmp/x/bin/rec"
    // %F, where the closing quote comes from the row.
    QCOMPARE(execLine, QLatin1Char('"') + DesktopRegistration::execArgument(dir.path()).mid(1).chopped(1) + u'/' + exec);
    const QString entryFile = dir.filePath(QStringLiteral("t.desktop"));
    TestFiles::writeBytes(entryFile, entry);
    QByteArray validation;
    QCOMPARE(runTool(QStringLiteral("desktop-file-validate"), {entryFile}, &validation), 0);
    QVERIFY2(!validation.contains("error"), validation.constData());

    // GLib looks for the program before it expands "%%": such an entry is the standard's form,
    // which GLib does not load.
    if (folder.contains(u'%'))
        return;
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty(), "gio (libglib2.0-bin) is needed");
    // The blank in the name shows that %F passes the file as one argument and does not split it.
    const QString document = dir.filePath(QStringLiteral("a document.QuillmarSettings"));
    TestFiles::writeBytes(document, "Port = NULL\n");
    // The script learns its output file from the environment inherited through gio, so this must
    // be set before the launch. It can be removed once gio returns, since the started program has
    // its own copy.
    qputenv("RECORD", QFile::encodeName(record));
    QCOMPARE(runTool(QStringLiteral("gio"), {QStringLiteral("launch"), entryFile, document}), 0);
    qunsetenv("RECORD");
    // gio does not wait for the program. The shell creates the file before printf fills it, so the
    // test waits for a final line end and not just for the file.
    QVERIFY(QTest::qWaitFor([&] { return TestFiles::readBytes(record).endsWith('\n'); }, 10000));
    const QStringList argv = QString::fromUtf8(TestFiles::readBytes(record)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(argv, (QStringList{program, document}));
}

void tst_DesktopRegistration::pathWithALineEndIsRefused()
{
    // Written as it stands, this path would end the Exec line and begin a second one with a
    // command of its own. The whole entry is refused and comes back empty.
    QVERIFY(DesktopRegistration::desktopEntry(registrationProgram(QStringLiteral("/tmp/a\nExec=evil"), QString()), {}).isEmpty());
    QTemporaryDir dir;
    // A carriage return is refused like a line feed, and the applications folder must not even be
    // created.
    QVERIFY(!DesktopRegistration::writeFiles(dir.path(), registrationProgram(QStringLiteral("/tmp/a\rb"), QString()), {}));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/applications")));
}

QUILLMAR_TEST_MAIN(tst_DesktopRegistration)
#include "tst_desktopregistration.moc"
