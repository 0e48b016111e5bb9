// The views' placement when they open (all on top of each other where the hex view is),
// switching between them, pausing and resuming the display, redrawing, clearing and
// handing the received bytes or the buffer to the active view.
#include "terminal/views/TerminalViews.h"

#include "controls/AccessibleTextChanges.h"
#include "controls/Appearance.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/PlainViewText.h"
#include "terminal/views/RasterView.h"
#include "ui/Globals.h"

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <functional>
#include <utility>

namespace {

// Runs `settle` before the widgets it watches take a key, a click, the wheel or their context
// menu.
class SettleBeforeInput final : public QObject {
public:
    SettleBeforeInput(QObject* parent, std::function<void()> settle) : QObject(parent), m_settle(std::move(settle)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu: m_settle(); break;
        default: break;
        }
        return false;
    }

private:
    std::function<void()> m_settle;
};

}  // namespace

TerminalViews::TerminalViews(std::unique_ptr<ViewsHost> host, ReceivePipeline& receive, const AppPrefs* prefs)
    : m_host(std::move(host)), m_receive(receive), m_prefs(prefs)
{
}

bool TerminalViews::smartPause() const { return m_prefs && m_prefs->Pref_SmartPause; }
bool TerminalViews::avoidFlicker() const { return m_prefs && m_prefs->Pref_AvoidUIFlicker; }

TerminalViews::~TerminalViews() = default;

void TerminalViews::openHexList(QTableWidget* list)
{
    list->setAcceptDrops(true);
    list->move(list->x(), 0);
    list->resize(list->width(), list->height() - 1);
    const double share = 0.74;
    mHexView.setColumnWidths(list->width() * share - 10, list->width() * (1 - share) - 10);
    list->setColumnWidth(0, int(list->width() * share));
    list->setColumnWidth(1, list->width() - int(list->width() * share));
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setMouseTracking(false);
    mHexView.selection() = {-1, -1};
}

void TerminalViews::openRasterCanvas(QWidget* canvas)
{
    canvas->move(m_host->viewsLeft(), 0);
    canvas->resize(canvas->width(), canvas->height() - 1);
    canvas->setAcceptDrops(true);
    // The raster view's part and its picture are made by the first raster draw, at the
    // canvas's size: a window that never shows the raster view holds none.
}

// Both plain views open the same way: linked to the window, on the hex view's place, in
// the window's text font and colours, taking dropped files and text, with inner margins.
void TerminalViews::openPlainView(NewEditField* view)
{
    const ViewSettings& vs = m_host->viewSettings();
    view->move(m_host->viewsLeft(), view->y());
    view->setFont(terminalFont(vs.TextFont, vs.TextFontSize > 0 ? vs.TextFontSize : 12));
    Appearance::setTextColours(view, vs.TextFontColor, vs.TextBackgroundColor);
    view->setAcceptDrops(true);
    view->move(view->x(), 0);
    view->resize(view->width(), view->height() - 1);
    // Received text is never edited by the user: no undo history to grow with it.
    view->setUndoRedoEnabled(false);
    view->document()->setUndoRedoEnabled(false);
    Globals::SetMargin(view, 5, 0);
    // The text area holds a window of the buffer: its scroll bar at an edge moves the window,
    // and its own Copy and drags give the selection's text from the part.
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_host->window(),
                     [this] { plainView().scrolled(); });
    // A move of the window that such an edge queued runs before the next input there, which
    // then goes on from the moved window.
    auto* settle = new SettleBeforeInput(view, [this] { plainView().takeQueuedMove(); });
    for (QObject* w : {static_cast<QObject*>(view), static_cast<QObject*>(view->viewport()),
                       static_cast<QObject*>(view->verticalScrollBar())})
        w->installEventFilter(settle);
    view->setSelectionText([this, view] { return plainSelectedText(view); });
}

