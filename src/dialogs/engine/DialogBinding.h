// DialogBinding: the table form in which a table-built dialog says which event of which
// control runs which of its handlers, and the one routine that connects such a table. A row
// naming a control array binds every member. A handler takes the control that raised the
// event (or nothing) and the event's own arguments; Open handlers run last, once every
// control is bound.
//
//   static const DialogBinding<WinFind> table[] = {
//       {"btnFind", DialogEvent::Action, &WinFind::btnFind_Action}, ...};
//   bindDialogEvents(this, m_controls, std::span(table));
#pragma once

#include "controls/FilteredField.h"
#include "controls/GroupRadioButton.h"
#include "controls/NewBevelButton.h"
#include "controls/OptionsWidgets.h"
#include "controls/RadioGroup.h"
#include "controls/SmartColorWell.h"
#include "controls/UpDownArrows.h"
#include "dialogs/engine/DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <span>
#include <stdexcept>
#include <variant>

// Forward declarations are enough here: the handler signatures use both types only through
// pointers.
class QAction;
class QPainter;

// Which kinds of control an event fits is fixed by the switch in bindDialogEvents. Any other
// pairing in a table compiles, and throws when the dialog is bound.
enum class DialogEvent {
    Action,           // a button pressed, a check box toggled, a radio button selected
    Change,           // a pop-up's row, a page list's current row, a radio group's selection
    SelectionChange,  // a list's selected rows
    TextChange,
    Up, Down,         // up-down arrows
    KeyDown,          // text fields and lists: true takes the key
    MouseDown,        // lists, bevel buttons, colour wells: true takes the press
    MenuSelected,
    ColorChange,
    DoubleClick,
    // Fits a control of any kind, since nothing is connected for it. A row naming a control array
    // runs its handler once for each member.
    Open,             // once, after every control is bound
    CellBackgroundPaint, CellTextPaint, HeaderBackgroundPaint,
};

// One row of a table, written as a plain aggregate. The handler's own signature picks the
// variant's alternative, so a row needs no cast. The signature is not checked against the event
// until binding.
template <class D>
struct DialogBinding {
    using Bare = void (D::*)();
    using Plain = void (D::*)(QWidget*);
    using Key = bool (D::*)(QWidget*, const QString&);
    using Mouse = bool (D::*)(QWidget*, int, int);
    using Menu = void (D::*)(QWidget*, QAction*);
    using Colour = void (D::*)(QWidget*, const QColor&);
    using Cell = void (D::*)(QWidget*, QPainter*, int, int, const QRect&);
    using Text = void (D::*)(QWidget*, QPainter*, int, int, const QRect&, OptionsCellStyle&);
    using Header = bool (D::*)(QWidget*, QPainter*, int, const QRect&);

    // The name without an index, read as Latin-1. The closures copy the handler and not the row,
    // so the table is needed only while bindDialogEvents runs.
    const char* control;
    DialogEvent event;
    // A void (D::*)(QWidget*) in a KeyDown row lands in Plain and compiles, yet it makes fetch
    // throw, because KeyDown takes Key alone.
    std::variant<Bare, Plain, Key, Mouse, Menu, Colour, Cell, Text, Header> handler;
};

