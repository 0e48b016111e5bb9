/*
 * Groups the controls by parent widget, walks the groups recursively from the root into one flat
 * chain, then links each neighbouring pair.
 */
#include "ui/TabOrder.h"

#include <QHash>
#include <QWidget>

#include <algorithm>

void setTabOrderByPosition(QWidget* root, const QList<QWidget*>& controls,
                           const std::function<int(QWidget*)>& tabOf)
{
    QHash<QWidget*, QList<QWidget*>> children;
    for (QWidget* w : controls)
        children[w->parentWidget()].append(w);
    QList<QWidget*> chain;
    std::function<void(QWidget*)> walk = [&](QWidget* container) {
        QList<QWidget*> list = children.value(container);
        // The sort is stable, so controls with equal tab positions keep their order in the list
        // passed in.
        std::stable_sort(list.begin(), list.end(), [&](QWidget* a, QWidget* b) { return tabOf(a) < tabOf(b); });
        for (QWidget* w : list) {
            if (w->focusPolicy() != Qt::NoFocus)
                chain << w;
            // Walked even when the control itself takes no focus, so a plain container's children
            // still join.
            walk(w);
        }
    };
    walk(root);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}
