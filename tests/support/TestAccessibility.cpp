#include "TestAccessibility.h"

#include "controls/AccessibleFocus.h"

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

}  // namespace

TestAccessibility::TestAccessibility(QAccessible::UpdateHandler listener)
{
    AccessibleFocus::tellTo(listener);
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(true);
}

TestAccessibility::~TestAccessibility()
{
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(false);
    AccessibleFocus::tellTo(nullptr);
}

bool TestAccessibility::isOn() const
{
    return QAccessible::isActive();
}
