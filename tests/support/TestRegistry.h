// How a test file declares its one QtTest class. The tests of one folder build into one
// executable (tests_<folder>); its main() runs the class of the file named on the command
// line, by the file's base name: `tests/tests_prefs tst_HexText -v2`. CTest calls it so.
//
// QUILLMAR_TEST_GUI_MAIN(Class): a plain QApplication. QUILLMAR_TEST_GUILESS_MAIN(Class):
// a QCoreApplication, for plain logic. QUILLMAR_TEST_MAIN (TestMain.h) adds the App.
#pragma once

#include <QObject>
#include <memory>

namespace TestRegistry {
enum class Kind { App, Gui, GuiLess };
using Factory = std::unique_ptr<QObject> (*)();
// Registers the class of `file` (its __FILE__); returns a dummy for a static initialiser.
// A class that asks for a screen size runs, on the offscreen platform, with one screen of
// that size (available area the same, 96 dpi) instead of the platform's default.
int add(const char* file, Kind kind, Factory make, int screenWidth = 0, int screenHeight = 0);
} // namespace TestRegistry

#define QUILLMAR_TEST_REGISTER_(TestClass, kind, ...)                                 \
    [[maybe_unused]] static const int quillmarTestRegistered_##TestClass =            \
        TestRegistry::add(__FILE__, kind, []() -> std::unique_ptr<QObject> {           \
            return std::make_unique<TestClass>();                                      \
        } __VA_OPT__(,) __VA_ARGS__);

#define QUILLMAR_TEST_GUI_MAIN(TestClass) QUILLMAR_TEST_REGISTER_(TestClass, TestRegistry::Kind::Gui)
#define QUILLMAR_TEST_GUILESS_MAIN(TestClass) QUILLMAR_TEST_REGISTER_(TestClass, TestRegistry::Kind::GuiLess)
