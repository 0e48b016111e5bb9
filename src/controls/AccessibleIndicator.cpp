#include "controls/AccessibleIndicator.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// What the widget is for a screen reader; a child of the widget, found by the factory.
class IndicatorRole : public QObject {
public:
    IndicatorRole(QWidget* control, QString name, std::function<void()> press)
        : QObject(control), name(std::move(name)), press(std::move(press))
    {
        setObjectName(QStringLiteral("qm_accessible_indicator"));
    }
    QString name;
    std::function<void()> press;  // empty for a light that only shows a state
};

IndicatorRole* roleOf(QObject* object)
{
    return object ? object->findChild<IndicatorRole*>(QStringLiteral("qm_accessible_indicator"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class AccessibleLight : public QAccessibleWidget {
public:
    explicit AccessibleLight(QWidget* w)
        : QAccessibleWidget(w, roleOf(w) && roleOf(w)->press ? QAccessible::Button : QAccessible::Indicator)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        const IndicatorRole* r = roleOf(widget());
        if (t == QAccessible::Name && r && !r->name.isEmpty())
            return r->name;
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = widget()->property("text").toString();  // a label's caption
        if (t == QAccessible::Description)
            s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        return s;
    }
    QStringList actionNames() const override
    {
        const IndicatorRole* r = roleOf(widget());
        return r && r->press && widget()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        const IndicatorRole* r = roleOf(widget());
        if (name == pressAction() && r && r->press && widget()->isEnabled())
            r->press();
    }
};

QAccessibleInterface* lightAccessible(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && roleOf(object))
        return new AccessibleLight(static_cast<QWidget*>(object));
    return nullptr;
}

void mark(QWidget* control, const QString& name, std::function<void()> press)
{
    static const bool installed = [] {
        QAccessible::installFactory(lightAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    if (!control)
        return;
    delete roleOf(control);
    new IndicatorRole(control, name, std::move(press));
    // An interface made earlier (a name set sends an event that makes one) is dropped, so the
    // next query takes this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

namespace AccessibleIndicator {

void makePressable(QWidget* control, const QString& name, std::function<void()> press)
{
    mark(control, name, std::move(press));
}

void makeIndicator(QWidget* control, const QString& name)
{
    mark(control, name, {});
}

}  // namespace AccessibleIndicator
