#pragma once

#include <QList>

#include <functional>

class QWidget;

// Chains the focus through `controls`: each container's children in the order of their tab
// positions, depth first from `root`; controls that take no focus are left out.
void setTabOrderByPosition(QWidget* root, const QList<QWidget*>& controls,
                           const std::function<int(QWidget*)>& tabOf);
