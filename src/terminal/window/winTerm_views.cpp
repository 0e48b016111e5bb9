// The terminal window's data views: their placement when they open (all on top of each
// other where the hex view is), switching between them, pausing and resuming the display,
// the refresh interval that paces the connection timer, redrawing and clearing.
#include "terminal/window/winTerm.h"

#include "terminal/chartview/TerminalChart.h"
#include "terminal/transmit/TransmitState.h"

#include "chart/Figure.h"
#include "controls/Appearance.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "prefs/AppPrefs.h"
#include "terminal/views/PlainView.h"
#include "ui/Globals.h"

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

bool viewsSmartPause()
{
    const AppPrefs* app = AppPrefs::current();
    return app && app->Pref_SmartPause;
}

bool viewsAvoidFlicker()
{
    const AppPrefs* app = AppPrefs::current();
    return app && app->Pref_AvoidUIFlicker;
}

} // namespace

void winTerm::listData_Open(QTableWidget* list)
{
    list->setAcceptDrops(true);
    list->move(list->x(), 0);
    list->resize(list->width(), list->height() - 1);
    const double share = 0.74;
    hexView().setColumnWidths(list->width() * share - 10, list->width() * (1 - share) - 10);
    list->setColumnWidth(0, int(list->width() * share));
    list->setColumnWidth(1, list->width() - int(list->width() * share));
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setMouseTracking(false);
    HexCharClicked = {-1, -1};
}

void winTerm::cvData_Open(QWidget* canvas)
{
    canvas->move(listData()->x(), 0);
    canvas->resize(canvas->width(), canvas->height() - 1);
    canvas->setAcceptDrops(true);
    // The raster view's part and its picture are made by the first raster draw, at the
    // canvas's size: a window that never shows the raster view holds none.
}

void winTerm::SwitchViewerMode(int view)
{
    if (view < 0 || view > 3)
        view = 0;
    if (txtDataWrap())
        txtDataWrap()->hide();
    if (txtDataNoWrap())
        txtDataNoWrap()->hide();
    txtData = settings().WrapPlainText ? txtDataWrap() : txtDataNoWrap();
    QTableWidget* list = listData();
    if (view == 1 && list) {
        QFont f = list->font();
        bool changed = false;
        if (!settings().HexFont.isEmpty() && f.family() != settings().HexFont) {
            f.setFamily(settings().HexFont);
            changed = true;
        }
        if (settings().HexFontSize > 0 && f.pointSize() != settings().HexFontSize) {
            f.setPointSize(settings().HexFontSize);
            changed = true;
        }
        if (changed)
            list->setFont(f);
    }

    QWidget* plain = txtData;
    QWidget* chart = figData();
    QWidget* raster = cvData();
    // Views are shown and hidden; the hex list is also disabled while hidden, and the shown
    // view enabled.
    const auto showIf = [](QWidget* w, bool on) {
        if (!w)
            return;
        w->setVisible(on);
        if (on)
            w->setEnabled(true);
    };
    if (plain)
        plain->setVisible(view == 0);
    showIf(list, view == 1);
    if (list && view != 1)
        list->setEnabled(false);
    showIf(chart, view == 2);
    if (figScrollX())
        figScrollX()->setVisible(view == 2);
    if (figScrollY())
        figScrollY()->setVisible(view == 2);
    showIf(raster, view == 3);

    // Ctrl+Shift+M steps on to the next of the three menu views (unless the user has
    // turned the menu shortcuts off).
    const AppPrefs* app = AppPrefs::current();
    if (view < 3 && !(app && app->Pref_DisableShortCuts)) {
        QAction* items[] = {ViewPlainText(), ViewHex(), ViewChart()};
        const int next = (view + 1) % 3;
        for (int i = 0; i < 3; ++i)
            if (items[i])
                items[i]->setShortcut(i == next ? QKeySequence(QStringLiteral("Ctrl+Shift+M")) : QKeySequence());
    }
    QWidget* focus = view == 0 ? plain : view == 1 ? static_cast<QWidget*>(list) : view == 2 ? chart : raster;
    if (focus && isVisible())
        focus->setFocus();

    const int first = HexCharClicked.value(0, -1);
    const int last = HexCharClicked.value(1, -1);
    const qsizetype n = RXBuffer ? RXBuffer->length() : 0;
    const qint64 offset = RXBuffer ? plainView().byteOffset() : 0;
    const qsizetype textLength = (txtData ? txtData->document()->characterCount() - 1 : 0) + offset;
    settings().ViewerMode = view;
    PauseDisplay(false);
    DoRefresh();
    update();
    UpdateViewButtons();
    if (n == textLength)
        ApplySelection(first, last);
    else
        ApplySelection(-1, -1);
    Changed(true);
}

