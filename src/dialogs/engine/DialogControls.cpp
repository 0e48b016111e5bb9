/*
 * Turns a table of DialogRow entries into live widgets and keeps them in place as their parents
 * grow. build makes and sets up each widget, chooses one scale for the whole dialog from the font
 * and the captions, places everything, and then derives the tab order and the accessible names.
 * m_byKey finds a widget by name and index; m_placeOf leads from a widget to its entry in
 * m_placed, which holds its row, its rectangle and its parent's size at placing. moveControl and
 * followParents work from those entries, so they have an effect on controls only after build.
 * Entries point into the table, which therefore has to outlive this object.
 */
#include "dialogs/engine/DialogControls.h"

#include "controls/AccessibleItemView.h"
#include "controls/GroupRadioButton.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "controls/OptionsWidgets.h"
#include "controls/RadioGroup.h"
#include "controls/ReturnPressesButton.h"
#include "controls/SmartColorWell.h"
#include "controls/UpDownArrows.h"
#include "formats/ReadableColour.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>

namespace {

// Member 2 of an array "page" gets the key "page$2". A row's parent field is looked up as such a
// key, so a child of that member names its parent "page$2".
QString dialogKey(const QString& name, int index)
{
    return index == kDialogNoIndex ? name : name + u'$' + QString::number(index);
}

// Caps both the scale asked for by the font and the one asked for by the captions.
constexpr double kMaxScale = 4.0;

// The widest line of a caption; a mnemonic's ampersand takes no room.
int captionAdvance(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = qMax(widest, fm.size(Qt::TextShowMnemonic, line).width());
    return widest;
}

// A list's column widths with the pixel entries scaled; shares ("63%") and "*" stay.
QString scaledColumnWidths(const QString& widths, double scale)
{
    if (scale == 1.0)
        return widths;
    QStringList parts = widths.split(u',');
    for (QString& part : parts) {
        bool pixels = false;
        // "63%" and "*" fail to parse as whole numbers and pass through. At scale 1.5, "120,63%,*"
        // becomes "180,63%,*".
        const int v = part.trimmed().toInt(&pixels);
        if (pixels)
            part = QString::number(std::lround(v * scale));
    }
    return parts.join(u',');
}

// In design units, before scaling, so that order and lines come out the same at every scale.
QRect rowRect(const DialogRow& row)
{
    return {row.left, row.top, row.width, row.height};
}

// Two controls share a line when their tops lie within half the smaller height.
bool sameLine(const QRect& a, const QRect& b)
{
    // Tops of 10 and 18 with heights of 20 and 24 differ by 8, within the limit of 10, and share a
    // line. With tops of 10 and 21 they do not.
    return qAbs(a.top() - b.top()) <= qMin(a.height(), b.height()) / 2;
}

// Reading order: lines from the top, each line from the left. A line is the control highest
// up with the controls whose tops lie near its own.
template <class T, class RectOf>
void sortReadingOrder(QList<T>& items, RectOf rectOf)
{
    // Sorting by top first lets the loop below stop at the first control that does not fit the
    // line. Being stable, the sort leaves equal tops in table order.
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return rectOf(a).top() < rectOf(b).top(); });
    for (qsizetype start = 0; start < items.size();) {
        qsizetype end = start + 1;
        // Compared with the line's first control and not with the previous one, so a staircase
        // does not merge into one line. With heights of 20 and tops of 0, 8 and 16, the third
        // starts a new line.
        while (end < items.size() && sameLine(rectOf(items.at(start)), rectOf(items.at(end))))
            ++end;
        std::stable_sort(items.begin() + start, items.begin() + end,
                         [&](const T& a, const T& b) { return rectOf(a).left() < rectOf(b).left(); });
        start = end;
    }
}

// Text in lines as one line: each line ends a sentence, empty lines go.
QString readableText(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList sentences;
    for (const QString& line : text.split(lineEnd)) {
        const QString simple = line.simplified();
        if (simple.isEmpty())
            continue;
        // "Save" above "Writes the file" becomes "Save. Writes the file". Empty lines were
        // skipped, so last() has a character to look at, and the final line gets no added full
        // stop.
        if (!sentences.isEmpty() && !QStringLiteral(".:;,!?").contains(sentences.last().back()))
            sentences.last() += u'.';
        sentences << simple;
    }
    return sentences.join(u' ');
}

// A list whose selected row stays selected whatever the user clicks.
class KeepSelectionList : public OptionsList {
public:
    using OptionsList::OptionsList;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        const QItemSelectionModel::SelectionFlags flags = OptionsList::selectionCommand(index, event);
        // A click beside the rows brings an invalid index, and Ctrl with a click on the selected
        // row asks for Deselect. Both would leave the list without a selection, so both are turned
        // into no change.
        if (!index.isValid() || (flags & QItemSelectionModel::Deselect))
            return QItemSelectionModel::NoUpdate;
        return flags;
    }
};

}  // namespace

