#include "FuzzSupport.h"

#include "TempPrefs.h"
#include "TestApp.h"
#include "TestSeams.h"

#include <QApplication>

namespace Fuzz {

namespace {
int g_argc = 1;
char g_name[] = "fuzz";
char* g_argv[] = {g_name, nullptr};

TempPrefs* g_prefs = nullptr;
QApplication* g_app = nullptr;
TestSeams* g_seams = nullptr;

// The private HOME goes at exit. The application object stays: tearing Qt's GUI down from
// an exit handler is not supported.
void endProgramApplication()
{
    delete g_prefs;
}
}  // namespace

void ensureCoreApplication()
{
    if (!QCoreApplication::instance())
        new QCoreApplication(g_argc, g_argv);
}

void ensureProgramApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    g_prefs = new TempPrefs;
    g_app = TestApp::make(g_argc, g_argv).release();
    g_app->setAttribute(Qt::AA_Use96Dpi, true);
    g_seams = new TestSeams;
    std::atexit(endProgramApplication);
}

}  // namespace Fuzz
