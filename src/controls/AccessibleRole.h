// Plain widgets that Qt shows screen readers as fillers, given what they are: a top-level
// window of a plain widget is a window or a dialog (named by its title), and a picture that a
// click acts on is a link or button with a name and a press action that does what the click
// does.
//
//   AccessibleRole::setWindowRole(this, QAccessible::Dialog);
//   AccessibleRole::makeLink(badge, QStringLiteral("Visit the website"), [] { open(); });
#pragma once

#include <QAccessible>
#include <QString>
#include <functional>

class QWidget;

namespace AccessibleRole {

void setWindowRole(QWidget* window, QAccessible::Role role);
// Any plain widget shown as `role`, named by its accessible name.
void setRole(QWidget* widget, QAccessible::Role role);
void makeLink(QWidget* control, const QString& name, std::function<void()> press);

// For the controls' own accessibility factories: `factory` is installed once for the
// application, and an interface made for `object` earlier (a name set sends an event that
// makes one) is dropped, so the next query takes the factory's.
void takeOver(QObject* object, QAccessible::InterfaceFactory factory);

}  // namespace AccessibleRole