bool winTerm::PauseDisplay() const
{
    return mPauseDisplay;
}

void winTerm::PauseDisplay(bool pause)
{
    mPauseDisplay = pause;
    if (pause)
        return;
    const bool directAppend = settings().ViewerMode == 0 && (viewsAvoidFlicker() || settings().DirectRXtoTextDisplay);
    if (directAppend) {
        // Shown from the event loop when this runs inside a send.
        const QByteArray held = std::exchange(tempRXdataStorage, QByteArray());
        if (!held.isEmpty() && DisplayON) {
            if (QThread::currentThread() == thread())
                AppendTextData(held);
            else
                QTimer::singleShot(0, this, [this, held] { AppendTextData(held); });
        }
        return;
    }
    tempRXdataStorage.clear();
    if (QThread::currentThread() == thread())
        DoRefresh();
    else
        QTimer::singleShot(100, this, [this] { DoRefresh(); });
}

void winTerm::DoPauseDisplay(bool pause)
{
    PauseDisplay(pause);
    if (viewsSmartPause()) {
        if (pause) {
            // A target above the top is the top.
            QAbstractScrollArea* area = settings().ViewerMode == 0 ? static_cast<QAbstractScrollArea*>(txtData)
                                                        : static_cast<QAbstractScrollArea*>(listData());
            if (area)
                area->verticalScrollBar()->setValue(qMax(0, LastScrollPos - 2));
        } else if (txtData && txtData->textCursor().hasSelection()) {
            QTextCursor c = txtData->textCursor();
            c.movePosition(QTextCursor::End);
            txtData->setTextCursor(c);
        }
    }
    UpdatePauseButtons();
}

int winTerm::RefreshInterval() const
{
    return settings().RefreshInterval;
}

void winTerm::RefreshInterval(int ms)
{
    settings().RefreshInterval = std::clamp(ms, MinRefreshInterval, MaxRefreshInterval);
    SetRefreshInterval(settings().RefreshInterval);
}

void winTerm::SetRefreshInterval(int ms)
{
    // The range the options dialog offers: a period of 0 or 1 ms would keep a core busy.
    ConnectionTimer()->stop();
    ConnectionTimer()->setInterval(std::clamp(ms, MinRefreshInterval, MaxRefreshInterval));
    ConnectionTimer()->start();
}

void winTerm::DoRefresh()
{
    if (!RXBuffer)
        return;
    // A redraw from the whole buffer makes any collected update unneeded.
    displayPending = false;
    appendPending.clear();
    DisplayFromBuffer();
}

void winTerm::DoClear()
{
    if (RXBuffer)
        RXBuffer->clear();
    transmitState().LocalEchoIsActive = false;
    HexCharClicked = {-1, -1};
    displayPending = false;
    appendPending.clear();
    if (!DisplayON)
        return;
    chart().state().GraphZoomLevelX = 1;
    chart().state().GraphZoomLevelY = 1;
    DoRefresh();
    // In direct-append mode the view was not drawn from the buffer.
    if (txtData && settings().ViewerMode == 0 && (viewsAvoidFlicker() || settings().DirectRXtoTextDisplay)) {
        txtData->clear();
        plainView().invalidate();
    }
    DoPauseDisplay(false);
    if (viewsSmartPause())
        LastScrollPos = -1;
}

// Both plain views open the same way: linked to the window, on the hex view's place, in
// the window's text font and colours, taking dropped files and text, with inner margins.
static void openPlainView(winTerm* window, NewEditField* view)
{
    view->mWinTerm = window;
    view->move(window->listData()->x(), view->y());
    view->setFont(terminalFont(window->settings().TextFont,
                               window->settings().TextFontSize > 0 ? window->settings().TextFontSize : 12));
    Appearance::setTextColours(view, window->settings().TextFontColor, window->settings().TextBackgroundColor);
    view->setAcceptDrops(true);
    view->move(view->x(), 0);
    view->resize(view->width(), view->height() - 1);
    // Received text is never edited by the user: no undo history to grow with it.
    view->setUndoRedoEnabled(false);
    view->document()->setUndoRedoEnabled(false);
    Globals::SetMargin(view, 5, 0);
    // The text area holds a window of the buffer: its scroll bar at an edge moves the window.
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, window,
                     [window] { window->plainView().scrolled(); });
}

void winTerm::txtDataWrap_Open(NewEditField* view)
{
    openPlainView(this, view);
}

void winTerm::txtDataNoWrap_Open(NewEditField* view)
{
    openPlainView(this, view);
}
