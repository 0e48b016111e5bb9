// The terminal window's toolbar: shown or hidden by ShowToolbar, and laid out again from
// ToolbarConfig with the window's buttons.
#include "terminal/window/winTerm.h"

#include "controls/BetterToolBar.h"

bool winTerm::ShowToolbar() const
{
    return mShowToolbar;
}

void winTerm::ShowToolbar(bool show)
{
    mShowToolbar = show;
    mWinTermToolBar()->setVisible(show);
}

void winTerm::InitializeToolbar()
{
    mWinTermToolBar()->InitializeButtons(ToolbarConfig, ToolBarButtons);
    mWinTermToolBar()->UpdateButtons(ShowToolbarButtonLabels);
    UpdateConnButtons();
    UpdateCaptureButtons();
    UpdateViewButtons();
    UpdateTimeStampButtons();
    UpdatePauseButtons();
}
