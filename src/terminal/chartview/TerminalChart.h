// TerminalChart: a terminal window's chart view. It draws the chart from the receive buffer
// at every refresh: one trace per column of numbers, by its ChartView,
// which parses only the bytes it has not seen; while the display is held the chart is only
// laid out, coloured and given its limits again. It owns the zoom state (ChartState), zooms
// and scrolls by the two bars and the wheel, builds and runs the figure's context menu,
// prints the figure and exports its data.
//
// The window is reached only through ChartHost: the settings, the receive buffer, the figure
// and its bars, the appearance, a refresh, the changed mark and the dialogs over it; the
// application through the preferences (date format) and services (help) it is given.
//
//   TerminalChart chart(std::make_unique<MyHost>(...), AppPrefs::current(), AppServices::current());
//   chart.open();                  // once the figure and its bars exist
//   chart.drawFromBuffer(false);   // at each refresh of the chart view
#pragma once

#include "terminal/chartview/ChartState.h"
#include "terminal/chartview/ChartView.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

struct AppPrefs;
class AppServices;
class CircularStringBuffer;
class Figure;
class QAction;
class QMenu;
class QPainter;
class QScrollBar;
class QWidget;
struct ChartSettings;
struct ReceiveSettings;

class ChartHost {
public:
    virtual ~ChartHost() = default;
    virtual ChartSettings& chartSettings() = 0;
    virtual const ReceiveSettings& receiveSettings() const = 0;  // the buffer's size bounds the parse
    virtual const CircularStringBuffer* receiveBuffer() const = 0;  // null: none yet
    virtual QDateTime runTime() const = 0;  // the first connection; invalid: none
    virtual Figure* figure() const = 0;
    virtual QScrollBar* scrollX() const = 0;
    virtual QScrollBar* scrollY() const = 0;
    virtual int contentWidth() const = 0;  // the window's content area
    virtual int figureLeft() const = 0;    // where the figure opens (the views' left edge)
    virtual bool dark() const = 0;         // the dark appearance
    virtual QColor highlight() const = 0;  // the selection colour
    virtual void refresh() = 0;            // redraws the view in use
    virtual void setChanged() = 0;         // the settings' unsaved mark
    // The dialogs' opener; a dialog shown over the window, not modal.
    virtual QWidget* terminalWidget() = 0;
    virtual void showDialog(QWidget* dialog) = 0;
    virtual bool closing() const = 0;
    virtual void saveText(const QString& text) = 0;  // appended to a file chosen in a dialog
};

class TerminalChart {
public:
    TerminalChart(std::unique_ptr<ChartHost> host, const AppPrefs* prefs, AppServices* services);
    ~TerminalChart();
    TerminalChart(const TerminalChart&) = delete;
    TerminalChart& operator=(const TerminalChart&) = delete;

    ChartState& state() { return m_state; }
    const ChartState& state() const { return m_state; }
    // The parse, the traces and their colours.
    ChartView& view() { return m_view; }
    Figure* figure() const;
    QScrollBar* scrollX() const;
    QScrollBar* scrollY() const;

    // ---- Drawing ----
    // The chart from the receive buffer: only the bytes that arrived since the last draw are
    // parsed, for at most kDrawParseNs. False: what came was not all read, a later draw goes on.
    bool drawFromBuffer(bool limitsOnly);
    // The chart with no data (the buffer kept: the next draw from it fills it again).
    void drawEmpty();
    static constexpr qint64 kDrawParseNs = 20'000'000;
    // The scheme's colours and the traces' colour cycle again, for the appearance now.
    void setColours();
    // The figure scaled to the page, on white.
    void print(QPainter* page);

    // ---- Zoom and scrolling (each caller redraws, the bars' handlers themselves) ----
    // step: -1 all (the levels back to 1, the automatic limits too when asked), 0 out X,
    // 1 in X, 2 out Y, 3 in Y, on the levels as they are.
    void zoom(int step, bool restoreAutoLimits);
    // One level in or out on an axis, then the window zoomed to it.
    void zoomX(bool in);
    void zoomY(bool in);
    void scrolledX(int value);
    void scrolledY(int value);

    // ---- The figure's events ----
    // Places the figure and its bars and binds the figure's mouse and wheel events.
    void open();
    bool mouseDown();
    bool mouseWheel(int deltaX, int deltaY);
    bool buildContextMenu(QMenu* base);
    // Runs the context menu's item; false when the window closed while a dialog opened.
    bool contextMenuAction(QAction* item);

    // ---- Data ----
    // The data as TAB-separated text (ChartExport), and that put on the clipboard.
    QString dataText(bool withTimeStamps);
    void copyData(bool withTimeStamps);
    // The settings words of the X-axis source.
    static int xSourceFromText(const QString& text);
    static QString xSourceText(int source);

    // The chart property dialogs for a terminal (set by their module); unset or null, nothing opens.
    static inline std::function<QWidget*(QWidget* terminal)> createChartProperties;
    static inline std::function<QWidget*(QWidget* terminal)> createTraceProperties;

private:
    bool drawChart(bool empty, bool limitsOnly);
    bool openDialog(const std::function<QWidget*(QWidget*)>& create);

    std::unique_ptr<ChartHost> m_host;
    const AppPrefs* const m_prefs;
    AppServices* const m_services;
    ChartState m_state;
    ChartView m_view;
};