// Rows are taken in table order, so a container must come before what it holds. The made callback
// runs once a control has its geometry, but before focus and names are worked out: a text or focus
// policy set there still counts for those, though no longer for the scale. Throws std::logic_error
// on a missing parent or an unknown kind.
void DialogControls::build(QWidget* window, std::span<const DialogRow> rows,
                           const std::function<void(QWidget*, const DialogRow&)>& made)
{
    // Made first, placed once every caption is known: the scale depends on them.
    QList<std::pair<QWidget*, const DialogRow*>> list;
    list.reserve(qsizetype(rows.size()));
    for (const DialogRow& row : rows) {
        QWidget* w = make(row);
        const QString name = QString::fromLatin1(row.name);
        w->setObjectName(name);
        if (row.index != kDialogNoIndex)
            w->setProperty("index", row.index);
        const QString parentKey = QString::fromLatin1(row.parent);
        QWidget* parent = parentKey.isEmpty() ? window : m_byKey.value(parentKey);
        // Also reached when a child is listed ahead of its container, as m_byKey knows only the
        // rows handled so far.
        if (!parent)
            throw std::logic_error("dialog table: no parent " + parentKey.toStdString() + " for " + row.name);
        // A second row with the same name and index takes over the key. The earlier widget stays
        // in m_placed but can no longer be looked up.
        m_byKey.insert(dialogKey(name, row.index), w);
        // The parent is set before apply, which derives small fonts and the red label colour from
        // the font and palette the widget inherits.
        w->setParent(parent);
        apply(w, row);
        // Qt's automatic exclusivity spans every radio button below the parent, nested
        // canvases included: such a control array is a button group of its own instead.
        if (row.kind == DialogKind::RadioButton && (row.flags & DialogFlag::ButtonGroup)) {
            // A reference into the map, so the group made for the first member is found by the
            // later ones. The window owns the group, and the row's index becomes the button's id.
            QButtonGroup*& group = m_groups[name];
            if (!group)
                group = new QButtonGroup(window);
            group->addButton(static_cast<QAbstractButton*>(w), row.index);
        }
        list.append({w, &row});
    }

    // The larger demand wins, up to the cap: a font scale of 1.2 and a caption scale of 1.35 give
    // 1.35, while a caption scale of 5 gives 4. fontScale is at least 1, so a dialog never shrinks
    // below its design.
    m_scale = qMin(kMaxScale, qMax(fontScale(window), captionScale(list)));
    // Must come before the placing, which records the window's size as the base for later growth.
    scaleWindow(window);
    for (const auto& [w, row] : list) {
        QWidget* parent = w->parentWidget();
        // The parent's row is already known to rowOf here, because parents come earlier in the
        // list. The window has no row and passes null.
        const QRect rect = geometryOf(*row, parent == window ? nullptr : rowOf(parent), m_scale);
        w->setGeometry(rect);
        m_placeOf.insert(w, m_placed.size());
        // The parent has its final size by now, being placed earlier in this loop. followParents
        // measures growth against this size.
        m_placed.append({w, row, rect, parent->size()});
        // For a list box the items field holds the column widths, not entries.
        if (row->kind == DialogKind::ListBox)
            static_cast<OptionsList*>(w)->setColumnWidths(scaledColumnWidths(QString::fromLatin1(row->items), m_scale));
        if (made)
            made(w, *row);
    }
    chainFocus(window);
    nameControls();
    watchShows(window);
}

// Rows give coordinates relative to their page, or to the window outside pages, even inside nested
// containers. Qt wants them relative to the direct parent, hence the shift at the end.
QRect DialogControls::geometryOf(const DialogRow& row, const DialogRow* container, double scale)
{
    // Edges rather than sizes are scaled, so that neighbours stay neighbours.
    const auto edge = [scale](int v) { return scale == 1.0 ? v : int(std::lround(v * scale)); };
    // The corner QRect takes is the last pixel inside, so 1 is subtracted. At scale 1.5, left 10
    // and width 15 give the edges 15 and 38, a width of 23, and a neighbour at left 25 starts at
    // exactly 38.
    QRect rect(QPoint(edge(row.left), edge(row.top)),
               QPoint(edge(row.left + row.width), edge(row.top + row.height)) - QPoint(1, 1));
    // The container's offset is rounded as an edge too, so the child lands on its own scaled edge.
    // At 1.5, a child at 30 in a canvas at 20 gets 45 - 30 = 15. A page's children are already
    // relative to it.
    if (container && container->kind != DialogKind::Page)
        rect.translate(-edge(container->left), -edge(container->top));
    return rect;
}

double DialogControls::fontScale(const QWidget* window)
{
    const QFont font = window->font();
    // A font set in points reports no pixel size and is converted at 72 points to the inch: 12
    // points at 96 dpi are 16 pixels.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * window->logicalDpiY() / 72.0;
    return qBound(1.0, pixels / kDesignFontPixels, kMaxScale);
}

int DialogControls::scaled(int designPixels) const
{
    // Clamped to Qt's largest widget size, so that an unlimited maximum size stays unlimited after
    // scaling instead of passing the limit.
    return int(qBound(double(-QWIDGETSIZE_MAX), std::round(designPixels * m_scale), double(QWIDGETSIZE_MAX)));
}

QSize DialogControls::scaled(const QSize& designSize) const
{
    return {scaled(designSize.width()), scaled(designSize.height())};
}

