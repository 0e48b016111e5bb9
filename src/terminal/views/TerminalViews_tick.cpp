// The views' share of the connection timer's tick: before the connection's steps the scroll
// position of the active view, keyword colours again when the visible text moved, and smart
// pause; after them the redraw of a view that changed.
#include "terminal/views/TerminalViews.h"

#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"
#include "ui/Globals.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>

namespace {

int tickScrollPosition(QAbstractScrollArea* area)
{
    return area ? area->verticalScrollBar()->value() : 0;
}

} // namespace

void TerminalViews::tick()
{
    const ViewSettings& vs = m_host->viewSettings();

    // Where the active view is scrolled to.
    switch (vs.ViewerMode) {
    case 0:
        CurScrollPos = tickScrollPosition(txtData);
        break;
    case 1:
        CurScrollPos = tickScrollPosition(m_host->listData());
        break;
    case 2:
        if (QScrollBar* bar = m_host->chartZoomedX() ? m_host->figScrollX() : nullptr) {
            CurScrollPos = bar->value();
            LastScrollPos = bar->maximum() + 1;
        } else {
            CurScrollPos = LastScrollPos;
        }
        break;
    default:
        CurScrollPos = LastScrollPos;
    }

    // Keyword colours cover the visible text: again when it moved.
    if (vs.ViewerMode == 0 && vs.UseKeywordFormatting && CurScrollPos != PreviousScrollPos && txtData) {
        Globals::Freeze(txtData);
        applyKeywordFormatting();
        RefreshDisplay = true;
        PreviousScrollPos = CurScrollPos;
        txtData->verticalScrollBar()->setValue(CurScrollPos);
        Globals::UnFreeze(txtData);
    }

    // Smart pause: scrolling away from the end pauses, scrolling back resumes.
    if (!smartPause())
        return;
    // Away once scrolled back by more than one line.
    const ScrollEnd e = scrollEnd();
    const bool away = e.windowAway || CurScrollPos < e.end - e.line;
    if (!pauseDisplay() && away) {
        pauseDisplay(true);
        m_host->updatePauseButtons();
    } else if (pauseDisplay() && !away && CurScrollPos > 0) {
        pauseDisplay(false);
        m_host->updatePauseButtons();
        if (txtData && txtData->textCursor().hasSelection()) {
            QTextCursor c = txtData->textCursor();
            c.movePosition(QTextCursor::End);
            txtData->setTextCursor(c);
        }
    }
}

TerminalViews::ScrollEnd TerminalViews::scrollEnd() const
{
    ScrollEnd e{LastScrollPos, 1, false};
    if (m_host->viewSettings().ViewerMode != 0 || !txtData)
        return e;
    e.line = qMax(1, txtData->fontMetrics().lineSpacing());
    if (plainPart && plainPart->drawsIn(txtData) && plainPart->windowScrolled()) {
        // The text area holds a window of the buffer, which scrolling moved: the end is the
        // end of the window that shows the buffer's end.
        e.end = txtData->verticalScrollBar()->maximum();
        e.windowAway = !plainPart->atEnd();
    }
    return e;
}

void TerminalViews::redrawIfChanged()
{
    if (!RefreshDisplay)
        return;
    QWidget* view = nullptr;
    switch (m_host->viewSettings().ViewerMode) {
    case 0: view = txtData; break;
    case 1: view = m_host->listData(); break;
    case 2: view = m_host->figData(); break;
    default: break;
    }
    if (view)
        view->update();
    RefreshDisplay = false;
}
