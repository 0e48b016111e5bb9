// main() of every test executable: picks the registered test class by file name and runs it
// in the application object its kind asks for.
#include "TestApp.h"
#include "TestMain.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <string>

namespace {

struct Entry {
    const char* file;
    TestRegistry::Kind kind;
    TestRegistry::Factory make;
};

std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> entries;
    return entries;
}

int runTest(const Entry& entry, int argc, char** argv)
{
    const auto run = [&] {
        QTest::setMainSourcePath(entry.file, QT_TESTCASE_BUILDDIR);
        std::unique_ptr<QObject> test = entry.make();
        return QTest::qExec(test.get(), argc, argv);
    };
    switch (entry.kind) {
    case TestRegistry::Kind::App: {
        TempPrefs prefs;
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

int TestRegistry::add(const char* file, Kind kind, Factory make)
{
    registry().emplace(QFileInfo(QString::fromUtf8(file)).completeBaseName().toStdString(),
                       Entry{file, kind, make});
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
    // The test sees its own name as the program name, then its options.
    argv[1] = argv[0];
    return runTest(it->second, argc - 1, argv + 1);
}
