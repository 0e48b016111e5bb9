// The idle cost of the program: the built program runs offscreen with 1 or 10 terminal
// windows open and nothing to do, and the CPU time it takes over 10 s (user + system, from
// /proc/<pid>/stat) is reported as a fraction of one core ("core_fraction"), with the resident
// memory at the end ("rss_MiB"; the growth from 1 to 10 windows / 9 is the cost of a window,
// each window having been shown and idle, as a user's is). Each window's
// port is absent while the port list holds one pty, as on a machine with a serial adapter
// and a window set for another. QUILLMAR_BINARY may name another build of the program.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

constexpr int kSeconds = 10;

// Resident memory of a process in MiB, from /proc/<pid>/statm.
double residentMiB(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return double(fields.value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name in parentheses; utime and stime are the 14th and 15th.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return -1;
    return double(f.at(11).toLongLong() + f.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void BM_IdleWindows(benchmark::State& state)
{
    const int windows = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir root;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            QDir().mkpath(root.filePath(QLatin1String(sub)));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillmar.app.info=true;qt.qpa.*=false"));

        const QString prefs = root.filePath(QStringLiteral("config/Quillmar"));
        QDir().mkpath(prefs);
        writeFile(prefs + QStringLiteral("/Quillmar_Prefs.plist"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "<key>Pref_AllowNotifications</key>\n<string>False</string>\n</dict>\n</plist>\n");

        QProcess socat;
        const QString pty = root.filePath(QStringLiteral("ptyA"));
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + pty,
                                              QStringLiteral("pty,raw,echo=0,link=") + root.filePath(QStringLiteral("ptyB"))});
        QElapsedTimer wait;
        wait.start();
        while (socat.state() != QProcess::NotRunning && !QFile::exists(pty) && wait.elapsed() < 5000)
            QThread::msleep(20);
        writeFile(prefs + QStringLiteral("/ports.ini"), QFile::encodeName(pty) + '\n');

        QStringList documents;
        for (int i = 0; i < windows; ++i) {
            const QString doc = root.filePath(QStringLiteral("w%1.QuillmarSettings").arg(i));
            writeFile(doc, QStringLiteral("Port = /dev/ttyQMabsent%1\nSkipPortCheck = True\n").arg(i).toUtf8());
            documents << doc;
        }

        QString program = qEnvironmentVariable("QUILLMAR_BINARY");
        if (program.isEmpty())
            program = QStringLiteral(QUILLMAR_PROGRAM);
        QProcess quillmar;
        quillmar.setProcessEnvironment(env);
        quillmar.setProcessChannelMode(QProcess::MergedChannels);
        quillmar.start(program, documents);
        QByteArray output;
        wait.restart();
        while (output.count("opened") < windows && wait.elapsed() < 60000) {
            quillmar.waitForReadyRead(200);
            output += quillmar.readAll();
        }
        if (output.count("opened") < windows) {
            state.SkipWithError("the windows did not open");
            break;
        }
        QThread::sleep(2);  // start-up work is not idle work

        const double before = cpuSeconds(quillmar.processId());
        QElapsedTimer wall;
        wall.start();
        QThread::sleep(kSeconds);
        const double after = cpuSeconds(quillmar.processId());
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["cpu_seconds"] = after - before;
        state.counters["core_fraction"] = (after - before) / seconds;
        state.counters["rss_MiB"] = residentMiB(quillmar.processId());

        quillmar.kill();
        quillmar.waitForFinished(5000);
        socat.kill();
        socat.waitForFinished(5000);
    }
}
BENCHMARK(BM_IdleWindows)->Arg(1)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
