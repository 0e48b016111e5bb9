// TestAccessibility: accessibility on in the test's own process, as while a screen reader
// listens (widgets tell their changes only then), on any platform, offscreen too. The events
// told go to the update handler the test installs (QAccessible::installUpdateHandler), in
// place of a platform's bridge. Off again when the object goes.
//
//   TestAccessibility on;
//   QVERIFY(on.isOn());
#pragma once

class TestAccessibility {
public:
    TestAccessibility();
    ~TestAccessibility();
    TestAccessibility(const TestAccessibility&) = delete;
    TestAccessibility& operator=(const TestAccessibility&) = delete;

    bool isOn() const;
};
