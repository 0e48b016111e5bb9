#include "controls/AccessibleFocus.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>

namespace {

// Qt's own interface for these is a plain widget's with the same role.
class ProxiedFocus : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Qt's hasFocus() follows the proxy: the proxy has it, this does not.
        if (QApplication::focusWidget() != widget())
            s.focused = false;
        return s;
    }
};

bool isViewport(const QWidget* w)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

QAccessibleInterface* proxiedFocusAccessible(const QString& className, QObject* object)
{
    // The class itself, not a subclass with an interface of its own.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String("QWidget") && (isViewport(w) || w->focusProxy()))
        return new ProxiedFocus(w, QAccessible::Client);
    if (className == QLatin1String("QDialogButtonBox"))
        return new ProxiedFocus(w, QAccessible::Grouping);
    return nullptr;
}

}  // namespace

namespace AccessibleFocus {

void install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(proxiedFocusAccessible);
}

}  // namespace AccessibleFocus
