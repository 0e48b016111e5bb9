// TestAccessibility: accessibility on in the test's own process, as while a screen reader
// listens (widgets tell their changes only then), on any platform, offscreen too. The events
// told go to `listener` where the platform's bridge would take them, past the application's
// own filters: they hand on to the update handler in place when the application was made,
// which in a test with the application (QUILLMAR_TEST_MAIN) is this relay. Off again when
// the object goes.
//
//   TestAccessibility::installRelay();  // before the application is made (TestRunner)
//   TestAccessibility on(&record);
//   QVERIFY(on.isOn());
#pragma once

#include <QAccessible>

class TestAccessibility {
public:
    explicit TestAccessibility(QAccessible::UpdateHandler listener = nullptr);
    ~TestAccessibility();
    TestAccessibility(const TestAccessibility&) = delete;
    TestAccessibility& operator=(const TestAccessibility&) = delete;

    bool isOn() const;

    // The handler below the application's filters: the listener of the object alive, else
    // the platform's bridge.
    static void installRelay();
};
