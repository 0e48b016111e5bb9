// DialogControls: the controls of one table-built dialog. build() makes a widget per
// DialogRow (named after the row; a member of a control array also carries its index in the
// property "index"), gives it its parent, geometry, tooltip, caption and flags, and chains the
// focus through the rows' tab positions; control() finds it again by name and member index.
// Controls anchored to their parent's edges follow it through followParents().
//
//   m_controls.build(this, design.rows);
//   auto* ok = m_controls.as<QPushButton>("btnOK");
#pragma once

#include "dialogs/engine/DialogRow.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

class QButtonGroup;
class QWidget;

class DialogControls {
public:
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
    // for the window). Every control gets its geometry from here.
    static QRect geometryOf(const DialogRow& row, const DialogRow* container);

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

    QHash<QString, QWidget*> m_byKey;  // "name" or "name$index"
    QHash<const QWidget*, qsizetype> m_placeOf;
    QList<Placed> m_placed;            // table order
    QHash<QString, QButtonGroup*> m_groups;  // per control array
};
