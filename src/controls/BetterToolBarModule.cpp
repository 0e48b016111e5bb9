/*
 * Walks a caller's button list in order to find, redraw or label its buttons; the first match wins
 * a lookup.
 */
#include "controls/BetterToolBarModule.h"

#include "controls/BetterToolbarButton.h"

namespace BetterToolBarModule {

BetterToolbarButton* GetToolButton(const QString& name, const QList<BetterToolbarButton*>& buttons)
{
    for (BetterToolbarButton* b : buttons) {
        if (b && b->Name().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}

void UpdateToolButtons(const QList<BetterToolbarButton*>& buttons, bool showLabels)
{
    for (BetterToolbarButton* b : buttons) {
        if (b)
            b->Update(showLabels);
    }
}

void ShowToolTips(const QList<BetterToolbarButton*>& buttons, bool show)
{
    for (BetterToolbarButton* b : buttons) {
        // BetterToolbarButton::Update writes the tool tip too, so a later UpdateToolButtons
        // replaces what is set here.
        if (b)
            b->setHelpTag(show ? b->Label : QString());
    }
}

}  // namespace BetterToolBarModule
