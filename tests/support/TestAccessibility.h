// TestAccessibility: accessibility on in the test's own process, as while a screen reader
// listens (widgets tell their changes only then), on any platform, offscreen too. A test
// hears the events told where the platform's bridge would with AccessibleFocus::tellTo (past
// the application's own filters). Off again when the object goes.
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
