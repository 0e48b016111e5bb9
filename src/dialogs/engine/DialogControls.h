// DialogControls: the controls of one table-built dialog. build() makes a widget per
// DialogRow (named after the row; a member of a control array also carries its index in the
// property "index"), gives it its parent, geometry, tooltip, caption and flags, and chains the
// focus in reading order; control() finds it again by name and member index. Controls
// anchored to their parent's edges follow it through followParents().
//
// The focus goes through the page list first, then each page, then the rest of the window,
// and last the button bar (the window's push buttons on the line of its default or cancel
// button); within each, by lines from the top and along each line from the left, as the
// rows' rectangles lie. A row's tab position only says whether it takes the focus at all.
//
// The tables are laid out for a 12-pixel system font (9 pt at 96 dpi). With a larger font
// build() scales the whole table, and the window's size and size limits, by one factor: the
// font's size over the design size, raised where a caption would still not fit its control.
// At the design size (or below) the geometry is exactly the table's.
//
// A window taller than the screen it shows on leaves room for its frame: fitHeight(), which
// build() arranges for every show, puts the pages (in a window without pages, what lies above
// the button bar) in a scrolling area as much shorter as needed; the button bar moves up, the
// page list gets shorter, and a control that takes the focus inside scrolls into view.
//
// Each control that takes the focus gets an accessible name from the table: a field the label
// left of it on its line (or just above it), which also becomes the label's buddy; a field
// without one its tooltip's title line; a button its caption. Where two controls of the
// window would share a name, the title of the group box that holds each is added.
//
//   m_controls.build(this, design.rows);
//   auto* ok = m_controls.as<QPushButton>("btnOK");
#pragma once

#include "dialogs/engine/DialogRow.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QButtonGroup;
class QWidget;

class DialogControls {
public:
    DialogControls();
    ~DialogControls();
    DialogControls(const DialogControls&) = delete;
    DialogControls& operator=(const DialogControls&) = delete;

    // Makes the rows' controls inside `window`, in table order; `made` runs for each right
    // after it is made and placed. A row naming a parent that is not above it is an error.
    void build(QWidget* window, std::span<const DialogRow> rows,
               const std::function<void(QWidget*, const DialogRow&)>& made = {});

    // The control of that name (and member index); null when there is none.
    QWidget* control(const QString& name, int index = kDialogNoIndex) const;
    // The same as the class its accessor returns; a control of another class is a table error.
    template <class T>
    T* as(const char* name, int index = kDialogNoIndex) const
    {
        QWidget* w = control(QString::fromLatin1(name), index);
        if (!w)
            return nullptr;
        if (T* t = qobject_cast<T*>(w))
            return t;
        throw std::logic_error(std::string("dialog: control ") + name + " is not of its accessor's class");
    }
    // The controls in table order.
    QList<QWidget*> controls() const;
    // The row a control was made from; null for a widget that is not one of them.
    const DialogRow* rowOf(const QWidget* w) const;

    // Where a row's rectangle puts its control inside its parent (the row `container`, null
    // for the window), at a scale factor. Every control gets its geometry from here.
    static QRect geometryOf(const DialogRow& row, const DialogRow* container, double scale = 1.0);

    // The pixel size of the font the tables were laid out for.
    static constexpr double kDesignFontPixels = 12.0;
    // The factor the window's font asks for: its pixel size over the design size, at least 1.
    static double fontScale(const QWidget* window);
    // The factor build() laid the table out at, and design pixels at that factor, for what a
    // dialog places or sizes outside its table.
    double scale() const { return m_scale; }
    int scaled(int designPixels) const;
    QSize scaled(const QSize& designSize) const;
    QRect scaled(const QRect& designRect) const;

    // Makes the window at most maxHeight tall (no shorter than it was built) as the header
    // says; again with a larger maxHeight it grows back.
    void fitHeight(QWidget* window, int maxHeight);
    // The height the window may have on the screen it is about to show on, its frame left out.
    static int availableHeight(const QWidget* window);
    // The scrolling area fitHeight() made; null while the window fits as built.
    QWidget* scroller() const;

    // Moves a control and keeps the new place as its place for followParents().
    void moveControl(QWidget* w, const QPoint& topLeft);
    // Lays the controls out again after parents changed size: each control keeps its place
    // relative to the edges its row anchors it to.
    void followParents();

private:
    struct Placed {
        QWidget* widget;
        const DialogRow* row;
        QRect rect;        // at the parent's size when it was placed
        QSize parentSize;  // that size
    };
    QWidget* make(const DialogRow& row);
    void apply(QWidget* w, const DialogRow& row);
    void chainFocus(QWidget* window);
    // The smallest factor at which every caption of the made controls fits its control.
    double captionScale(const QList<std::pair<QWidget*, const DialogRow*>>& made) const;
    void scaleWindow(QWidget* window) const;
    void nameControls();
    // A push button of the window on the line of its default or cancel button.
    bool inButtonBar(const Placed& p, const QWidget* window) const;
    // The scrolling area, its canvas and the controls moved into it.
    void makeScroller(QWidget* window);
    // Fits the window at every show (DialogFit.cpp).
    void watchShows(QWidget* window);
    // The placed control's current geometry and parent size become its place.
    void rebase(Placed& p);

    double m_scale = 1.0;

    struct Fit {
        QWidget* window = nullptr;
        QPointer<QWidget> scroller;  // a QScrollArea
        QPointer<QWidget> canvas;
        QRect area;        // the scroller's geometry at the window's size `fitted`
        QSize canvasSize;  // at that size
        QSize fitted;
        int excess = 0;    // how much shorter than built
    };
    std::unique_ptr<Fit> m_fit;
    QPointer<QObject> m_fitter;  // fits the window at each show

    QHash<QString, QWidget*> m_byKey;  // "name" or "name$index"
    QHash<const QWidget*, qsizetype> m_placeOf;
    QList<Placed> m_placed;            // table order
    QHash<QString, QButtonGroup*> m_groups;  // per control array
};