QRect DialogControls::scaled(const QRect& designRect) const
{
    // Goes through a temporary row to get the same edge rounding as the controls. At 1.5, left 11
    // and width 15 give the edges 17 and 39, a width of 22, where scaling the width alone would
    // give 23.
    const DialogRow row{DialogKind::Canvas, "", kDialogNoIndex, "", designRect.x(), designRect.y(),
                        designRect.width(), designRect.height(), -1};
    return geometryOf(row, nullptr, m_scale);
}

void DialogControls::scaleWindow(QWidget* window) const
{
    if (m_scale == 1.0)
        return;
    // All three are read before any is changed, since setting a limit can resize the window.
    const QSize minimum = window->minimumSize(), maximum = window->maximumSize(), size = window->size();
    // The maximum goes first, so that the larger minimum does not exceed the old maximum. A window
    // of fixed size stays fixed, as both limits scale alike.
    window->setMaximumSize(scaled(maximum));
    window->setMinimumSize(scaled(minimum));
    window->resize(scaled(size));
}

// Returns the largest ratio of needed to designed size over all captions, or 0 when there are
// none, which leaves the decision to fontScale. The widgets must already have their texts and
// fonts from apply.
double DialogControls::captionScale(const QList<std::pair<QWidget*, const DialogRow*>>& made) const
{
    double scale = 0;
    // A caption needing 130 pixels in a row 100 wide asks for 1.3. A width or height of 0 in the
    // row makes no demand, which also keeps the division valid.
    const auto needs = [&scale](const DialogRow& row, int width, int height) {
        if (row.width > 0)
            scale = qMax(scale, double(width) / row.width);
        if (row.height > 0)
            scale = qMax(scale, double(height) / row.height);
    };
    // A button's caption has the room the style leaves beside its indicator or frame.
    const auto buttonNeeds = [&needs](const DialogRow& row, QAbstractButton* b, QStyle::SubElement element) {
        if (b->text().isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = QRect(0, 0, row.width, qMax(row.height, 20));
        opt.text = b->text();
        // Measured on the design rectangle, as the widget has no geometry yet. If the style leaves
        // 78 of 100 pixels for the contents, the chrome is 22, and a caption of 90 asks for 112, a
        // scale of 1.12.
        const int chrome = row.width - b->style()->subElementRect(element, &opt, b).width();
        const QFontMetrics fm = b->fontMetrics();
        needs(row, captionAdvance(fm, b->text()) + chrome, fm.height());
    };
    for (const auto& [w, row] : made) {
        switch (row->kind) {
        case DialogKind::Label: {
            auto* label = static_cast<QLabel*>(w);
            // A label with word wrap breaks its text to the width it gets, so it makes no demand.
            if (!label->text().isEmpty() && !label->wordWrap()) {
                const QFontMetrics fm = label->fontMetrics();
                needs(*row, captionAdvance(fm, label->text()) + 2 * label->margin(), fm.height());
            }
            break;
        }
        case DialogKind::CheckBox:
            buttonNeeds(*row, static_cast<QAbstractButton*>(w), QStyle::SE_CheckBoxContents);
            break;
        case DialogKind::RadioButton:
            buttonNeeds(*row, static_cast<QAbstractButton*>(w), QStyle::SE_RadioButtonContents);
            break;
        case DialogKind::PushButton:
            buttonNeeds(*row, static_cast<QAbstractButton*>(w), QStyle::SE_PushButtonContents);
            break;
        case DialogKind::RadioGroup: {
            auto* group = static_cast<RadioGroup*>(w);
            DialogRow line = *row;
            line.height = 0;  // the rows share the group's height
            for (int i = 0; i < group->count(); ++i)
                buttonNeeds(line, group->button(i), QStyle::SE_RadioButtonContents);
            break;
        }
        case DialogKind::GroupBox: {
            auto* box = static_cast<QGroupBox*>(w);
            if (!box->title().isEmpty()) {
                QStyleOptionGroupBox opt;
                opt.initFrom(box);
                const int margin = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, &opt, box);
                DialogRow title = *row;
                // Only the title's width counts, with a margin on both sides. The height of 0
                // switches off the other test.
                title.height = 0;
                needs(title, captionAdvance(box->fontMetrics(), box->title()) + 2 * margin, 0);
            }
            break;
        }
        default:
            break;
        }
    }
    return scale;
}

