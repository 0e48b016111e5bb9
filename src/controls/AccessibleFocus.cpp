#include "controls/AccessibleFocus.h"

#include "controls/AccessibleItemView.h"
#include "controls/AccessibleRole.h"
#include "controls/AccessibleUpdates.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTreeView>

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

// A read-only field whose focus goes to another control only shows that control's value:
// a label of that text.
class MirrorField : public ProxiedFocus {
public:
    explicit MirrorField(QLineEdit* field) : ProxiedFocus(field, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<QLineEdit*>(widget())->text() : ProxiedFocus::text(t);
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
    if (auto* field = qobject_cast<QLineEdit*>(w); field && field->isReadOnly() && field->focusProxy())
        return new MirrorField(field);
    return nullptr;
}

// As a widget is polished, before its first show: each list and tree view tells its focus
// once when it comes (AccessibleItemView), a mirror field is read through its own interface.
class PolishWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish)
            return QObject::eventFilter(watched, event);
        if (qobject_cast<QListView*>(watched) || qobject_cast<QTreeView*>(watched))
            AccessibleItemView::give(static_cast<QAbstractItemView*>(watched));
        // A mirror's proxy is set once it is made: an interface made before is Qt's.
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && field->isReadOnly() && field->focusProxy())
            AccessibleRole::takeOver(field, proxiedFocusAccessible);
        return QObject::eventFilter(watched, event);
    }
};

// Qt tells a list or tree view's current row focused at each change of it, also where the
// view does not have the keyboard (a dialog choosing its page before it shows, a combo box
// preparing its pop-up): those go no further. The rest go on to the handler it was installed
// over, else to the platform's bridge.
class FocusFilter {
public:
    static void install()
    {
        if (s_installed)
            return;
        s_installed = true;
        s_next = QAccessible::installUpdateHandler(&FocusFilter::handle);
    }

private:
    static void handle(QAccessibleEvent* event)
    {
        if (event->type() == QAccessible::Focus)
            if (auto* view = qobject_cast<QAbstractItemView*>(event->object()); view && !view->hasFocus())
                return;
        AccessibleUpdates::passOn(event, s_next);
    }

    static inline QAccessible::UpdateHandler s_next = nullptr;
    static inline bool s_installed = false;
};

}  // namespace

namespace AccessibleFocus {

void install()
{
    // Before any window, so that it is asked for each of them.
    AccessibleRole::takeOver(nullptr, proxiedFocusAccessible);
    AccessibleItemView::install();
    FocusFilter::install();
    static QPointer<PolishWatcher> watcher;  // goes with its application
    if (qApp && !watcher) {
        watcher = new PolishWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

}  // namespace AccessibleFocus
