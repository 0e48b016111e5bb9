// BetterToolBarModule: functions over a window's list of toolbar buttons: find one by name
// (letter case ignored), update the look of all, and set or clear all tool tips. They reach
// every button of the list, also those not on the bar; null entries are skipped.
#pragma once

#include <QList>
#include <QString>

class BetterToolbarButton;

namespace BetterToolBarModule {

BetterToolbarButton* GetToolButton(const QString& name, const QList<BetterToolbarButton*>& buttons);
void UpdateToolButtons(const QList<BetterToolbarButton*>& buttons, bool showLabels);
void ShowToolTips(const QList<BetterToolbarButton*>& buttons, bool show);

}  // namespace BetterToolBarModule
