// The terminal window's data views: their placement when they open (all on top of each
// other where the hex view is), switching between them, the display pause and the
// refresh interval that paces the connection timer.
#include "terminal/window/winTerm.h"

#include "chart/Figure.h"
#include "controls/NewEditField.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <algorithm>

void winTerm::listData_Open(QTableWidget* list)
{
    list->move(list->x(), 0);
    list->resize(list->width(), list->height() - 1);
    const double share = 0.74;
    HexColumnWidths = {list->width() * share - 10, list->width() * (1 - share) - 10};
    list->setColumnWidth(0, int(list->width() * share));
    list->setColumnWidth(1, list->width() - int(list->width() * share));
    HexCharClicked = {-1, -1};
}

void winTerm::cvData_Open(QWidget* canvas)
{
    canvas->move(listData()->pos());
    canvas->setAcceptDrops(true);
    if (pData.isNull()) {
        const qreal scale = devicePixelRatioF();
        pData = QImage(size() * scale, QImage::Format_ARGB32_Premultiplied);
        pData.setDevicePixelRatio(scale);
        pData.fill(TextBackgroundColor);
    }
}

void winTerm::SwitchViewerMode(int view)
{
    if (view < 0 || view > 3)
        view = 0;
    ViewerMode = view;
    txtData = WrapPlainText ? txtDataWrap() : txtDataNoWrap();
    QWidget* plain = txtData;
    QWidget* views[] = {txtDataWrap(), txtDataNoWrap(), listData(), figData(), cvData()};
    QWidget* shown = view == 0 ? plain : view == 1 ? static_cast<QWidget*>(listData())
                                     : view == 2 ? static_cast<QWidget*>(figData())
                                                 : cvData();
    for (QWidget* w : views)
        if (w && w != shown)
            w->hide();
    if (shown) {
        if (view == 1)
            shown->setEnabled(true);
        shown->show();
    }
    if (view != 2) {
        figScrollX()->hide();
        figScrollY()->hide();
    }
    UpdateViewButtons();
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
    tempRXdataStorage.clear();
    if (QThread::currentThread() == thread())
        DoRefresh();
    else
        QTimer::singleShot(100, this, [this] { DoRefresh(); });
}

int winTerm::RefreshInterval() const
{
    return mRefreshInterval;
}

void winTerm::RefreshInterval(int ms)
{
    mRefreshInterval = std::clamp(ms, MinRefreshInterval, MaxRefreshInterval);
    SetRefreshInterval(mRefreshInterval);
}

void winTerm::SetRefreshInterval(int ms)
{
    // The range the options dialog offers: a period of 0 or 1 ms would keep a core busy.
    ConnectionTimer()->stop();
    ConnectionTimer()->setInterval(std::clamp(ms, MinRefreshInterval, MaxRefreshInterval));
    ConnectionTimer()->start();
}

// Both plain views open the same way: linked to the window, on the hex view's place, in
// the window's text font and colours, taking dropped files and text.
static void openPlainView(winTerm* window, NewEditField* view)
{
    view->mWinTerm = window;
    view->move(window->listData()->pos());
    QFont f(window->TextFont.isEmpty() ? QStringLiteral("Courier") : window->TextFont);
    f.setPointSize(window->TextFontSize > 0 ? window->TextFontSize : 12);
    view->setFont(f);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Text, window->TextFontColor);
    pal.setColor(QPalette::Base, window->TextBackgroundColor);
    view->setPalette(pal);
    view->setAcceptDrops(true);
    view->move(view->x(), 0);
    view->resize(view->width(), view->height() - 1);
}

void winTerm::txtDataWrap_Open(NewEditField* view)
{
    openPlainView(this, view);
}

void winTerm::txtDataNoWrap_Open(NewEditField* view)
{
    openPlainView(this, view);
}
