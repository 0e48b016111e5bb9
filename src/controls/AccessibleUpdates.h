// AccessibleUpdates: update handlers stacked over each other. Qt keeps one handler of
// accessibility updates; one installed over another hands on what it does not keep, to the
// one it replaced or, when there was none, to the platform's bridge.
//
//   s_next = QAccessible::installUpdateHandler(&handle);
//   void handle(QAccessibleEvent* e) { if (!swallowed(e)) AccessibleUpdates::passOn(e, s_next); }
#pragma once

#include <QAccessible>

namespace AccessibleUpdates {

// The event on to `next`, else to the platform's bridge; the handler on top stays in place.
void passOn(QAccessibleEvent* event, QAccessible::UpdateHandler next);

}  // namespace AccessibleUpdates
