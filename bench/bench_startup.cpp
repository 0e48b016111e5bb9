// Start-up timing of the built program, offscreen, with a fresh preferences folder per run:
// process start to the first window shown, and the hand-over of a later copy (its start to
// the first instance having opened the file, and to the copy's exit). Prints the median of
// several runs. Usage: bench_startup [path/to/quillmar] [runs]
#include "prefs/PreferencesNew.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

QString g_binary;

QProcessEnvironment environmentFor(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QLatin1String(name), path);
        qputenv(name, QFile::encodeName(path));  // so the preferences below land there
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillmar.app.info=true;qt.qpa.*=false"));
    PreferencesNew pref(QStringLiteral("Quillmar"));
    pref.Put(QStringLiteral("Pref_AllowNotifications"), false);
    pref.WriteFile();
    return env;
}

// Waits for text in the process output; returns the elapsed milliseconds or -1.
double waitFor(QProcess& p, QByteArray& out, const QByteArray& text, const QElapsedTimer& t)
{
    while (!out.contains(text)) {
        if (t.elapsed() > 15000 || (p.state() == QProcess::NotRunning && !p.bytesAvailable()))
            return -1;
        p.waitForReadyRead(5);
        out += p.readAll();
    }
    return t.nsecsElapsed() / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_binary = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath() + QStringLiteral("/../quillmar");
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;

    QList<double> firstWindow, openedInFirst, laterExit;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        const QProcessEnvironment env = environmentFor(dir);
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray out;
        QElapsedTimer t;
        t.start();
        first.start(g_binary, {});
        firstWindow << waitFor(first, out, "window shown", t);

        const QString file = dir.filePath(QStringLiteral("bench.QuillmarSettings"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("BaudRate = 9600\n");
        f.close();
        QProcess later;
        later.setProcessEnvironment(env);
        later.setProcessChannelMode(QProcess::MergedChannels);
        t.restart();
        later.start(g_binary, {file});
        openedInFirst << waitFor(first, out, "opened", t);
        later.waitForFinished(15000);
        laterExit << t.nsecsElapsed() / 1e6;

        first.kill();
        first.waitForFinished(5000);
    }
    std::printf("runs: %d\n", runs);
    std::printf("first window shown:           median %.1f ms\n", median(firstWindow));
    std::printf("hand-over, file opened:       median %.1f ms\n", median(openedInFirst));
    std::printf("hand-over, later copy exited: median %.1f ms\n", median(laterExit));
    return 0;
}
