// Fitting a table-built window to the height of its screen: the pages, or what lies above the
// button bar, scroll inside the window.
#include "dialogs/engine/DialogControls.h"

#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// The least the scrolling area keeps of its height, in design pixels.
constexpr int kLeastScrollHeight = 120;

// Fits its window at every show, before the window is drawn.
class ShowFitter final : public QObject {
public:
    ShowFitter(QWidget* window, std::function<void()> fit) : QObject(window), m_fit(std::move(fit))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            m_fit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_fit;
};

}  // namespace

DialogControls::DialogControls() = default;

DialogControls::~DialogControls()
{
    delete m_fitter.data();
}

void DialogControls::watchShows(QWidget* window)
{
    delete m_fitter.data();
    m_fitter = new ShowFitter(window, [this, window] {
        fitHeight(window, availableHeight(window));
        if (window->testAttribute(Qt::WA_Moved)) {
            // A window placed on purpose stays wholly on its screen as it now is.
            keepOnScreen(window);
        } else if (qobject_cast<QDialog*>(window)) {
            // Where QDialog would centre it (over its opener, else on the screen), with room
            // for its frame: QDialog's own centring, held to the screen, leaves the client
            // area at the screen's top edge and the title bar above it.
            const QWidget* opener = window->parentWidget() ? window->parentWidget()->window() : nullptr;
            const QScreen* screen = opener ? opener->screen() : window->screen();
            const QRect over = opener ? opener->frameGeometry() : screen ? screen->availableGeometry() : QRect();
            placeCentred(window, over.center());
        }
    });
}

int DialogControls::availableHeight(const QWidget* window)
{
    const QMargins frame = frameAllowance(window);
    const QScreen* screen = screenFor(window, window->geometry().marginsAdded(frame));
    if (!screen)
        return QWIDGETSIZE_MAX;
    return screen->availableGeometry().height() - frame.top() - frame.bottom();
}

QWidget* DialogControls::scroller() const
{
    return m_fit ? m_fit->scroller.data() : nullptr;
}

void DialogControls::rebase(Placed& p)
{
    p.rect = p.widget->geometry();
    p.parentSize = p.widget->parentWidget()->size();
}

void DialogControls::makeScroller(QWidget* window)
{
    // The band that scrolls, in the window's coordinates: the pages (all lie where the first
    // is shown), else everything above the button bar.
    QList<Placed*> moved;
    QRect band;
    for (Placed& p : m_placed)
        if (p.row->kind == DialogKind::Page && p.widget->parentWidget() == window) {
            if (band.isNull())
                band = p.widget->geometry();
            moved << &p;
        }
    if (band.isNull()) {
        int bottom = window->height();
        for (const Placed& p : m_placed)
            if (inButtonBar(p, window))
                bottom = qMin(bottom, p.widget->geometry().top());
        band = QRect(0, 0, window->width(), bottom);
        for (Placed& p : m_placed)
            if (p.widget->parentWidget() == window && p.widget->geometry().top() < band.bottom())
                moved << &p;
    }

    m_fit = std::make_unique<Fit>();
    m_fit->window = window;
    auto* scroller = new QScrollArea(window);
    scroller->setObjectName(QStringLiteral("scrollArea"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidgetResizable(false);
    scroller->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // The canvas joins the window before the controls move into it: a control that passes
    // through another window loses its place in the focus chain.
    auto* canvas = new QWidget;
    canvas->resize(band.size());
    scroller->setWidget(canvas);
    for (Placed* p : moved) {
        QWidget* w = p->widget;
        const bool hidden = w->isHidden();
        const QRect at = w->geometry().translated(-band.topLeft());
        w->setParent(canvas);
        w->setGeometry(at);
        w->setVisible(!hidden);
        rebase(*p);
    }

    // The scroll bar goes right of the band; the window widens where it has no room for it,
    // and what stood right of the band moves with its right edge.
    const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    const QRect area(band.topLeft(), QSize(band.width() + bar, band.height()));
    const int wider = qMax(0, area.right() + 1 - window->width());
    const QSize size(window->width() + wider, window->height());
    for (Placed& p : m_placed) {
        if (p.widget->parentWidget() != window)
            continue;
        if (wider > 0 && p.widget->geometry().left() >= band.right())
            p.widget->move(p.widget->pos() + QPoint(wider, 0));
        p.rect = p.widget->geometry();
        p.parentSize = size;
    }
    m_fit->scroller = scroller;
    m_fit->canvas = canvas;
    m_fit->area = area;
    m_fit->canvasSize = canvas->size();
    m_fit->fitted = size;
    if (wider > 0) {
        if (window->maximumWidth() < QWIDGETSIZE_MAX)
            window->setMaximumWidth(qMin(QWIDGETSIZE_MAX, window->maximumWidth() + wider));
        window->setMinimumWidth(window->minimumWidth() + wider);
        window->resize(size);
    }
    scroller->setGeometry(area);
    scroller->show();

    // A control that takes the focus scrolls into view whole, by Tab or otherwise (Qt's own
    // ensureWidgetVisible shows only a field's text cursor).
    const QPointer<QScrollArea> watched(scroller);
    QObject::connect(qApp, &QApplication::focusChanged, scroller, [watched](QWidget*, QWidget* now) {
        QWidget* inside = watched ? watched->widget() : nullptr;
        if (!inside || !now || !inside->isAncestorOf(now))
            return;
        const QRect r(now->mapTo(inside, QPoint(0, 0)), now->size());
        if (r.height() >= watched->viewport()->height())
            watched->verticalScrollBar()->setValue(r.top());  // as much of it as there is room for
        else
            watched->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1, r.height() / 2 + 1);
    });
}

void DialogControls::fitHeight(QWidget* window, int maxHeight)
{
    const int built = window->height() + (m_fit ? m_fit->excess : 0);
    if (!m_fit && window->height() <= maxHeight)
        return;
    if (!m_fit)
        makeScroller(window);
    auto* scroller = static_cast<QScrollArea*>(m_fit->scroller.data());
    if (!scroller)
        return;
    const int most = qMax(0, scroller->height() + m_fit->excess - scaled(kLeastScrollHeight));
    const int excess = qBound(0, built - maxHeight, most);
    const int delta = excess - m_fit->excess;
    if (delta == 0)
        return;

    // The button bar and what else lies below the scrolling area moves up; what reaches
    // below it from above (the page list) gets shorter.
    const int bandBottom = scroller->geometry().bottom();
    for (Placed& p : m_placed) {
        if (p.widget->parentWidget() != window)
            continue;
        const QRect g = p.widget->geometry();
        if (g.top() > bandBottom)
            p.widget->move(g.topLeft() - QPoint(0, delta));
        else if (g.bottom() > bandBottom)
            p.widget->resize(g.width(), g.height() - delta);
        p.parentSize = QSize(window->width(), window->height() - delta);
        p.rect = p.widget->geometry();
    }
    m_fit->excess = excess;
    m_fit->area.setHeight(m_fit->area.height() - delta);
    const int height = window->height() - delta;
    m_fit->fitted = QSize(window->width(), height);
    if (window->minimumHeight() == window->maximumHeight()) {
        window->setMinimumHeight(0);
        window->setMaximumHeight(height);
        window->setMinimumHeight(height);
    } else {
        window->setMinimumHeight(qMin(window->minimumHeight(), height));
    }
    window->resize(window->width(), height);
    scroller->setGeometry(m_fit->area);
}
