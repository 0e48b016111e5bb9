// RadioTabStop: Tab enters a set of exclusive radio buttons on the chosen one. Qt keeps the
// set's Tab stop on the member that had the focus last (on every member before that), so Tab
// from outside could land on one not chosen; here it follows the choice, from the member's
// first show on, and the arrow keys still move within the set. Installed once for the
// application, it serves every radio button from its polish on.
//
//   RadioTabStop::install();
#pragma once

namespace RadioTabStop {

void install();

}  // namespace RadioTabStop
