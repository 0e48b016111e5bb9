// TerminalViews: a terminal window's data views as one part. It owns their run state
// (ViewState: the text area in use, pause and display switches, the scroll bookkeeping,
// Find's state) and the hex, raster and plain views' parts, and does the views' work:
// switching views, drawing from the receive buffer, pausing, clearing, scrolling, the mouse
// in the hex list, Find, Copy, the shared byte selection, the context menus and keyword
// colours. The window makes it with a ViewsHost, the receive pipeline it draws from and the
// application preferences it reads (none: the defaults), and calls it directly.
//
// The chart view is a part of its own; the part reaches it, the controls, the toolbar and
// the other commands of the window only through ViewsHost.
#pragma once

#include "terminal/receive/ReceiveStages.h"
#include "terminal/views/HexView.h"
#include "terminal/views/MadeViews.h"
#include "terminal/views/ViewState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct AppPrefs;
class MyStyleRun;
class NewEditField;
class PlainView;
class QAction;
class QImage;
class QMenu;
class QPainter;
class QScrollBar;
class QTableWidget;
class QTextEdit;
class QWidget;
class RasterView;
class ReceivePipeline;
struct SpecialCharOptions;
struct ReceiveSettings;
struct ViewSettings;

class ViewsHost {
public:
    virtual ~ViewsHost() = default;
    virtual ViewSettings& viewSettings() = 0;
    virtual const ReceiveSettings& receiveSettings() const = 0;
    // The window: the views' parent, the context of their deferred calls.
    virtual QWidget* window() = 0;
    virtual NewEditField* txtDataWrap() = 0;
    virtual NewEditField* txtDataNoWrap() = 0;
    virtual QTableWidget* listData() = 0;
    virtual QWidget* cvData() = 0;
    virtual QWidget* figData() = 0;
    virtual QScrollBar* figScrollX() = 0;
    virtual QScrollBar* figScrollY() = 0;
    // The accessors above make a view at its first call; these give it only if made.
    virtual MadeViews madeViews() = 0;
    // The views' left edge, where the hex list is.
    virtual int viewsLeft() = 0;
    // The menu item that shows a view (0 plain, 1 hex, 2 chart).
    virtual QAction* viewMenuItem(int view) = 0;
    // The Copy item reads "Copy with Time Stamps" (the chart's copy).
    virtual bool copyWithTimeStamps() = 0;
    // The special-character options the window's settings ask for.
    virtual SpecialCharOptions filterOptions() = 0;
    // The chart view from the receive buffer (limitsOnly: laid out and coloured, not read).
    // False: the chart read part of what the buffer holds, an update later goes on.
    virtual bool displayChart(bool limitsOnly) = 0;
    virtual void resetChartZoom() = 0;
    // The chart is zoomed in along X, so its X bar scrolls it.
    virtual bool chartZoomedX() = 0;
    virtual void copyChartData(bool withTimeStamps) = 0;
    virtual void updateViewButtons() = 0;
    virtual void updatePauseButtons() = 0;
    virtual void setChanged() = 0;
    // Ctrl + wheel: the font of a view (0 plain, 1 hex) by steps; true when it changed.
    virtual bool changeFontSize(int view, int steps) = 0;
    virtual bool portOpen() = 0;
    virtual void pasteText() = 0;
    virtual void saveText(const QByteArray& data) = 0;
    virtual void openFontSettings() = 0;
};

class TerminalViews : public ViewState, public ReceiveDisplay {
public:
    TerminalViews(std::unique_ptr<ViewsHost> host, ReceivePipeline& receive, const AppPrefs* prefs);
    ~TerminalViews() override;

    // ---- switching, pausing, redrawing (TerminalViews.cpp) ----
    void switchViewerMode(int view);
    // The view the window shows (the one that takes the keyboard), if it was made.
    QWidget* shownView() const;
    bool pauseDisplay() const override { return mPauseDisplay; }
    bool displayOn() const override { return DisplayON; }
    void pauseDisplay(bool pause);
    // The pause commands: with smart pause the view scrolls back a little or to its end.
    void doPauseDisplay(bool pause);
    void refresh();
    void clear() override;
    // Brings the active view up to date with the receive buffer.
    bool displayFromBuffer() override;
    // The plain and raster views make their text again in slices that draw little.
    bool goesOnAtOnce() const override;
    void openPlainView(NewEditField* view);
    void openHexList(QTableWidget* list);
    void openRasterCanvas(QWidget* canvas);

