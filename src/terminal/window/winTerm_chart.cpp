// The terminal window's chart view is its TerminalChart part (terminal/chartview/); this file
// gives the part the window (WinTermChartHost) and forwards the window's chart methods to it.
#include "terminal/window/winTerm.h"

#include "controls/Appearance.h"
#include "terminal/chartview/TerminalChart.h"

#include <QPalette>
#include <QScrollBar>
#include <QTableWidget>
#include <type_traits>

namespace {

// Lets the chart part work on the window without knowing its class, and routes the window's chart
// calls and its figure and scroll bar events into that part. The part is made on first use by
// chart(), with a host that holds only a reference to the window, so neither may outlive it. The
// host keeps no copies: each getter reads the window at the moment of the call, so a changed
// setting or buffer is seen at once.
class WinTermChartHost : public ChartHost {
public:
    explicit WinTermChartHost(winTerm& w) : m_w(w) {}
    TerminalSettings& settings() override { return m_w.settings(); }
    const CircularStringBuffer* receiveBuffer() const override { return m_w.RXBuffer.get(); }
    QDateTime runTime() const override { return m_w.TerminalRunTime; }
    Figure* figure() const override { return m_w.figData(); }
    QScrollBar* scrollX() const override { return m_w.figScrollX(); }
    QScrollBar* scrollY() const override { return m_w.figScrollY(); }
    int contentWidth() const override { return m_w.content()->width(); }
    int figureLeft() const override { return m_w.viewsLeft(); }
    bool dark() const override { return Appearance::isDark(&m_w); }
    QColor highlight() const override { return m_w.palette().color(QPalette::Highlight); }
    void refresh() override { m_w.DoRefresh(); }
    void setChanged() override { m_w.Changed(true); }
    QWidget* terminalWidget() override { return &m_w; }
    void showDialog(QWidget* dialog) override { m_w.ShowLocalModalWindow(dialog, false); }
    bool closing() const override { return m_w.isClosing; }
    void saveText(const QString& text) override { save(&m_w, text); }

private:
    // The window's save takes text or its UTF-8 bytes, as it declares.
    template <typename Window>
    static void save(Window* w, const QString& text)
    {
        // Decided at compile time from the declared parameter: a QString does not convert to a
        // QByteArray by itself, so a SaveText that takes bytes fails the test and gets UTF-8.
        if constexpr (std::is_invocable_v<decltype(&Window::SaveText), Window*, const QString&>)
            w->SaveText(text);
        else
            w->SaveText(text.toUtf8());
    }

    winTerm& m_w;
};

}  // namespace

TerminalChart& winTerm::chart()
{
    // Even a call that only reads goes through here and makes the part, so code that must not
    // create a chart has to check the view mode first.
    if (!m_chart)
        m_chart = std::make_unique<TerminalChart>(std::make_unique<WinTermChartHost>(*this));
    return *m_chart;
}

void winTerm::DisplayChart(const QByteArray& text, bool limitsOnly) { chart().draw(text, limitsOnly); }
void winTerm::DisplayChartFromBuffer(bool limitsOnly) { chart().drawFromBuffer(limitsOnly); }
void winTerm::PrintGraph(QPainter* page) { chart().print(page); }
void winTerm::ZoomGraph(int step, bool restoreAutoLimits) { chart().zoom(step, restoreAutoLimits); }
void winTerm::DoCopyChartData(bool withTimeStamps) { chart().copyData(withTimeStamps); }
// The Figure argument is dropped here and in the menu events below, because the part asks its host
// for the figure.
void winTerm::figData_Open(Figure*) { chart().open(); }
bool winTerm::figData_ContextualMenuAction(Figure*, QAction* item) { return chart().contextMenuAction(item); }
bool winTerm::figData_ConstructContextualMenu(Figure*, QMenu* base, int, int) { return chart().buildContextMenu(base); }
void winTerm::figScrollX_ValueChanged(QScrollBar* bar) { chart().scrolledX(bar->value()); }
void winTerm::figScrollY_ValueChanged(QScrollBar* bar) { chart().scrolledY(bar->value()); }