QWidget* TerminalViews::shownView() const
{
    const MadeViews made = m_host->madeViews();
    switch (m_host->viewSettings().ViewerMode) {
    case 1: return made.listData;
    case 2: return made.figData;
    case 3: return made.cvData;
    default: return txtData;
    }
}

void TerminalViews::switchViewerMode(int view)
{
    ViewSettings& vs = m_host->viewSettings();
    if (view < 0 || view > 3)
        view = 0;
    // The view shown is made if it was not; the others are left as they are.
    if (NewEditField* wrap = m_host->madeViews().txtDataWrap)
        wrap->hide();
    if (NewEditField* noWrap = m_host->madeViews().txtDataNoWrap)
        noWrap->hide();
    txtData = vs.WrapPlainText ? m_host->txtDataWrap() : m_host->txtDataNoWrap();
    QTableWidget* list = view == 1 ? m_host->listData() : m_host->madeViews().listData;
    if (view == 1 && list) {
        // The stored family when installed, else the desktop's fixed font, as the text views.
        const QFont f = terminalFont(vs.HexFont, vs.HexFontSize > 0 ? vs.HexFontSize : list->font().pointSize());
        if (f.family() != list->font().family() || f.pointSize() != list->font().pointSize())
            list->setFont(f);
    }

    QWidget* plain = txtData;
    QWidget* chart = view == 2 ? m_host->figData() : m_host->madeViews().figData;
    QWidget* raster = view == 3 ? m_host->cvData() : m_host->madeViews().cvData;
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
    if (QScrollBar* barX = m_host->madeViews().figScrollX)
        barX->setVisible(view == 2);
    if (QScrollBar* barY = m_host->madeViews().figScrollY)
        barY->setVisible(view == 2);
    showIf(raster, view == 3);

    // Ctrl+Shift+M steps on to the next of the three menu views (unless the user has
    // turned the menu shortcuts off).
    if (view < 3 && !(m_prefs && m_prefs->Pref_DisableShortCuts)) {
        const int next = (view + 1) % 3;
        for (int i = 0; i < 3; ++i)
            if (QAction* item = m_host->viewMenuItem(i))
                item->setShortcut(i == next ? QKeySequence(QStringLiteral("Ctrl+Shift+M")) : QKeySequence());
    }
    vs.ViewerMode = view;
    if (QWidget* focus = shownView(); focus && m_host->window()->isVisible())
        focus->setFocus();

    const int first = mHexView.selection().value(0, -1);
    const int last = mHexView.selection().value(1, -1);
    const CircularStringBuffer* buffer = m_receive.buffer();
    const qsizetype n = buffer ? buffer->length() : 0;
    const qint64 offset = buffer ? plainView().byteOffset() : 0;
    const qsizetype textLength =
        (txtData ? PlainViewText::charsBefore(txtData->document(), txtData->document()->characterCount() - 1) : 0)
        + offset;
    pauseDisplay(false);
    refresh();
    m_host->window()->update();
    m_host->updateViewButtons();
    if (n == textLength)
        applySelection(first, last);
    else
        applySelection(-1, -1);
    m_host->setChanged();
}

void TerminalViews::pauseDisplay(bool pause)
{
    mPauseDisplay = pause;
    if (pause)
        return;
    const ViewSettings& vs = m_host->viewSettings();
    const ReceiveSettings& rs = m_host->receiveSettings();
    QObject* context = m_host->window();
    const bool directAppend = vs.ViewerMode == 0 && (avoidFlicker() || rs.DirectRXtoTextDisplay);
    if (directAppend) {
        // Shown from the event loop when this runs inside a send.
        const QByteArray held = m_receive.takeHeldWhilePaused();
        if (!held.isEmpty() && DisplayON) {
            if (QThread::currentThread() == context->thread())
                appendTextData(held);
            else
                QTimer::singleShot(0, context, [this, held] { appendTextData(held); });
        }
        return;
    }
    m_receive.takeHeldWhilePaused();
    if (QThread::currentThread() == context->thread())
        refresh();
    else
        QTimer::singleShot(100, context, [this] { refresh(); });
}