// Gives each control that can take the focus a name for screen readers, in stages: labels are
// matched to fields, then to check boxes and radio buttons, then names are collected, and names
// used twice are told apart. The matching uses the design coordinates of the rows, so the scale
// does not affect it.
void DialogControls::nameControls()
{
    const auto pageOf = [this](const QWidget* w) {
        // Null outside pages. Pages have overlapping coordinates, so a label may be matched only
        // with controls of the same page.
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (const DialogRow* row = rowOf(p); row && row->kind == DialogKind::Page)
                return p;
        return static_cast<const QWidget*>(nullptr);
    };
    const auto groupTitleOf = [](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* box = qobject_cast<const QGroupBox*>(p); box && !box->title().isEmpty())
                return box->title();
        return QString();
    };
    const auto plain = [](QString text) {
        // Drops the mnemonic's ampersand but keeps one of a doubled pair: "Save && &Close:"
        // becomes "Save & Close" once the colon is cut as well.
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        text = text.trimmed();
        while (text.endsWith(u':'))
            text.chop(1);
        return text.trimmed();
    };
    // The kinds listed carry their own caption or cannot take the focus, so no label is sought for
    // them here.
    const auto isField = [](const Placed& p) {
        switch (p.row->kind) {
        case DialogKind::CheckBox:
        case DialogKind::RadioButton:
        case DialogKind::PushButton:
        case DialogKind::RadioGroup:
        case DialogKind::Label:
        case DialogKind::GroupBox:
        case DialogKind::Page:
        case DialogKind::Canvas:
            return false;
        default:
            return p.widget->focusPolicy() != Qt::NoFocus;
        }
    };

    // A field's label is the nearest one left of it on its line, else one just above it that
    // labels nothing on its own line. Row rectangles share the page's (or the window's)
    // coordinates whatever holds them.
    QHash<const Placed*, const Placed*> labelOf;
    // Labels claimed in the first pass. The second pass must not hand them to a field further down
    // as well.
    QSet<const Placed*> leftLabels;
    // The first pass has to finish for all fields before the second starts. Otherwise a field
    // early in the table could take the label above it that really belongs to a field beside that
    // label.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Placed& field : m_placed) {
            if (!isField(field) || labelOf.contains(&field))
                continue;
            const DialogRow& f = *field.row;
            const QWidget* page = pageOf(field.widget);
            const Placed* best = nullptr;
            for (const Placed& p : m_placed) {
                const DialogRow& l = *p.row;
                if (l.kind != DialogKind::Label || !*l.caption || pageOf(p.widget) != page)
                    continue;
                if (pass == 0) {
                    // The label may reach at most 8 units into the field, and the centres may
                    // differ by half the field's height plus 2. Of several, the one whose right
                    // edge is furthest right is nearest. A field at top 40 and height 22 has its
                    // centre at 51, so a label centred at 50 fits.
                    const int centre = l.top + l.height / 2, fieldCentre = f.top + f.height / 2;
                    if (l.left < f.left && l.left + l.width <= f.left + 8 && qAbs(centre - fieldCentre) <= f.height / 2 + 2
                        && (!best || l.left + l.width > best->row->left + best->row->width))
                        best = &p;
                } else if (!leftLabels.contains(&p) && l.top + l.height <= f.top + 4 && f.top - (l.top + l.height) <= 14
                           && l.left + l.width > f.left && l.left < f.left + f.width / 2
                           && (!best || l.top > best->row->top)) {
                    // In the second pass the label must end between 14 units above the field's top
                    // and 4 below it, and reach over the field's left half. The lowest such label
                    // wins, and one label may serve several fields.
                    best = &p;
                }
            }
            if (best) {
                labelOf.insert(&field, best);
                if (pass == 0)
                    leftLabels.insert(best);
            }
        }
    }

    // A check box or radio button on a line that a label begins ("Clear Display on:" FF
    // ESC[2J) is named with the label; one right under such a button in the same column
    // continues its line's label.
    QHash<const Placed*, QString> rowLabelOf;
    {
        QList<const Placed*> buttons;
        for (const Placed& p : m_placed)
            if ((p.row->kind == DialogKind::CheckBox || p.row->kind == DialogKind::RadioButton) && !*p.row->accessible)
                buttons << &p;
        // From top to bottom, so that a button has its label before the one beneath it looks for
        // it.
        std::stable_sort(buttons.begin(), buttons.end(), [](const Placed* a, const Placed* b) { return a->row->top < b->row->top; });
        for (const Placed* b : buttons) {
            const DialogRow& f = *b->row;
            const QWidget* page = pageOf(b->widget);
            const Placed* best = nullptr;
            for (const Placed& p : m_placed) {
                const DialogRow& l = *p.row;
                if (l.kind != DialogKind::Label || !*l.caption || leftLabels.contains(&p) || pageOf(p.widget) != page)
                    continue;
                const int centre = l.top + l.height / 2, buttonCentre = f.top + f.height / 2;
                if (l.left + l.width <= f.left + 8 && qAbs(centre - buttonCentre) <= f.height / 2 + 2
                    && (!best || l.left + l.width > best->row->left + best->row->width))
                    best = &p;
            }
            if (best) {
                // Takes the label's present text rather than the row's caption, so a text set by
                // the made callback is used.
                rowLabelOf.insert(b, plain(static_cast<QLabel*>(best->widget)->text()));
                continue;
            }
            for (const Placed* above : buttons) {
                const DialogRow& a = *above->row;
                if (above != b && rowLabelOf.contains(above) && pageOf(above->widget) == page && qAbs(a.left - f.left) <= 2
                    && a.top < f.top && f.top - (a.top + a.height) <= 8) {
                    // The label passes down the column one button at a time. With tops of 10, 30
                    // and 50 and heights of 18, the third lies 22 below the first, too far, but
                    // only 2 below the second, from which it takes the label.
                    rowLabelOf.insert(b, rowLabelOf.value(above));
                    break;
                }
            }
        }
    }

    // Each focusable control's name, and what may tell it apart from another of that name.
    struct Entry {
        QWidget* widget;
        QString name, tip;
        bool fixed;   // named by its row
        bool button;  // named by Qt from its text, which may change
    };
    QList<Entry> entries;
    for (const Placed& p : m_placed) {
        QWidget* w = p.widget;
        const DialogRow& row = *p.row;
        // Only the tooltip's first line, its title, is short enough to serve as a name.
        const QString tip = plain(QString::fromUtf8(row.tooltip).section(u'\n', 0, 0));
        // Handled before the focus test, because it is the group's buttons that take the focus and
        // need names, whatever the policy of the group itself.
        if (row.kind == DialogKind::RadioGroup) {
            auto* group = static_cast<RadioGroup*>(w);
            for (int i = 0; i < group->count(); ++i)
                entries.append({group->button(i), plain(group->button(i)->text()), tip, false, true});
            continue;
        }
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        // A name given in the row outranks everything derived, and being fixed it is not changed
        // when another control shares it.
        if (*row.accessible) {
            entries.append({w, QString::fromUtf8(row.accessible), tip, true, false});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (rowLabelOf.contains(&p))
                entries.append({w, rowLabelOf.value(&p) + QStringLiteral(": ") + plain(button->text()), tip, false, false});
            else
                entries.append({w, plain(button->text()), tip, false, true});
        } else if (isField(p)) {
            QString name;
            if (row.kind == DialogKind::BevelButton && *row.caption) {
                name = plain(QString::fromUtf8(row.caption));
            } else if (const Placed* label = labelOf.value(&p)) {
                auto* l = static_cast<QLabel*>(label->widget);
                name = plain(l->text());
                // Besides linking the two for screen readers, this lets the label's mnemonic move
                // the focus to the field.
                l->setBuddy(w);
            }
            // Without a usable label the name falls back to the tooltip's title and then to the
            // placeholder text. If all are empty, no accessible name is set.
            if (name.isEmpty())
                name = tip;
            if (name.isEmpty() && (row.flags & DialogFlag::CueText))
                name = plain(QString::fromUtf8(row.caption));
            entries.append({w, name, tip, false, false});
        }
    }

    // Names two controls share: the tooltip's title where that is the control's own, else
    // the name with its group box's title.
    const auto counts = [&entries] {
        QHash<QString, int> uses;
        for (const Entry& e : entries)
            ++uses[e.name];
        return uses;
    };
    QList<bool> renamed(entries.size(), false);
    // Two rounds, the second seeing the results of the first. Two fields "Font" with the tips
    // "Header font" and "Body font" are settled in round one. With equal tips they keep "Font" and
    // may become "Font (Header)" and "Font (Body)" from their group boxes in round two.
    for (const auto& retitle : {std::function<QString(const Entry&)>([](const Entry& e) { return e.tip; }),
                                std::function<QString(const Entry&)>([&](const Entry& e) {
                                    const QString title = plain(groupTitleOf(e.widget));
                                    return title.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(e.name, title);
                                })}) {
        const QHash<QString, int> uses = counts();
        QList<QString> next;
        for (const Entry& e : entries)
            next << ((e.fixed || e.name.isEmpty() || uses.value(e.name) < 2) ? QString() : retitle(e));
        // Works out how often each name would occur if all proposals were taken. A proposal is
        // accepted only if its name would then be unique, so renaming never creates a new clash.
        QHash<QString, int> nextUses = uses;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (!next.at(i).isEmpty()) {
                --nextUses[entries.at(i).name];
                ++nextUses[next.at(i)];
            }
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (!next.at(i).isEmpty() && nextUses.value(next.at(i)) == 1) {
                entries[i].name = next.at(i);
                renamed[i] = true;
            }
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries.at(i);
        // A button that keeps its own text as its name is left to Qt, which follows later changes
        // of the caption. Setting the name here would freeze it.
        if (!e.name.isEmpty() && (!e.button || renamed.at(i)))
            e.widget->setAccessibleName(e.name);
    }

    // The tooltip as one line of text for a screen reader.
    for (const Placed& p : m_placed) {
        const QString description = readableText(QString::fromUtf8(p.row->tooltip));
        if (description.isEmpty())
            continue;
        p.widget->setAccessibleDescription(description);
        // The focus lands on the buttons inside the group, so the description has to be on them to
        // be read out.
        if (auto* group = qobject_cast<RadioGroup*>(p.widget))
            for (int i = 0; i < group->count(); ++i)
                group->button(i)->setAccessibleDescription(description);
    }
}

