// ChartDialogBinding: the table form in which the chart property dialogs say which event
// of which control runs which of their handlers, and the one routine that connects such a
// table. A row naming a control array binds every member. Open handlers run last, once
// every control is bound.
//
//   static const ChartDlgBinding<winTraceProperties> table[] = {
//       {"btnOK", ChartDlgEvent::Action, &winTraceProperties::btnOK_Action}, ...};
//   bindChartDialogEvents(this, std::span(table));
#pragma once

#include "controls/SmartColorWell.h"
#include "dialogs/chartprops/ChartDialogFrame.h"
#include "dialogs/chartprops/ChartDialogWidgets.h"
#include "dialogs/connoptions/OptionsWidgets.h"

#include <QComboBox>
#include <QPushButton>
#include <span>
#include <stdexcept>
#include <variant>

class QPainter;

// The event decides which handler signature a row must carry: KeyDown, ColorChange and the two
// paint events each have their own, and the rest take Plain.
enum class ChartDlgEvent { Action, Change, TextChange, Up, Down, KeyDown, ColorChange, Open, CellBackgroundPaint,
                           HeaderBackgroundPaint };

// One table row: a control name, an event and a member function of the dialog class D. Each
// signature begins with the control concerned, so one handler can serve a whole control array.
template <class D>
struct ChartDlgBinding {
    using Plain = void (D::*)(QWidget*);
    using Key = bool (D::*)(QWidget*, const QString&);
    using Colour = void (D::*)(QWidget*, const QColor&);
    using Cell = void (D::*)(QWidget*, QPainter*, int, int, const QRect&);
    using Header = bool (D::*)(QWidget*, QPainter*, int, const QRect&);

    const char* control;
    ChartDlgEvent event;
    // Must hold the alternative that belongs to the event; otherwise std::get throws
    // std::bad_variant_access when the row is bound.
    std::variant<Plain, Key, Colour, Cell, Header> handler;
};

// Needs the named controls to exist already. Handlers are copied out of the rows, so the table
// need not outlive the call. The dialog is the context object of the signal connections, which end
// with it.
template <class D>
void bindChartDialogEvents(D* d, std::span<const ChartDlgBinding<D>> table)
{
    using B = ChartDlgBinding<D>;
    QList<std::pair<QWidget*, typename B::Plain>> opens;
    for (const B& b : table) {
        const QString name = QString::fromLatin1(b.control);
        QList<QWidget*> targets;
        if (QWidget* w = d->control(name))
            targets << w;
        // Array members are taken from index 0 up to the first missing one: with 0, 1 and 3
        // present, only 0 and 1 are bound.
        for (int i = 0; QWidget* w = d->control(name, i); ++i)
            targets << w;
        // A misspelt name thus fails as soon as the dialog is built, not later as a control that
        // does nothing.
        if (targets.isEmpty())
            throw std::logic_error("chart dialog bindings: no control " + name.toStdString());
        for (QWidget* w : targets) {
            // The outer lambda may capture by reference because it is called at once. The one it
            // returns outlives the loop, so it copies the dialog, the control and the handler.
            auto plain = [&] {
                const auto h = std::get<typename B::Plain>(b.handler);
                return [d, w, h] { (d->*h)(w); };
            };
            switch (b.event) {
            case ChartDlgEvent::Action:
                // Action maps to a different signal for each type of control. The returned lambda
                // takes no parameters, so Qt drops the signal's arguments, such as the checked
                // state of clicked.
                if (auto* r = qobject_cast<GroupRadioButton*>(w))
                    QObject::connect(r, &GroupRadioButton::Action, d, plain());
                else if (auto* p = qobject_cast<QPushButton*>(w))
                    QObject::connect(p, &QPushButton::clicked, d, plain());
                break;
            case ChartDlgEvent::Change:
                // Change means a new index for a combo box and a new selection for a list.
                if (auto* c = qobject_cast<QComboBox*>(w))
                    QObject::connect(c, &QComboBox::currentIndexChanged, d, plain());
                else if (auto* l = qobject_cast<OptionsList*>(w))
                    QObject::connect(l, &QTreeWidget::itemSelectionChanged, d, plain());
                break;
            case ChartDlgEvent::TextChange:
                // This cast and those in the cases below are unchecked, so the row must name a
                // control of the matching type.
                QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, d, plain());
                break;
            case ChartDlgEvent::Up:
                QObject::connect(static_cast<UpDownArrows*>(w), &UpDownArrows::Up, d, plain());
                break;
            case ChartDlgEvent::Down:
                QObject::connect(static_cast<UpDownArrows*>(w), &UpDownArrows::Down, d, plain());
                break;
            case ChartDlgEvent::KeyDown: {
                const auto h = std::get<typename B::Key>(b.handler);
                // KeyDown is a single slot, not a signal: a later row for the same field replaces
                // the earlier handler. The handler's bool goes back to the field.
                static_cast<OptionsField*>(w)->KeyDown = [d, w, h](const QString& key) { return (d->*h)(w, key); };
                break;
            }
            case ChartDlgEvent::ColorChange: {
                const auto h = std::get<typename B::Colour>(b.handler);
                QObject::connect(static_cast<SmartColorWell*>(w), &SmartColorWell::ColorChange, d,
                                 [d, w, h](const QColor& c) { (d->*h)(w, c); });
                break;
            }
            case ChartDlgEvent::Open:
                // Only collected here, since an Open handler may change controls whose rows have
                // not been bound yet.
                opens.append({w, std::get<typename B::Plain>(b.handler)});
                break;
            case ChartDlgEvent::CellBackgroundPaint: {
                const auto h = std::get<typename B::Cell>(b.handler);
                // Assigned like KeyDown, so a list has one cell painter at a time; the handler
                // gets the list as its first argument.
                static_cast<OptionsList*>(w)->CellBackgroundPaint = [d, w, h](QPainter* g, int r, int c,
                                                                             const QRect& cell) {
                    (d->*h)(w, g, r, c, cell);
                };
                break;
            }
            case ChartDlgEvent::HeaderBackgroundPaint: {
                const auto h = std::get<typename B::Header>(b.handler);
                static_cast<OptionsList*>(w)->HeaderBackgroundPaint = [d, w, h](QPainter* g, int c, const QRect& cell) {
                    return (d->*h)(w, g, c, cell);
                };
                break;
            }
            }
        }
    }
    // Runs in table order, and by ascending index within an array. Changes made here already
    // trigger the handlers bound above.
    for (const auto& [w, h] : opens)
        (d->*h)(w);
}
