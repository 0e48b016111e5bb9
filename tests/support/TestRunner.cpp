// main() of every test executable: picks the registered test class by file name and runs it
// in the application object its kind asks for.
#include "FailureRecord.h"
#include "TestAccessibility.h"
#include "TestApp.h"
#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <map>
#include <string>
#if defined(__SANITIZE_THREAD__)
#include <QProcess>
#include <future>
#include <thread>
#endif

namespace {

struct Entry {
    const char* file;
    TestRegistry::Kind kind;
    TestRegistry::Factory make;
    int screenWidth = 0, screenHeight = 0;
};

// On the offscreen platform, one screen of the size the class asks for: the platform reads
// it from a configuration file when the application starts.
std::unique_ptr<QTemporaryFile> screenConfiguration(const Entry& entry)
{
    if (entry.screenWidth <= 0 || entry.screenHeight <= 0 || qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return nullptr;
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quillmar-screen-XXXXXX.json"));
    if (!file->open())
        return nullptr;
    file->write(QStringLiteral(R"({"screens": [{"name": "Test %1x%2", "x": 0, "y": 0, "width": %1, "height": %2,)"
                               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(entry.screenWidth)
                    .arg(entry.screenHeight)
                    .toUtf8());
    file->flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file->fileName()));
    return file;
}

std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> entries;
    return entries;
}

int runTest(const Entry& entry, int argc, char** argv)
{
    const std::unique_ptr<QTemporaryFile> screen = screenConfiguration(entry);
    const auto run = [&] {
#if defined(__SANITIZE_THREAD__)
        // gcc 12's ThreadSanitizer loses the order of what threads did before the first child
        // of a process that runs threads, and reports races that are not there: that child
        // comes first.
        std::promise<void> started;
        std::thread beside([done = started.get_future()] { done.wait(); });
        QProcess first;
        first.start(QStringLiteral("true"), {});
        first.waitForFinished();
        started.set_value();
        beside.join();
#endif
        QTest::setMainSourcePath(entry.file, QT_TESTCASE_BUILDDIR);
        std::unique_ptr<QObject> test = entry.make();
        return QTest::qExec(test.get(), argc, argv);
    };
    switch (entry.kind) {
    case TestRegistry::Kind::App: {
        TempPrefs prefs;
        TestAccessibility::installRelay();  // under the filters the application installs
        const std::unique_ptr<QApplication> app = TestApp::make(argc, argv);
        TestSeams testSeams;
        app->setAttribute(Qt::AA_Use96Dpi, true);
        return run();
    }
    case TestRegistry::Kind::Gui: {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        return run();
    }
    case TestRegistry::Kind::GuiLess: {
        QCoreApplication app(argc, argv);
        return run();
    }
    }
    return 2;
}

} // namespace

int TestRegistry::add(const char* file, Kind kind, Factory make, int screenWidth, int screenHeight)
{
    registry().emplace(QFileInfo(QString::fromUtf8(file)).completeBaseName().toStdString(),
                       Entry{file, kind, make, screenWidth, screenHeight});
    return 0;
}

int main(int argc, char** argv)
{
    const auto it = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (it == registry().end()) {
        std::fprintf(stderr, "usage: %s <test file name> [QtTest options]\ntests:", argv[0]);
        for (const auto& [name, entry] : registry())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FailureRecord::setTestName(QString::fromLocal8Bit(argv[1]));
    // The test sees its own name as the program name, then its options.
    argv[1] = argv[0];
    return runTest(it->second, argc - 1, argv + 1);
}
