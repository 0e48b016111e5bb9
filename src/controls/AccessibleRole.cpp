/*
 * Gives a plain widget the role, name and press action a screen reader should find, kept in a
 * child object of the widget. giveRole replaces that child, then takeOver drops the interface Qt
 * holds for the widget, so the next query reaches the factory and builds one with the new role.
 * The role is fixed when the interface is made, while name and action are looked up in the child
 * at each call.
 */
#include "controls/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <set>

namespace {

// The role given to a widget; a child of the widget, found by the factory.
class GivenRole : public QObject {
public:
    GivenRole(QWidget* control, QAccessible::Role role, QString name, std::function<void()> press)
        : QObject(control), role(role), name(std::move(name)), press(std::move(press))
    {
        setObjectName(QStringLiteral("qm_accessible_role"));
    }
    QAccessible::Role role;
    QString name;                 // where the widget has none
    std::function<void()> press;  // empty: no action
};

// Direct children only, or a window would take the role of a link inside it.
GivenRole* givenRoleOf(QObject* object)
{
    return object ? object->findChild<GivenRole*>(QStringLiteral("qm_accessible_role"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class AccessibleGivenRole : public QAccessibleWidget {
public:
    // Needs the child to exist already; the factory checks that before it makes one.
    explicit AccessibleGivenRole(QWidget* w) : QAccessibleWidget(w, givenRoleOf(w)->role) {}

    QString text(QAccessible::Text t) const override
    {
        const GivenRole* r = givenRoleOf(widget());
        const QString s = QAccessibleWidget::text(t);  // a window's title names it
        return t == QAccessible::Name && s.isEmpty() && r ? r->name : s;
    }
    QStringList actionNames() const override
    {
        const GivenRole* r = givenRoleOf(widget());
        QStringList names = QAccessibleWidget::actionNames();
        if (r && r->press && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        const GivenRole* r = givenRoleOf(widget());
        // Checked again here, since the widget may have been disabled after the reader fetched the
        // action names.
        if (name == pressAction() && r && r->press && widget()->isEnabled())
            r->press();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* givenRoleAccessible(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && givenRoleOf(object))
        return new AccessibleGivenRole(static_cast<QWidget*>(object));
    // Null leaves the object to the other factories and Qt's own.
    return nullptr;
}

void giveRole(QWidget* control, QAccessible::Role role, const QString& name, std::function<void()> press)
{
    if (!control)
        return;
    // The old child goes first: with two of the same name, findChild could return the outdated
    // one.
    delete givenRoleOf(control);
    new GivenRole(control, role, name, std::move(press));
    AccessibleRole::takeOver(control, givenRoleAccessible);
}

}  // namespace

namespace AccessibleRole {

void setWindowRole(QWidget* window, QAccessible::Role role)
{
    giveRole(window, role, QString(), {});
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    giveRole(widget, role, QString(), {});
}

void makeLink(QWidget* control, const QString& name, std::function<void()> press)
{
    giveRole(control, QAccessible::Link, name, std::move(press));
}

void takeOver(QObject* object, QAccessible::InterfaceFactory factory)
{
    static std::set<QAccessible::InterfaceFactory> installed;
    if (installed.insert(factory).second)
        QAccessible::installFactory(factory);
    // The query makes an interface when there is none yet; that one is dropped too.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace AccessibleRole
