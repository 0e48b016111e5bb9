// A start that opens a settings file naming a serial port (on the command line, in a session
// file, or in the last session) checks the port against the scanned list and connects: the
// program, started as a child process, holds the pty open and asked nothing.
#include "PtyPair.h"
#include "QuillmarProcess.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "prefs/PreferencesNew.h"
#include "prefs/SessionStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The process has the device open (one of its descriptors leads to it).
bool holdsDevice(qint64 pid, const QString& device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (!target.isEmpty() && fd.symLinkTarget() == target)
            return true;
    return false;
}

}  // namespace

class tst_StartPort : public QObject {
    Q_OBJECT
private slots:
    void documentsNameAPort_data();
    void documentsNameAPort();
};

void tst_StartPort::documentsNameAPort_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("settings file") << "settings";
    QTest::newRow("session file") << "session";
    QTest::newRow("last session") << "last";
}

void tst_StartPort::documentsNameAPort()
{
    QFETCH(QString, how);
    PtyPair pair;
    QVERIFY(pair.isValid());
    const QString settings = QDir::home().filePath("line.QuillmarSettings");
    TestFiles::writeBytes(settings, "Port = " + QFile::encodeName(pair.pathA()) + "\nAutoConnect = True\n");

    PreferencesNew pref(QStringLiteral("Quillmar"));
    QDir().mkpath(pref.Dir());
    pref.Put(QStringLiteral("Pref_AllowNotifications"), false);
    pref.Put(QStringLiteral("Pref_RestoreLastSession"), how == "last");
    QVERIFY(pref.WriteFile());
    const QByteArray entry = "line\t" + QFile::encodeName(settings) + '\n';
    QStringList arguments;
    if (how == "settings") {
        arguments << settings;
    } else if (how == "session") {
        const QString session = QDir::home().filePath("lab.QuillmarSession");
        TestFiles::writeBytes(session, entry);
        arguments << session;
    } else {
        TestFiles::writeBytes(pref.Dir() + "/LastSession.ini", entry);
    }

    QuillmarProcess copy;
    QVERIFY(copy.start(arguments));
    QVERIFY2(copy.waitWhileWorking([&] { return holdsDevice(copy.process().processId(), pair.pathA()); }),
             copy.output().constData());
    QVERIFY2(copy.waitForOutput("opened \"" + QFile::encodeName(settings) + '"'), copy.output().constData());
    QVERIFY2(!copy.output().contains("asking:"), copy.output().constData());
}

QUILLMAR_TEST_MAIN(tst_StartPort)
#include "tst_startport.moc"
