// Status-bar lights and pictures as a screen reader sees them. A plain widget is exposed as a
// filler; these are named, and a control that a click acts on (a line toggled, a break, a
// menu) has a press action that does what the click does; one that is not a light is a push
// button. Descriptions are the tooltips with plain line ends.
//
// A light and the caption beside it are one node: the light, named by the caption's text,
// a check box, checked while it is lit (LED::isLit): Qt's AT-SPI bridge maps a check box to
// one a screen reader speaks with its state, and has no role for an indicator or a toggle
// button. A pressable light keeps its press action; one that only shows a state is read-only
// and has none. The caption is hidden from screen readers and labels the light.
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
// An empty press makes a read-only light.
void makeLight(LED* light, QLabel* caption, std::function<void()> press);

}  // namespace AccessibleIndicator
