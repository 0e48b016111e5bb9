// Status-bar lights and pictures as a screen reader sees them. A plain widget is exposed as a
// filler; these are named, a light that a click acts on (a line toggled, a break, a menu) is
// a push button whose press action does what the click does, and one that only shows a state
// is an indicator. An empty name keeps the widget's accessible name. Their descriptions are
// their tooltips with plain line ends.
//
//   AccessibleIndicator::makePressable(led, QStringLiteral("RTS light"), [this] { ... });
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace AccessibleIndicator {

void makePressable(QWidget* control, const QString& name, std::function<void()> press);
void makeIndicator(QWidget* control, const QString& name);

}  // namespace AccessibleIndicator
