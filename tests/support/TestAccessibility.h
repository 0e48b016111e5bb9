// TestAccessibility: accessibility on in the test's own process, as while a screen reader
// listens (widgets tell their changes only then), on any platform, offscreen too. The events
// told go to `listener`, where the platform's bridge would take them (past the application's
// own filters, AccessibleFocus::tellTo). Off again when the object goes.
//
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
};