    // ---- the connection timer's tick (TerminalViews_tick.cpp) ----
    // Before the connection's steps: the active view's scroll position, keyword colours
    // again when the visible text moved, smart pause.
    void tick();
    // After them: redraws the active view when it changed.
    void redrawIfChanged();

    // ---- hex and raster (TerminalViews_hexraster.cpp) ----
    HexView& hex() { return mHexView; }
    const HexView& hex() const { return mHexView; }
    // The rows from the receive buffer, scrolled to the newest; or none (the buffer kept).
    void displayHex();
    void emptyHex();
    int maxNumHexChars();
    QString hexCellText(int row, int column) const { return mHexView.cellText(row, column); }
    bool hexBackgroundPaint(QTableWidget* list, QPainter* g, int row, int column);
    bool hexTextPaint(QTableWidget* list, QPainter* g, int row, int column);
    bool hexMouseDown(QTableWidget* list, int x, int y);
    void hexMouseDrag(QTableWidget* list, int x, int y);
    void hexMouseUp(QTableWidget* list);
    bool hexMouseWheel(QTableWidget* list, int deltaY);
    // The byte under a point of the hex list, measured as the view paints its cells.
    int hexByteAt(QTableWidget* list, int x, int y, bool includeBlank);
    // From the receive buffer; false when that draw did not reach the buffer's end.
    bool displayRaster();
    // The raster view's picture emptied (the next draw from the buffer fills it again).
    void emptyRaster();
    // The raster view's picture; null until the view first drew.
    const QImage& rasterPicture() const;
    void rasterPaint(QPainter* g);
    void rasterScaleFactorChanged();

    // ---- plain view (TerminalViews_plain.cpp) ----
    PlainView& plainView();
    // A selection in the plain view in use, also one beyond the lines its text area holds.
    bool plainHasSelection();
    QString plainSelectedText();
    // The selected text of one of the two text areas: the part's for the one in use.
    QString plainSelectedText(const QTextEdit* view);
    QString plainWholeText();
    // The text area emptied (the next draw from the buffer fills it again).
    void emptyPlain();
    void appendTextData(const QByteArray& data) override;
    void scrollTextArea();
    void homeDisplay() override;
    bool plainMouseWheel(NewEditField* view, int deltaX, int deltaY, bool sideways);
    void plainSelectionChanged(NewEditField* view);

    // ---- copy, find, selection, context menus, keywords (TerminalViews_copyfind.cpp) ----
    void copy();
    QByteArray hexSelection();
    // A row of the hex table as find reads it: its hex digits or its characters.
    QString hexRowText(int row, bool hexDigits) const;
    void find();
    // The shared byte selection: it is stored, and the plain view selects the same characters.
    void applySelection(int first, int last);
    bool plainContextMenu(NewEditField* view, QMenu* base);
    void plainContextMenuAction(NewEditField* view, QAction* item);
    bool hexContextMenu(QMenu* base);
    void hexContextMenuAction(QAction* item);
    void applyKeywordFormatting();

private:
    QByteArray filtered(const QByteArray& bytes);
    // After a find moved the view: a running display stays running.
    void keepDisplayRunningAfterFind(const QScrollBar* bar);
    void takeOverflow();
    void afterPlainDraw(QTextEdit* view);
    // The plain view to its end once keyword colours have settled after an update.
    void scrollToEndLater();
    // The hex list laid out for its width and font, showing the buffer's bytes or none.
    void drawHex(bool fromBuffer);
    bool smartPause() const;
    // What smart pause compares the active view's scroll position with: the end (where the
    // last update left it), what one line scrolls (the plain view's values are pixels), and
    // whether the plain view shows a window of the buffer scrolled away from its end.
    struct ScrollEnd {
        int end = 0;
        int line = 1;
        bool windowAway = false;
    };
    ScrollEnd scrollEnd() const;
    bool avoidFlicker() const;

    std::unique_ptr<ViewsHost> m_host;
    ReceivePipeline& m_receive;
    const AppPrefs* const m_prefs;
    HexView mHexView;
    std::unique_ptr<RasterView> mRasterView;  // made at the raster view's first draw
};