// Returns a widget without a parent; build gives it one. The class made for each kind is what the
// static_casts in build, captionScale, nameControls and apply rely on, so a change here must be
// matched there.
QWidget* DialogControls::make(const DialogRow& row)
{
    switch (row.kind) {
    case DialogKind::PageList: {
        auto* pages = new QListWidget;
        AccessibleItemView::give(pages);
        return pages;
    }
    case DialogKind::Page: return new QWidget;
    case DialogKind::Canvas: return new QWidget;
    case DialogKind::GroupBox: return new QGroupBox;
    case DialogKind::Label: return new QLabel;
    case DialogKind::PushButton: return new QPushButton;
    case DialogKind::CheckBox: return new QCheckBox;
    case DialogKind::RadioButton:
        // An array's buttons need the index for their own Action event, and build puts them in a
        // QButtonGroup under the same flag.
        if (row.flags & DialogFlag::ButtonGroup)
            return new GroupRadioButton(row.index);
        return new QRadioButton;
    case DialogKind::RadioGroup: return new RadioGroup;
    case DialogKind::PopupMenu: return new QComboBox;
    case DialogKind::TextField: return new QLineEdit;
    case DialogKind::KeyField: return new OptionsField;
    case DialogKind::NumberField: return new NumberField;
    case DialogKind::HexField: return new HexField;
    case DialogKind::TextArea: return new QPlainTextEdit;
    case DialogKind::ListBox:
        if (row.flags & DialogFlag::KeepSelection)
            return new KeepSelectionList;
        return new OptionsList;
    case DialogKind::BevelButton: return new NewBevelButton;
    case DialogKind::ColorWell: return new SmartColorWell;
    case DialogKind::UpDown: return new UpDownArrows;
    }
    // The switch has no default, so a compiler can warn about a new kind left out. A value outside
    // the enum ends up here.
    throw std::logic_error("dialog table: unknown control kind");
}

