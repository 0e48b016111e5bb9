// Status-bar lights and pictures as a screen reader sees them. A plain widget is exposed as a
// filler; these are named, and a control that a click acts on (a line toggled, a break, a
// menu) is a push button whose press action does what the click does. Descriptions are the
// tooltips with plain line ends.
//
// A light and the caption beside it are one node: the light, named by the caption's text,
// checked while it is lit (LED::isLit), a push button when pressable and an indicator
// otherwise. The caption is hidden from screen readers and labels the light.
//
//   AccessibleIndicator::makeLight(rtsLED, rtsLabel, [this] { ... });   // pressable
//   AccessibleIndicator::makeLight(ctsLED, ctsLabel, {});               // shows a state only
//   AccessibleIndicator::makePressable(menuButton, QString(), [this] { ... });
#pragma once

#include <QString>
#include <functional>

class LED;
class QLabel;
class QWidget;

namespace AccessibleIndicator {

// An empty name keeps the widget's accessible name.
void makePressable(QWidget* control, const QString& name, std::function<void()> press);
// An empty press makes an indicator.
void makeLight(LED* light, QLabel* caption, std::function<void()> press);

}  // namespace AccessibleIndicator
