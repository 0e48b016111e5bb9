/*
 * Offers free functions for windows, views, item lists and small values, which keep no state of
 * their own between calls. Staying on top, flashing and revealing a file go through
 * seams().desktop(); activation is tried through X11Focus first and then by the toolkit. Windows()
 * supplies the candidates from which the handle form of BringToFront picks one for the widget
 * form. Freeze and UnFreeze belong together as a pair. A null widget throws std::invalid_argument
 * where the work needs one, while TopMost ignores it.
 */
#include "ui/Globals.h"

#include "controls/TerminalFont.h"
#include "platform/Desktop.h"
#include "platform/ModalBlock.h"
#include "platform/Seams.h"
#include "platform/X11Focus.h"
#include "ui/WindowRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QTextFrame>
#include <QWindow>
#include <algorithm>
#include <stdexcept>

namespace Globals {

// Minimised windows are included, since Qt counts them as visible. The order follows
// topLevelWindows(); a widget without a window handle gets index -1 and so comes first.
QList<QWidget*> Windows()
{
    const QWindowList order = QGuiApplication::topLevelWindows();
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (!w->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        out << w;
    }
    std::stable_sort(out.begin(), out.end(), [&order](QWidget* a, QWidget* b) {
        return order.indexOf(a->windowHandle()) < order.indexOf(b->windowHandle());
    });
    return out;
}

void TopMost(QWidget* window, bool on)
{
    if (window)
        seams().desktop().setStayOnTop(window, on);
}

bool TopMostWindowsExist()
{
    const WindowRegistry* windows = WindowRegistry::current();
    return windows && !windows->terminalsKeptOnTop().isEmpty();
}

// show() comes early because a window never shown may have no native handle for the activation to
// use. Clearing the minimised bit alone keeps the others, so a maximised window comes back
// maximised.
void BringToFront(QWidget* window, quint32 time)
{
    if (!window)
        throw std::invalid_argument("BringToFront: no window");
    if (!window->isVisible())
        window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    // A window that a modal window blocks cannot take the keys: the modal window comes over it
    // with them, and it alone is told to a screen reader.
    if (QWidget* modal = ModalBlock::blocker(window)) {
        window = modal;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
    }
    // Asked of the desktop as the user's request, at its time: the toolkit's own request
    // carries the time of the last event it saw, which may be older than the user's last
    // change of focus.
    if (!X11Focus::activate(window->windowHandle(), time))
        window->activateWindow();
}

void BringToFront(qint64 nativeHandle)
{
    for (QWidget* w : Windows())
        if (qint64(w->winId()) == nativeHandle) {
            BringToFront(w);
            return;
        }
}

void FlashWindowExWFS(QWidget* window, int count)
{
    if (!window)
        throw std::invalid_argument("FlashWindowExWFS: no window");
    // The desktop decides how often it flashes; it stops once the window is activated.
    Q_UNUSED(count);
    seams().desktop().flash(window);
}

void Reveal(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    seams().desktop().revealInFolder(path);
}

// Updates are a switch, not a count: one UnFreeze ends any number of Freeze calls. A path that
// skips UnFreeze leaves the view unpainted.
void Freeze(QWidget* view)
{
    if (!view)
        throw std::invalid_argument("Freeze: no view");
    view->setUpdatesEnabled(false);
}

void UnFreeze(QWidget* view)
{
    if (!view)
        throw std::invalid_argument("UnFreeze: no view");
    view->setUpdatesEnabled(true);
    view->repaint();
}

void SetMargin(QAbstractScrollArea* textArea, int left, int right)
{
    if (!textArea)
        throw std::invalid_argument("SetMargin: no text area");
    if (auto* edit = qobject_cast<QTextEdit*>(textArea)) {
        // Reading the format first keeps the frame's other properties, such as its top and bottom
        // margins.
        QTextFrameFormat f = edit->document()->rootFrame()->frameFormat();
        f.setLeftMargin(left);
        f.setRightMargin(right);
        edit->document()->rootFrame()->setFrameFormat(f);
        return;
    }
    // This replaces whatever style sheet the widget had of its own.
    textArea->setStyleSheet(QStringLiteral("padding-left: %1px; padding-right: %2px;").arg(left).arg(right));
}

// Bytes run from 0 to 255, zero included, so the length must be taken from size(). An n of 0 or
// less gives an empty array.
QByteArray RndStr(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(QRandomGenerator::global()->bounded(256)));
    return out;
}

// max_element returns end() for an empty list, which must not be dereferenced, so that case
// throws; Min does the same.
double Max(const QList<double>& values)
{
    if (values.isEmpty())
        throw std::out_of_range("Max of no values");
    return *std::max_element(values.begin(), values.end());
}

double Min(const QList<double>& values)
{
    if (values.isEmpty())
        throw std::out_of_range("Min of no values");
    return *std::min_element(values.begin(), values.end());
}

void DeleteSelectedRows(QAbstractItemView* list, bool selectNext)
{
    if (!list)
        throw std::invalid_argument("DeleteSelectedRows: no list");
    QAbstractItemModel* model = list->model();
    QItemSelectionModel* selection = list->selectionModel();
    if (!model || !selection)
        return;
    QList<int> rows;
    for (const QModelIndex& i : selection->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    const int first = rows.front();
    // From the bottom up, so the row numbers still to come stay right: with rows 1 and 3, removing
    // 1 first would turn 3 into 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        model->removeRow(*it);
    if (!selectNext)
        return;
    // Of five rows, losing 1 and 3 leaves three, and min(1, 2) selects row 1; losing 3 and 4 gives
    // min(3, 2), the new last row. An emptied list gives -1 and no selection.
    const int row = std::min(first, model->rowCount() - 1);
    selection->clearSelection();
    if (row >= 0) {
        const QModelIndex index = model->index(row, 0);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

bool FontAvailable(const QString& name)
{
    return fontFamilyInstalled(name);
}

} // namespace Globals