// Sets up a widget from its row. What caption, items and value mean depends on the kind: a radio
// group takes its rows from the caption, a pop-up its selected row from value, a list box its
// column count.
void DialogControls::apply(QWidget* w, const DialogRow& row)
{
    namespace F = DialogFlag;
    const QString caption = QString::fromUtf8(row.caption);
    const QStringList items = QString::fromUtf8(row.items).split(u'|', Qt::SkipEmptyParts);
    w->setToolTip(QString::fromUtf8(row.tooltip));
    if (row.flags & F::Disabled)
        w->setEnabled(false);
    if (row.flags & (F::SmallFont | F::Italic)) {
        QFont font = w->font();
        // Small text is 85 percent of the inherited size but not under 6 points: 9 becomes 7.65,
        // and 7 becomes 6 rather than 5.95.
        if (row.flags & F::SmallFont)
            font.setPointSizeF(qMax(6.0, font.pointSizeF() * 0.85));
        if (row.flags & F::Italic)
            font.setItalic(true);
        w->setFont(font);
    }
    // A negative tab value takes a control out of the focus order just as the flag does.
    if ((row.flags & F::NoFocus) || row.tab < 0)
        w->setFocusPolicy(Qt::NoFocus);

    switch (row.kind) {
    case DialogKind::PageList: {
        auto* list = static_cast<QListWidget*>(w);
        list->addItems(items);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Starts without a current row, so that choosing even the first page later counts as a
        // change and raises the signal.
        list->setCurrentRow(-1);
        break;
    }
    case DialogKind::Page:
    case DialogKind::Canvas:
        w->setFocusPolicy(Qt::NoFocus);
        break;
    case DialogKind::GroupBox:
        static_cast<QGroupBox*>(w)->setTitle(caption);
        w->setFocusPolicy(Qt::NoFocus);
        break;
    case DialogKind::Label: {
        auto* label = static_cast<QLabel*>(w);
        label->setText(caption);
        // Captions are shown as they stand, so a "<" in one is not taken for markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment((row.flags & F::AlignRight)    ? Qt::AlignRight | Qt::AlignVCenter
                            : (row.flags & F::AlignCenter) ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
        label->setFocusPolicy(Qt::NoFocus);
        if (row.flags & F::Red) {
            // Red as far as it reads on the window's background.
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, readableOn(QColor(0xFF, 0, 0), p.color(QPalette::Window), 4.5));
            label->setPalette(p);
        }
        break;
    }
    case DialogKind::PushButton: {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(caption);
        // Otherwise a focused button in a QDialog would become the default by itself. Only the
        // flagged button is the default.
        b->setAutoDefault(false);
        b->setDefault(row.flags & F::DefaultButton);
        ReturnPressesButton::install(b);
        break;
    }
    case DialogKind::CheckBox:
        static_cast<QCheckBox*>(w)->setText(caption);
        static_cast<QCheckBox*>(w)->setChecked(row.flags & F::Checked);
        break;
    case DialogKind::RadioButton:
        static_cast<QRadioButton*>(w)->setText(caption);
        static_cast<QRadioButton*>(w)->setChecked(row.flags & F::Checked);
        break;
    case DialogKind::RadioGroup: {
        auto* group = static_cast<RadioGroup*>(w);
        group->setRows(caption.split(u'|', Qt::SkipEmptyParts));
        // Has to follow setRows, since there is no row to select before that.
        group->setSelectedIndex(0);
        // The buttons are widgets of their own, so each gets the group's tooltip directly.
        for (int i = 0; i < group->count(); ++i)
            group->button(i)->setToolTip(w->toolTip());
        break;
    }
    case DialogKind::PopupMenu: {
        // Filled without a change event; selecting the row afterwards raises one.
        auto* popup = static_cast<QComboBox*>(w);
        // The earlier state is kept and restored, in case signals were already blocked.
        const bool blocked = popup->blockSignals(true);
        for (const QString& text : items) {
            if (text == QLatin1String("-"))
                popup->insertSeparator(popup->count());
            else
                popup->addItem(text);
        }
        // A combo box selects its first entry by itself when filled. Going back to -1 makes the
        // selection of row 0 below a real change.
        popup->setCurrentIndex(-1);
        popup->blockSignals(blocked);
        // Separators count as rows: in "A|-|B", B is row 2.
        popup->setCurrentIndex(row.value);
        break;
    }
    case DialogKind::TextField:
    case DialogKind::KeyField: {
        auto* field = static_cast<QLineEdit*>(w);
        // The caption either becomes the hint shown in an empty field or the field's first text,
        // never both.
        if (row.flags & F::CueText)
            field->setPlaceholderText(caption);
        else
            field->setText(caption);
        field->setReadOnly(row.flags & F::ReadOnly);
        if (row.flags & F::Password)
            field->setEchoMode(QLineEdit::Password);
        if (row.flags & F::AlignCenter)
            field->setAlignment(Qt::AlignCenter);
        break;
    }
    case DialogKind::NumberField: {
        auto* field = static_cast<NumberField*>(w);
        field->setText(caption);
        field->AllowDecimals = row.flags & F::Decimals;
        field->LimitRange = row.flags & F::LimitRange;
        field->MinVal = row.minVal;
        field->MaxVal = row.maxVal;
        break;
    }
    case DialogKind::HexField:
        static_cast<HexField*>(w)->LimitDigits = false;
        static_cast<HexField*>(w)->MaxDigits = 0;
        break;
    case DialogKind::TextArea: {
        auto* area = static_cast<QPlainTextEdit*>(w);
        area->setReadOnly(row.flags & F::ReadOnly);
        // Tab moves on to the next control instead of typing a tab character, so the keyboard can
        // leave the area.
        area->setTabChangesFocus(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // There is no horizontal scroll bar, so a long run without spaces has to break anywhere to
        // stay visible.
        area->setWordWrapMode(QTextOption::WrapAnywhere);
        break;
    }
    case DialogKind::ListBox: {
        auto* list = static_cast<OptionsList*>(w);
        list->setColumnCount(qMax(1, row.value));
        const QStringList headings = caption.split(u'|', Qt::SkipEmptyParts);
        list->setHeaderLabels(headings);
        // A caption without headings hides the header altogether.
        list->setHeaderHidden(headings.isEmpty());
        list->setSelectionMode((row.flags & F::MultiSelect) ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
        if (row.flags & F::Reorder) {
            // Rows can be dragged only within this list, and a drag moves them instead of copying.
            list->setDragDropMode(QAbstractItemView::InternalMove);
            list->setDefaultDropAction(Qt::MoveAction);
            list->setDragEnabled(true);
        }
        break;
    }
    case DialogKind::BevelButton: {
        auto* b = static_cast<NewBevelButton*>(w);
        b->setCaption(caption);
        b->setCaptionAlignment(caption.isEmpty() ? 0 : 3);
        b->setButtonStyle(0);
        b->setMenuStyle(qMax(0, row.value));
        // Comes after the general focus rule and overrides it: for a bevel button only the NoFocus
        // flag prevents focus.
        if (!(row.flags & F::NoFocus))
            b->setFocusPolicy(Qt::StrongFocus);
        break;
    }
    case DialogKind::ColorWell:
    case DialogKind::UpDown:
        break;
    }
}

// Builds one chain of all controls that can take the focus and hands it to Qt. It needs m_placed
// and m_placeOf complete, and the focus policies already set by apply.
void DialogControls::chainFocus(QWidget* window)
{
    // The page of each control (null outside pages) and the order of the pages.
    QHash<const QWidget*, const Placed*> pageOf;
    QHash<const QWidget*, int> pageOrder;
    for (const Placed& p : m_placed) {
        // Pages follow their index, or their position in the table when that is negative.
        if (p.row->kind == DialogKind::Page)
            pageOrder.insert(p.widget, p.row->index >= 0 ? p.row->index : int(m_placeOf.value(p.widget)));
        for (QWidget* w = p.widget->parentWidget(); w && w != window; w = w->parentWidget())
            if (const DialogRow* row = rowOf(w); row && row->kind == DialogKind::Page) {
                pageOf.insert(p.widget, &m_placed.at(m_placeOf.value(w)));
                break;
            }
    }

    // Sections: the page list, each page, the rest of the window, the button bar; each in
    // reading order. Row rectangles share their page's (or the window's) coordinates.
    struct Item {
        int section;
        QRect rect;
        const Placed* placed;
    };
    QList<Item> items;
    for (const Placed& p : m_placed) {
        // A radio group is taken in even if it cannot hold the focus itself, because its buttons
        // enter the chain in its place.
        const bool group = p.row->kind == DialogKind::RadioGroup;
        if (!group && p.widget->focusPolicy() == Qt::NoFocus)
            continue;
        int section = 0;
        // The page list gets 0 and a control on the page of order 2 gets 3. Controls outside pages
        // get the two highest numbers, so they follow every page, with the button bar last.
        if (p.row->kind == DialogKind::PageList)
            section = 0;
        else if (const Placed* page = pageOf.value(p.widget))
            section = 1 + pageOrder.value(page->widget);
        else
            section = inButtonBar(p, window) ? 0x7fffffff : 0x7ffffffe;
        items.append({section, rowRect(*p.row), &p});
    }
    QList<QList<Item>> sections;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.section < b.section; });
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == 0 || items.at(i).section != items.at(i - 1).section)
            sections.append(QList<Item>());
        sections.last().append(items.at(i));
    }
    QList<QWidget*> chain;
    for (QList<Item>& section : sections) {
        // Each section is sorted by itself, because pages share the same coordinates and would be
        // interleaved in a single sort.
        sortReadingOrder(section, [](const Item& item) { return item.rect; });
        for (const Item& item : section) {
            if (auto* group = qobject_cast<RadioGroup*>(item.placed->widget)) {
                for (int i = 0; i < group->count(); ++i)
                    chain << group->button(i);
            } else {
                chain << item.placed->widget;
            }
        }
    }
    // setTabOrder places the second widget right after the first, so the pairs must be set from
    // front to back. A chain of one control, or none, sets nothing.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}