void TerminalViews::doPauseDisplay(bool pause)
{
    pauseDisplay(pause);
    if (smartPause()) {
        if (pause) {
            // Two lines above the end (a target above the top is the top); a plain view
            // scrolled away from the buffer's end stays.
            QAbstractScrollArea* area = m_host->viewSettings().ViewerMode == 0
                                            ? static_cast<QAbstractScrollArea*>(txtData)
                                            : static_cast<QAbstractScrollArea*>(m_host->madeViews().listData);
            const ScrollEnd e = scrollEnd();
            if (area && !e.windowAway)
                area->verticalScrollBar()->setValue(qMax(0, e.end - 2 * e.line));
        } else if (txtData && txtData->textCursor().hasSelection()) {
            QTextCursor c = txtData->textCursor();
            c.movePosition(QTextCursor::End);
            txtData->setTextCursor(c);
        }
    }
    m_host->updatePauseButtons();
}

void TerminalViews::refresh()
{
    if (!m_receive.buffer())
        return;
    // A redraw from the whole buffer makes any collected update unneeded.
    m_receive.dropPendingDisplay();
    if (!displayFromBuffer())
        m_receive.displayLater();
}

void TerminalViews::clear()
{
    const ViewSettings& vs = m_host->viewSettings();
    const ReceiveSettings& rs = m_host->receiveSettings();
    if (m_receive.buffer())
        m_receive.buffer()->clear();
    m_receive.setLocalEchoColoured(false);
    mHexView.selection() = {-1, -1};
    m_receive.dropPendingDisplay();
    if (!DisplayON)
        return;
    // The view drawn empty, then (resumed) drawn again: a reader hears one change.
    const AccessibleTextChanges::Batch told(txtData);
    m_host->resetChartZoom();
    refresh();
    // In direct-append mode the view was not drawn from the buffer.
    if (txtData && vs.ViewerMode == 0 && (avoidFlicker() || rs.DirectRXtoTextDisplay)) {
        txtData->clear();
        plainView().invalidate();
    }
    doPauseDisplay(false);
    if (smartPause())
        LastScrollPos = -1;
}

// ---- dispatch ----

bool TerminalViews::displayFromBuffer()
{
    if (!m_receive.buffer())
        return true;
    if (!DisplayON)
        return true;
    takeOverflow();
    // Each view reads from the buffer only what it shows or has not seen.
    switch (m_host->viewSettings().ViewerMode) {
    case 0:
        break;
    case 1:
        if (!pauseDisplay())
            displayHex();
        return true;
    case 2:
        return m_host->displayChart(pauseDisplay());
    case 3:
        if (pauseDisplay())
            return true;
        return displayRaster();
    default:
        return true;
    }
    if (pauseDisplay() || !txtData)
        return true;
    QTextEdit* view = txtData;
    Globals::Freeze(view);
    plainView().update();
    afterPlainDraw(view);
    view->setUpdatesEnabled(true);  // painted from the event loop, not here
    return plainView().caughtUp();
}

bool TerminalViews::goesOnAtOnce() const
{
    const int view = m_host->viewSettings().ViewerMode;
    return view == 0 || view == 3;
}

// Moves the shared selection back by the bytes the buffer dropped since the last update.
void TerminalViews::takeOverflow()
{
    CircularStringBuffer* buffer = m_receive.buffer();
    if (pauseDisplay() || !buffer)
        return;
    const qint64 ov = buffer->overflowCount();
    if (ov > 0) {
        const QList<int>& sel = mHexView.selection();
        applySelection(int(qMax<qint64>(-1, sel.value(0) - ov)), int(qMax<qint64>(-1, sel.value(1) - ov)));
        buffer->resetOverflowCount();
    }
}
