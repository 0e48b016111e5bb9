// QUILLMAR_TEST_MAIN(Class): a test that needs the application object. Before the App exists,
// HOME and the XDG folders point at a temporary folder and every seam holds its test double;
// the App is created but not started (a test calls Event_Open itself when it wants the
// start-up). See TestRegistry.h for how tests are built and run.
// The macro needs nothing of the App (TestRunner.cpp makes it through TestApp): a test includes
// the narrowest header it uses, prefs/AppPrefs.h, prefs/AppServices.h or prefs/AppPorts.h, and
// TestApp.h for what only the App has, so it stays out of the App's rebuilds; only the tests
// of the App itself (tests/app/) include app/App.h.
#pragma once

#include "TempPrefs.h"
#include "TestRegistry.h"
#include "TestSeams.h"

#include <QTest>

#define QUILLMAR_TEST_MAIN(TestClass) QUILLMAR_TEST_REGISTER_(TestClass, TestRegistry::Kind::App)
// The same on a screen of width x height (TestRegistry.h): QUILLMAR_TEST_MAIN_ON_SCREEN(tst_X, 1366, 768).
#define QUILLMAR_TEST_MAIN_ON_SCREEN(TestClass, width, height) \
    QUILLMAR_TEST_REGISTER_(TestClass, TestRegistry::Kind::App, width, height)