// The bar consists of the push buttons placed directly in the window on the same line as a default
// or cancel button. Such a button matches itself, so it belongs to the bar too.
bool DialogControls::inButtonBar(const Placed& p, const QWidget* window) const
{
    if (p.widget->parentWidget() != window || p.row->kind != DialogKind::PushButton)
        return false;
    return std::any_of(m_placed.cbegin(), m_placed.cend(), [&](const Placed& closing) {
        return closing.widget->parentWidget() == window && closing.row->kind == DialogKind::PushButton
               && (closing.row->flags & (DialogFlag::DefaultButton | DialogFlag::CancelButton))
               && sameLine(rowRect(*closing.row), rowRect(*p.row));
    });
}

QWidget* DialogControls::control(const QString& name, int index) const
{
    // Null for an unknown name or index. bindDialogEvents relies on this to find the end of a
    // control array.
    return m_byKey.value(dialogKey(name, index));
}

QList<QWidget*> DialogControls::controls() const
{
    QList<QWidget*> list;
    list.reserve(m_placed.size());
    for (const Placed& p : m_placed)
        list << p.widget;
    return list;
}

const DialogRow* DialogControls::rowOf(const QWidget* w) const
{
    const auto it = m_placeOf.constFind(w);
    // Null for the window itself and for widgets not made from a row, such as the buttons inside a
    // radio group.
    return it == m_placeOf.cend() ? nullptr : m_placed.at(*it).row;
}

