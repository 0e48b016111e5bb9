// The program starts offscreen with a private preferences folder, shows its first window
// and exits with status 0 when its windows are closed.
#include "TestRegistry.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"

#include <QProcess>
#include <QTest>

class tst_Smoke : public QObject {
    Q_OBJECT
private slots:
    void startsShowsWindowAndQuitsCleanly();
};

void tst_Smoke::startsShowsWindowAndQuitsCleanly()
{
    const QString binary = qEnvironmentVariable("QUILLMAR_BINARY");
    QVERIFY2(QFile::exists(binary), "QUILLMAR_BINARY must name the built program");

    TempPrefs prefs;
    QuillmarProcess::seedPreferences();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "quillmar.app.info=true");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(binary, {});
    QVERIFY(p.waitForStarted(5000));

    QByteArray output;
    QVERIFY2(waitOnChild(p.processId(), QStringLiteral("the first window"), [&] {
        output += p.readAll();
        return output.contains("window shown: \"Untitled_0\"");
    }), output.constData());

    // SIGTERM closes every window the way a user would; the last window closing ends the run.
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_Smoke)
#include "tst_smoke.moc"
