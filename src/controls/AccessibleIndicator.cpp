/*
 * Gives chosen widgets a role, name, state and press action for screen readers. mark() hangs an
 * IndicatorRole on the widget and hands AccessibleRole the factory lightAccessible, which answers
 * only for widgets that carry one. AccessibleLight keeps no copy of that data: it looks the role
 * up at each query, so a changed caption text or a replaced role shows at once.
 */
#include "controls/AccessibleIndicator.h"

#include "controls/AccessibleRole.h"
#include "controls/LED.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>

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
    std::function<void()> press;  // empty for a control that only shows a state
    QPointer<QLabel> caption;     // a light's caption, which names it
    QPointer<QWidget> labels;     // set on a caption: the light it labels
};

IndicatorRole* roleOf(QObject* object)
{
    // The object name identifies the role, so no other direct child may use it. Direct children
    // only, or a container would take on the role of a marked widget inside it.
    return object ? object->findChild<IndicatorRole*>(QStringLiteral("qm_accessible_indicator"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class AccessibleLight : public QAccessibleWidget {
public:
    explicit AccessibleLight(QWidget* w) : QAccessibleWidget(w) {}

    QAccessible::Role role() const override
    {
        const IndicatorRole* r = roleOf(widget());
        // The order matters: a caption is settled first, and an LED is a check box with or without
        // a press action.
        if (r && r->labels)
            return QAccessible::StaticText;
        if (qobject_cast<const LED*>(widget()))
            return QAccessible::CheckBox;
        return r && r->press ? QAccessible::Button : QAccessible::Indicator;
    }
    QString text(QAccessible::Text t) const override
    {
        const IndicatorRole* r = roleOf(widget());
        if (t == QAccessible::Name && r) {
            // The caption's current text wins over a given name. With neither, the widget's own
            // accessible name is used, then its text property.
            if (r->caption)
                return r->caption->text();
            if (!r->name.isEmpty())
                return r->name;
        }
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = widget()->property("text").toString();  // a label's caption
        if (t == QAccessible::Description)
            s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const IndicatorRole* r = roleOf(widget());
        if (r && r->labels) {
            s.invisible = true;  // the light it labels speaks for both
        } else if (const LED* light = qobject_cast<const LED*>(widget())) {
            s.checkable = true;
            s.checked = light->isLit();
            s.readOnly = !(r && r->press);
        }
        return s;
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        const IndicatorRole* r = roleOf(widget());
        const auto add = [&](QWidget* other, QAccessible::Relation relation) {
            // A caption or light that is missing or already destroyed reads as null here and adds
            // no relation.
            if (other && (match & relation))
                if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(other))
                    found.append({a, relation});
        };
        if (r) {
            add(r->caption, QAccessible::Label);
            add(r->labels, QAccessible::Labelled);
        }
        return found;
    }
    QStringList actionNames() const override
    {
        const IndicatorRole* r = roleOf(widget());
        return r && r->press && widget()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        const IndicatorRole* r = roleOf(widget());
        // Checked again here, since the control may have been disabled after its actions were
        // listed.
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

IndicatorRole* mark(QWidget* control, const QString& name, std::function<void()> press)
{
    if (!control)
        return nullptr;
    // At most one role per widget: marking it again replaces the name, press action and links, and
    // roleOf cannot find the old one.
    delete roleOf(control);
    // The control owns the role, which goes with it. It is made before takeOver because
    // lightAccessible turns down a widget without one.
    auto* role = new IndicatorRole(control, name, std::move(press));
    AccessibleRole::takeOver(control, lightAccessible);
    return role;
}

}  // namespace

namespace AccessibleIndicator {

void makePressable(QWidget* control, const QString& name, std::function<void()> press)
{
    mark(control, name, std::move(press));
}

void makeLight(LED* light, QLabel* caption, std::function<void()> press)
{
    // Leaves before the caption is marked, so a caption without a light is not hidden from
    // readers.
    if (!light)
        return;
    // The two roles point at each other. With no caption, mark returns null and the light falls
    // back to its own accessible name.
    if (IndicatorRole* captionRole = mark(caption, QString(), {}))
        captionRole->labels = light;
    if (IndicatorRole* lightRole = mark(light, QString(), std::move(press)))
        lightRole->caption = caption;
}

}  // namespace AccessibleIndicator
