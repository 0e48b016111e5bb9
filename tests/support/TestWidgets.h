// Small widget helpers shared by the tests: synthetic left-button mouse, wheel, drop and
// context-menu events, delivered as the window system would deliver them to the widget, clicks
// stamped with the time as a desktop's are (so a quick second one is a double click), a
// context menu run and closed again, a row
// chosen in a pop-up list, a dark palette, the exclusive set of a radio button and a count of
// a window's raises and a widget that acts on a key.
#pragma once

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QApplication>
#include <QComboBox>
#include <QColor>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPalette>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace TestWidgets {

// Sends a left-button press, move or release at p (widget coordinates).
inline void mouse(QWidget* w, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A left click at p (widget coordinates) as the window system hands it to the application:
// through the widget's window, stamped with the time now, so that one that comes soon after
// the last (within the desktop's double-click interval) arrives as the second click of a
// double click, as a person's does. Delivered at once: what it queued has not run yet.
inline void platformClick(QWidget* w, QPoint p)
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    // Far above the stamps QTest gives its own clicks, whatever the machine's uptime.
    const int now = int(100'000'000 + clock.elapsed());
    QWidget* top = w->window();
    QWindow* window = top->windowHandle();
    QTEST_ASSERT(window);
    const QPointF local = w->mapTo(top, p);
    const QPointF global = w->mapToGlobal(p);
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, now);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, now);
}

// Turns the wheel by `steps` notches at p (y > 0: away from the user).
inline void wheel(QWidget* w, QPoint p, QPoint steps)
{
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), steps * 120, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// Drags `data` onto the middle of w and drops it there.
inline void drop(QWidget* w, const QMimeData* data)
{
    const QPoint at(w->width() / 2, w->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    QDropEvent e(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Asks w for its context menu at p, as a right click does, and chooses the enabled item
// with that caption (Return on it); false, with the menu closed, when there is none.
inline bool chooseFromContextMenu(QWidget* w, const QString& caption, QPoint p)
{
    bool chosen = false;
    QTimer::singleShot(0, w, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* item : menu->actions())
            if (item->text() == caption && item->isEnabled()) {
                menu->setActiveAction(item);
                chosen = true;
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &click);
    return chosen;
}

// Opens w's context menu at p as a right click does and closes it again from a timer while
// its loop runs (a real nested loop that ends by itself); whether a menu showed.
inline bool runContextMenu(QWidget* w, QPoint p = QPoint(5, 5))
{
    bool shown = false;
    QTimer::singleShot(30, w, [&shown] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            shown = true;
            menu->close();
        }
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
    return shown;
}

// Chooses a row of a pop-up list as a person does: opens its list, moves to the row and
// takes it with Return.
inline void chooseRow(QComboBox* box, int row)
{
    box->showPopup();
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(box->model()->index(row, box->modelColumn(), box->rootModelIndex()));
    QTest::keyClick(list, Qt::Key_Return);
}

inline QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::WindowText, Qt::white);
    return p;
}

// The exclusive set of radio buttons a button is in, as Qt counts it (its button group, else
// the auto-exclusive buttons beside it); empty when it is in none.
inline QList<QAbstractButton*> radioSetOf(QRadioButton* radio)
{
    if (radio->group())
        return radio->group()->exclusive() ? radio->group()->buttons() : QList<QAbstractButton*>{};
    QList<QAbstractButton*> set;
    if (radio->autoExclusive() && radio->parentWidget())
        for (QRadioButton* r : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (r->autoExclusive() && !r->group())
                set << r;
    return set;
}

// Counts the raises a window gets (each reaches it as a z-order change), once installed as
// its event filter.
class RaiseCounter : public QObject {
public:
    int raises = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        return false;
    }
};

// A widget that runs `act` when a key reaches it: work done in answer to the user's key, as
// the application delivers one (QTest::keyClick(actor, Qt::Key_A)).
class KeyActor : public QWidget {
public:
    explicit KeyActor(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    std::function<void()> act = [] {};

protected:
    void keyPressEvent(QKeyEvent*) override { act(); }
};

} // namespace TestWidgets
