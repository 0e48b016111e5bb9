// The window's side of its views: the TerminalViews part (terminal/views/), made with the
// ViewsHost through which it reaches the controls, the chart, the toolbar and the window's
// commands. The refresh interval that paces the connection timer is here too, and the chart
// view: its TerminalChart part (terminal/chartview/) with its host.
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "terminal/chartview/TerminalChart.h"
#include "terminal/transmit/TransmitState.h"

#include "chart/Figure.h"
#include "controls/Appearance.h"
#include "controls/NewEditField.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/PlainView.h"

#include <QAction>
#include <QListWidget>
#include <QPalette>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace {

// The way from TerminalViews back to the window. It looks up each part at the moment of the call
// and stores nothing but the reference, so the window must outlive it.
class WinTermViewsHost : public ViewsHost {
public:
    explicit WinTermViewsHost(winTerm& w) : m_w(w) {}
    ViewSettings& viewSettings() override { return m_w.settings(); }
    const ReceiveSettings& receiveSettings() const override { return m_w.settings(); }
    QWidget* window() override { return &m_w; }
    NewEditField* txtDataWrap() override { return m_w.txtDataWrap(); }
    NewEditField* txtDataNoWrap() override { return m_w.txtDataNoWrap(); }
    QTableWidget* listData() override { return m_w.listData(); }
    QWidget* cvData() override { return m_w.cvData(); }
    QWidget* figData() override { return m_w.figData(); }
    QScrollBar* figScrollX() override { return m_w.figScrollX(); }
    QScrollBar* figScrollY() override { return m_w.figScrollY(); }
    MadeViews madeViews() override { return m_w.madeViews(); }
    int viewsLeft() override { return m_w.viewsLeft(); }
    QAction* viewMenuItem(int view) override
    {
        return view == 0 ? m_w.menuItem("ViewPlainText") : view == 1 ? m_w.menuItem("ViewHex") : m_w.menuItem("ViewChart");
    }
    // The state is read off the menu item's label, which must match to the letter, & included; a
    // renamed or translated label makes this false. Without the item it is false as well.
    bool copyWithTimeStamps() override
    {
        return m_w.menuItem("EditCopy") && m_w.menuItem("EditCopy")->text() == QLatin1String("&Copy with Time Stamps");
    }
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments, and the call would not compile.
    SpecialCharOptions filterOptions() override { return ::filterOptions(m_w.settings(), AppPrefs::current()); }
    bool displayChart(bool limitsOnly) override { return m_w.chart().drawFromBuffer(limitsOnly); }
    // 1 is the unzoomed level, which is why chartZoomedX asks for more than 1.
    void resetChartZoom() override
    {
        m_w.chart().state().GraphZoomLevelX = 1;
        m_w.chart().state().GraphZoomLevelY = 1;
    }
    bool chartZoomedX() override { return m_w.chart().state().GraphZoomLevelX > 1; }
    void copyChartData(bool withTimeStamps) override { m_w.chart().copyData(withTimeStamps); }
    void updateViewButtons() override { m_w.commands().updateViewButtons(); }
    void updatePauseButtons() override { m_w.commands().updatePauseButtons(); }
    void setChanged() override { m_w.setChanged(true); }
    bool changeFontSize(int view, int steps) override { return m_w.appearance().changeFontSize(view, steps); }
    bool portOpen() override { return m_w.connectionPart()->PortOpen; }
    void pasteText() override { m_w.keyboard().pasteClipboard(); }
    void saveText(const QByteArray& data) override { m_w.output().saveText(data); }
    void openFontSettings() override { m_w.openFontSettings(); }

private:
    winTerm& m_w;
};

} // namespace

// The pipeline must exist before the views, which take it in their constructor; afterwards it is
// given the views as its display. That is a plain pointer, while the caller owns the views, so the
// pipeline must not use it once they are gone.
std::unique_ptr<TerminalViews> WinTermParts::views(winTerm& w)
{
    auto views = std::make_unique<TerminalViews>(std::make_unique<WinTermViewsHost>(w), w.receivePipeline(), AppPrefs::current());
    w.receivePipeline().setDisplay(views.get());
    return views;
}

// openOptions runs first because the dialog is then looked up in mWinConnOptions. If there is
// none, or it is of another type, nothing more happens; a negative page index leaves the dialog on
// the page it shows.
void winTerm::openFontSettings()
{
    openOptions(false);
    auto* dialog = qobject_cast<WinConnOptions*>(mWinConnOptions.data());
    if (!dialog)
        return;
    const int page = dialog->GetPageIndex(QStringLiteral("Fonts"));
    if (page >= 0)
        dialog->lbPages()->setCurrentRow(page);
}

// The setting is clamped before it is stored, so the stored value and the timer's period agree: a
// value below MinRefreshInterval becomes MinRefreshInterval in both.
void winTerm::setRefreshInterval(int ms)
{
    settings().RefreshInterval = std::clamp(ms, MinRefreshInterval, MaxRefreshInterval);
    setTimerInterval(settings().RefreshInterval);
}

// Changes the period without touching the settings, and clamps for itself so that a direct call is
// bounded too. The timer runs afterwards even if it was stopped before, and a new period starts
// from now.
void winTerm::setTimerInterval(int ms)
{
    // The range the options dialog offers: a period of 0 or 1 ms would keep a core busy.
    m_ConnectionTimer->stop();
    m_ConnectionTimer->setInterval(std::clamp(ms, MinRefreshInterval, MaxRefreshInterval));
    m_ConnectionTimer->start();
}

// ---- the chart view ----

// The terminal window's chart view is its TerminalChart part (terminal/chartview/), which
// reaches the window through WinTermChartHost.
namespace {

// Const methods can still hand out changeable objects, since m_w is a reference and their const
// does not extend to the window. As with the views' host, the window must outlive it.
class WinTermChartHost : public ChartHost {
public:
    explicit WinTermChartHost(winTerm& w) : m_w(w) {}
    ChartSettings& chartSettings() override { return m_w.settings(); }
    const ReceiveSettings& receiveSettings() const override { return m_w.settings(); }
    const CircularStringBuffer* receiveBuffer() const override { return m_w.receivePipeline().buffer(); }
    QDateTime runTime() const override { return m_w.connectionPart()->TerminalRunTime; }
    Figure* figure() const override { return m_w.figData(); }
    QScrollBar* scrollX() const override { return m_w.figScrollX(); }
    QScrollBar* scrollY() const override { return m_w.figScrollY(); }
    int contentWidth() const override { return m_w.content()->width(); }
    // The same value WinTermViewsHost reports, so the chart and the other views share one left
    // edge.
    int figureLeft() const override { return m_w.viewsLeft(); }
    bool dark() const override { return Appearance::isDark(&m_w); }
    QColor highlight() const override { return m_w.palette().color(QPalette::Highlight); }
    void refresh() override { m_w.views().refresh(); }
    void setChanged() override { m_w.setChanged(true); }
    QWidget* terminalWidget() override { return &m_w; }
    void showDialog(QWidget* dialog) override { m_w.showOverTerminal(dialog, false); }
    bool closing() const override { return m_w.isClosing; }
    void saveText(const QString& text) override { m_w.output().saveText(text.toUtf8()); }

private:
    winTerm& m_w;
};

}  // namespace

// Preferences and services are looked up once, here; a different current() later is not passed on
// from this place. The caller takes ownership of the new part.
std::unique_ptr<TerminalChart> WinTermParts::chart(winTerm& w)
{
    return std::make_unique<TerminalChart>(std::make_unique<WinTermChartHost>(w), AppPrefs::current(),
                                           AppServices::current());
}

