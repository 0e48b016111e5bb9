// QUILLMAR_TEST_MAIN(TestClass): the main() of a test that needs the application object.
// Before the App exists it points HOME and the XDG folders at a temporary folder, and it
// installs the test doubles of every seam; the App is created but not started (a test calls
// Event_Open itself when it wants the start-up). Plain-logic tests may use QTEST_GUILESS_MAIN.
#pragma once

#include "TempPrefs.h"
#include "TestSeams.h"
#include "app/App.h"

#include <QTest>

#define QUILLMAR_TEST_MAIN(TestClass)                                 \
    int main(int argc, char** argv)                                   \
    {                                                                 \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                  \
        TempPrefs prefs;                                              \
        App app(argc, argv);                                          \
        TestSeams testSeams;                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        TestClass tc;                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        return QTest::qExec(&tc, argc, argv);                         \
    }
