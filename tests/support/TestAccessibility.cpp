/*
 * Switches the platform's accessibility on for the object's lifetime and routes events to a test's
 * listener. The relay is a plain function without an object, so the listener sits in a file-wide
 * variable: one is in force at a time, and destroying an object clears it.
 */
#include "TestAccessibility.h"

#include "controls/AccessibleUpdates.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

QAccessible::UpdateHandler g_listener = nullptr;

void relay(QAccessibleEvent* event)
{
    AccessibleUpdates::passOn(event, g_listener);
}

}  // namespace

TestAccessibility::TestAccessibility(QAccessible::UpdateHandler listener)
{
    // The listener is set before activation, so events raised by switching on already reach it.
    g_listener = listener;
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(true);
}

TestAccessibility::~TestAccessibility()
{
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(false);
    g_listener = nullptr;
}

bool TestAccessibility::isOn() const
{
    return QAccessible::isActive();
}

void TestAccessibility::installRelay()
{
    QAccessible::installUpdateHandler(&relay);
}
