// QUILLMAR_TEST_MAIN(Class): a test that needs the application object. Before the App exists,
// HOME and the XDG folders point at a temporary folder and every seam holds its test double;
// the App is created but not started (a test calls Event_Open itself when it wants the
// start-up). See TestRegistry.h for how tests are built and run.
#pragma once

#include "TempPrefs.h"
#include "TestRegistry.h"
#include "TestSeams.h"
#include "app/App.h"

#include <QTest>

#define QUILLMAR_TEST_MAIN(TestClass) QUILLMAR_TEST_REGISTER_(TestClass, TestRegistry::Kind::App)