// Signals are connected with d as context, so those connections end with d. The callback fields,
// such as KeyDown, hold a bare d and must not be called after it is gone. Two rows for the same
// signal both run, in table order, while a second row for a callback field replaces the first.
template <class D>
void bindDialogEvents(D* d, const DialogControls& controls, std::span<const DialogBinding<D>> table)
{
    using B = DialogBinding<D>;
    // Open handlers are gathered instead of run in place: one that changes a control would
    // otherwise miss the handlers bound by later rows.
    QList<std::function<void()>> opens;
    for (const B& b : table) {
        const QString name = QString::fromLatin1(b.control);
        QList<QWidget*> targets;
        // A single control is found without an index, an array's members as 0, 1, 2 and so on up
        // to the first gap. Indices must therefore be consecutive from 0: with 0, 1 and 3 in the
        // dialog, the search stops at 2 and member 3 stays unbound.
        if (QWidget* w = controls.control(name))
            targets << w;
        for (int i = 0; QWidget* w = controls.control(name, i); ++i)
            targets << w;
        // A misspelt name stops the dialog at once instead of leaving a control that does nothing.
        if (targets.isEmpty())
            throw std::logic_error("dialog bindings: no control " + name.toStdString());
        for (QWidget* w : targets) {
            // Builds the exception but leaves the throw to the caller, so that the compiler sees
            // each failing branch end there.
            const auto misfit = [&] {
                return std::logic_error("dialog bindings: event of " + name.toStdString() + " does not fit");
            };
            // The handler of an event that brings nothing but its control.
            const auto plain = [&]() -> std::function<void()> {
                // Both short forms are accepted wherever plain is used. The Bare form drops the
                // control, the Plain form keeps w, which tells an array's members apart.
                if (const auto* h = std::get_if<typename B::Bare>(&b.handler))
                    return [d, h = *h] { (d->*h)(); };
                if (const auto* h = std::get_if<typename B::Plain>(&b.handler))
                    return [d, w, h = *h] { (d->*h)(w); };
                throw misfit();
            };
            // The argument is a null pointer that only carries the type H and is never read.
            // Unlike plain, this accepts exactly one signature.
            const auto fetch = [&]<class H>(H*) -> H {
                if (const H* h = std::get_if<H>(&b.handler))
                    return *h;
                throw misfit();
            };
            switch (b.event) {
            // The order of the casts matters: a GroupRadioButton is also a QRadioButton, and would
            // be caught by the toggled branch if that came first. A check box runs its handler
            // when switched off as well as on.
            case DialogEvent::Action:
                if (auto* g = qobject_cast<GroupRadioButton*>(w))
                    QObject::connect(g, &GroupRadioButton::Action, d, plain());
                else if (auto* r = qobject_cast<QRadioButton*>(w))
                    QObject::connect(r, &QRadioButton::toggled, d, [run = plain()](bool on) {
                        // When the choice moves from A to B, both buttons emit toggled. Only B's
                        // call has on set, so the handler runs once for the change.
                        if (on)
                            run();
                    });
                else if (auto* c = qobject_cast<QCheckBox*>(w))
                    QObject::connect(c, &QCheckBox::toggled, d, plain());
                else if (auto* p = qobject_cast<QPushButton*>(w))
                    QObject::connect(p, &QPushButton::clicked, d, plain());
                else if (auto* n = qobject_cast<NewBevelButton*>(w))
                    QObject::connect(n, &NewBevelButton::Action, d, plain());
                else
                    throw misfit();
                break;
            // The new row that these Qt signals carry is dropped, so the handler has to read it
            // from the control. A change made by the program raises them too.
            case DialogEvent::Change:
                if (auto* c = qobject_cast<QComboBox*>(w))
                    QObject::connect(c, &QComboBox::currentIndexChanged, d, plain());
                else if (auto* l = qobject_cast<QListWidget*>(w))
                    QObject::connect(l, &QListWidget::currentRowChanged, d, plain());
                else if (auto* g = qobject_cast<RadioGroup*>(w))
                    QObject::connect(g, &RadioGroup::SelectionChanged, d, plain());
                else
                    throw misfit();
                break;
            case DialogEvent::SelectionChange:
                if (auto* l = qobject_cast<QListWidget*>(w))
                    QObject::connect(l, &QListWidget::itemSelectionChanged, d, plain());
                else if (auto* t = qobject_cast<QTreeWidget*>(w))
                    QObject::connect(t, &QTreeWidget::itemSelectionChanged, d, plain());
                else
                    throw misfit();
                break;
            case DialogEvent::TextChange:
                if (auto* f = qobject_cast<QLineEdit*>(w))
                    QObject::connect(f, &QLineEdit::textChanged, d, plain());
                else
                    throw misfit();
                break;
            case DialogEvent::Up:
            case DialogEvent::Down:
                // Up and Down have the same signature, so one connect serves both. The choice is
                // made now, while binding, and not when the arrow is pressed.
                if (auto* u = qobject_cast<UpDownArrows*>(w))
                    QObject::connect(u, b.event == DialogEvent::Up ? &UpDownArrows::Up : &UpDownArrows::Down, d,
                                     plain());
                else
                    throw misfit();
                break;
            // A callback field rather than a signal, because the control needs the handler's bool
            // back to know whether the key was taken.
            case DialogEvent::KeyDown: {
                const auto h = fetch(static_cast<typename B::Key*>(nullptr));
                auto run = [d, w, h](const QString& key) { return (d->*h)(w, key); };
                if (auto* f = qobject_cast<FilteredField*>(w))
                    f->KeyDown = run;
                else if (auto* o = qobject_cast<OptionsField*>(w))
                    o->KeyDown = run;
                else if (auto* l = qobject_cast<OptionsList*>(w))
                    l->KeyDown = run;
                else
                    throw misfit();
                break;
            }
            // Returns the handler's answer to the control in the same way as KeyDown, with the two
            // coordinates passed on unchanged.
            case DialogEvent::MouseDown: {
                const auto h = fetch(static_cast<typename B::Mouse*>(nullptr));
                auto run = [d, w, h](int x, int y) { return (d->*h)(w, x, y); };
                if (auto* l = qobject_cast<OptionsList*>(w))
                    l->MouseDown = run;
                else if (auto* n = qobject_cast<NewBevelButton*>(w))
                    n->MouseDown = run;
                else if (auto* s = qobject_cast<SmartColorWell*>(w))
                    s->MouseDown = run;
                else
                    throw misfit();
                break;
            }
            case DialogEvent::MenuSelected: {
                const auto h = fetch(static_cast<typename B::Menu*>(nullptr));
                if (auto* n = qobject_cast<NewBevelButton*>(w))
                    QObject::connect(n, &NewBevelButton::MenuSelected, d, [d, w, h](QAction* item) { (d->*h)(w, item); });
                else
                    throw misfit();
                break;
            }
            case DialogEvent::ColorChange: {
                // The cast comes before the choice of handler, since two forms fit here: Colour
                // receives the new colour, while a short form has to ask the control for it.
                auto* s = qobject_cast<SmartColorWell*>(w);
                if (!s)
                    throw misfit();
                if (const auto* h = std::get_if<typename B::Colour>(&b.handler))
                    QObject::connect(s, &SmartColorWell::ColorChange, d,
                                     [d, w, h = *h](const QColor& c) { (d->*h)(w, c); });
                else
                    QObject::connect(s, &SmartColorWell::ColorChange, d, plain());
                break;
            }
            case DialogEvent::DoubleClick:
                if (auto* l = qobject_cast<OptionsList*>(w))
                    l->DoubleClick = plain();
                else
                    throw misfit();
                break;
            case DialogEvent::Open:
                // plain() is evaluated here, so a handler that does not fit throws before any Open
                // handler has run.
                opens.append(plain());
                break;
            case DialogEvent::CellBackgroundPaint: {
                const auto h = fetch(static_cast<typename B::Cell*>(nullptr));
                auto* l = qobject_cast<OptionsList*>(w);
                if (!l)
                    throw misfit();
                l->CellBackgroundPaint = [d, w, h](QPainter* g, int r, int c, const QRect& cell) {
                    (d->*h)(w, g, r, c, cell);
                };
                break;
            }
            case DialogEvent::CellTextPaint: {
                const auto h = fetch(static_cast<typename B::Text*>(nullptr));
                auto* l = qobject_cast<OptionsList*>(w);
                if (!l)
                    throw misfit();
                // The style is passed on by reference, so what the handler writes to it reaches
                // the list's own object.
                l->CellTextPaint = [d, w, h](QPainter* g, int r, int c, const QRect& cell, OptionsCellStyle& s) {
                    (d->*h)(w, g, r, c, cell, s);
                };
                break;
            }
            case DialogEvent::HeaderBackgroundPaint: {
                const auto h = fetch(static_cast<typename B::Header*>(nullptr));
                auto* l = qobject_cast<OptionsList*>(w);
                if (!l)
                    throw misfit();
                // A header has no row number, and here the handler's bool goes back to the list,
                // unlike with the two cell events.
                l->HeaderBackgroundPaint = [d, w, h](QPainter* g, int c, const QRect& cell) {
                    return (d->*h)(w, g, c, cell);
                };
                break;
            }
            }
        }
    }
    // Runs in table order, within this call. If any row failed above, none of these handlers has
    // run.
    for (const std::function<void()>& open : opens)
        open();
}