// Moves a control for good: the stored rectangle is changed too, or the next followParents would
// put the control back. A widget that is not from the table is simply moved.
void DialogControls::moveControl(QWidget* w, const QPoint& topLeft)
{
    const auto it = m_placeOf.constFind(w);
    if (it != m_placeOf.cend()) {
        Placed& placed = m_placed[*it];
        // Back to the parent's size at placing, so that later growth starts from the new place.
        const QSize grown = w->parentWidget()->size() - placed.parentSize;
        const quint32 f = placed.row->flags;
        placed.rect.moveTopLeft(topLeft);
        // followParents adds the growth again, so it is taken off here. With a parent 40 wider
        // than at placing, a right-anchored control moved to x 300 is stored at 260 and comes out
        // at 300.
        if ((f & DialogFlag::AnchorRight) && !(f & DialogFlag::AnchorLeft))
            placed.rect.translate(-grown.width(), 0);
        if ((f & DialogFlag::AnchorBottom) && !(f & DialogFlag::AnchorTop))
            placed.rect.translate(0, -grown.height());
    }
    w->move(topLeft);
}

// Places everything anew from the stored rectangles and not from the present geometry, so repeated
// calls do not add up.
void DialogControls::followParents()
{
    namespace F = DialogFlag;
    // The scrolling area follows the window's size, its canvas the width.
    if (m_fit && m_fit->scroller && m_fit->canvas) {
        // Growth since the window was fitted, negative if it has become smaller. The canvas keeps
        // its height, and the scroller shows the part that fits.
        const QSize grown = m_fit->window->size() - m_fit->fitted;
        m_fit->scroller->setGeometry(QRect(m_fit->area.topLeft(), m_fit->area.size() + grown));
        m_fit->canvas->resize(m_fit->canvasSize.width() + grown.width(), m_fit->canvasSize.height());
    }
    for (const Placed& placed : m_placed) {
        // Containers come before their contents in m_placed, so a parent already has its new size
        // when its children read it here.
        const QSize grown = placed.widget->parentWidget()->size() - placed.parentSize;
        QRect r = placed.rect;
        const quint32 f = placed.row->flags;
        // Both anchors stretch a control, the right one alone moves it, and otherwise it stays.
        // With a parent grown from 400 to 460, a control at 300 anchored right goes to 360, and
        // one 200 wide with both anchors becomes 260 wide.
        if ((f & F::AnchorLeft) && (f & F::AnchorRight))
            r.setWidth(r.width() + grown.width());
        else if (f & F::AnchorRight)
            r.translate(grown.width(), 0);
        if ((f & F::AnchorTop) && (f & F::AnchorBottom))
            r.setHeight(r.height() + grown.height());
        else if (f & F::AnchorBottom)
            r.translate(0, grown.height());
        placed.widget->setGeometry(r);
    }
}
