#include "dialogs/engine/DialogControls.h"

#include "controls/GroupRadioButton.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "controls/OptionsWidgets.h"
#include "controls/RadioGroup.h"
#include "controls/SmartColorWell.h"
#include "controls/UpDownArrows.h"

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

#include <algorithm>

namespace {

QString dialogKey(const QString& name, int index)
{
    return index == kDialogNoIndex ? name : name + u'$' + QString::number(index);
}

// A list whose selected row stays selected whatever the user clicks.
class KeepSelectionList : public OptionsList {
public:
    using OptionsList::OptionsList;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        const QItemSelectionModel::SelectionFlags flags = OptionsList::selectionCommand(index, event);
        if (!index.isValid() || (flags & QItemSelectionModel::Deselect))
            return QItemSelectionModel::NoUpdate;
        return flags;
    }
};

}  // namespace

void DialogControls::build(QWidget* window, std::span<const DialogRow> rows,
                           const std::function<void(QWidget*, const DialogRow&)>& made)
{
    for (const DialogRow& row : rows) {
        QWidget* w = make(row);
        const QString name = QString::fromLatin1(row.name);
        w->setObjectName(name);
        if (row.index != kDialogNoIndex)
            w->setProperty("index", row.index);
        const QString parentKey = QString::fromLatin1(row.parent);
        QWidget* parent = parentKey.isEmpty() ? window : m_byKey.value(parentKey);
        if (!parent)
            throw std::logic_error("dialog table: no parent " + parentKey.toStdString() + " for " + row.name);
        m_byKey.insert(dialogKey(name, row.index), w);
        w->setParent(parent);
        const QRect rect = geometryOf(row, parent == window ? nullptr : rowOf(parent));
        w->setGeometry(rect);
        m_placeOf.insert(w, m_placed.size());
        m_placed.append({w, &row, rect, parent->size()});
        apply(w, row);
        // Qt's automatic exclusivity spans every radio button below the parent, nested
        // canvases included: such a control array is a button group of its own instead.
        if (row.kind == DialogKind::RadioButton && (row.flags & DialogFlag::ButtonGroup)) {
            QButtonGroup*& group = m_groups[name];
            if (!group)
                group = new QButtonGroup(window);
            group->addButton(static_cast<QAbstractButton*>(w), row.index);
        }
        if (made)
            made(w, row);
    }
    chainFocus(window);
}

QRect DialogControls::geometryOf(const DialogRow& row, const DialogRow* container)
{
    QRect rect(row.left, row.top, row.width, row.height);
    if (container && container->kind != DialogKind::Page)
        rect.translate(-container->left, -container->top);
    return rect;
}

QWidget* DialogControls::make(const DialogRow& row)
{
    switch (row.kind) {
    case DialogKind::PageList: return new QListWidget;
    case DialogKind::Page: return new QWidget;
    case DialogKind::Canvas: return new QWidget;
    case DialogKind::GroupBox: return new QGroupBox;
    case DialogKind::Label: return new QLabel;
    case DialogKind::PushButton: return new QPushButton;
    case DialogKind::CheckBox: return new QCheckBox;
    case DialogKind::RadioButton:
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
    throw std::logic_error("dialog table: unknown control kind");
}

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
        if (row.flags & F::SmallFont)
            font.setPointSizeF(qMax(6.0, font.pointSizeF() * 0.85));
        if (row.flags & F::Italic)
            font.setItalic(true);
        w->setFont(font);
    }
    if ((row.flags & F::NoFocus) || row.tab < 0)
        w->setFocusPolicy(Qt::NoFocus);

    switch (row.kind) {
    case DialogKind::PageList: {
        auto* list = static_cast<QListWidget*>(w);
        list->addItems(items);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
        label->setTextFormat(Qt::PlainText);
        label->setAlignment((row.flags & F::AlignRight)    ? Qt::AlignRight | Qt::AlignVCenter
                            : (row.flags & F::AlignCenter) ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
        label->setFocusPolicy(Qt::NoFocus);
        if (row.flags & F::Red) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
            label->setPalette(p);
        }
        break;
    }
    case DialogKind::PushButton: {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(caption);
        b->setAutoDefault(false);
        b->setDefault(row.flags & F::DefaultButton);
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
        group->setSelectedIndex(0);
        for (int i = 0; i < group->count(); ++i)
            group->button(i)->setToolTip(w->toolTip());
        break;
    }
    case DialogKind::PopupMenu: {
        // Filled without a change event; selecting the row afterwards raises one.
        auto* popup = static_cast<QComboBox*>(w);
        const bool blocked = popup->blockSignals(true);
        for (const QString& text : items) {
            if (text == QLatin1String("-"))
                popup->insertSeparator(popup->count());
            else
                popup->addItem(text);
        }
        popup->setCurrentIndex(-1);
        popup->blockSignals(blocked);
        popup->setCurrentIndex(row.value);
        break;
    }
    case DialogKind::TextField:
    case DialogKind::KeyField: {
        auto* field = static_cast<QLineEdit*>(w);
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
        area->setTabChangesFocus(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        area->setWordWrapMode(QTextOption::WrapAnywhere);
        break;
    }
    case DialogKind::ListBox: {
        auto* list = static_cast<OptionsList*>(w);
        list->setColumnCount(qMax(1, row.value));
        const QStringList headings = caption.split(u'|', Qt::SkipEmptyParts);
        list->setHeaderLabels(headings);
        list->setHeaderHidden(headings.isEmpty());
        list->setColumnWidths(QString::fromLatin1(row.items));
        list->setSelectionMode((row.flags & F::MultiSelect) ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
        if (row.flags & F::Reorder) {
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
        if (!(row.flags & F::NoFocus))
            b->setFocusPolicy(Qt::StrongFocus);
        break;
    }
    case DialogKind::ColorWell:
        w->setFocusPolicy(Qt::NoFocus);
        break;
    case DialogKind::UpDown:
        break;
    }
}

void DialogControls::chainFocus(QWidget* window)
{
    // Each container's children in the order of their tab positions, depth first; a radio
    // group's buttons stand in its place.
    QHash<QWidget*, QList<const Placed*>> children;
    for (const Placed& p : m_placed)
        children[p.widget->parentWidget()].append(&p);
    QList<QWidget*> chain;
    std::function<void(QWidget*)> walk = [&](QWidget* container) {
        QList<const Placed*> list = children.value(container);
        std::stable_sort(list.begin(), list.end(), [](const Placed* a, const Placed* b) { return a->row->tab < b->row->tab; });
        for (const Placed* p : list) {
            if (auto* group = qobject_cast<RadioGroup*>(p->widget)) {
                for (int i = 0; i < group->count(); ++i)
                    chain << group->button(i);
            } else if (p->widget->focusPolicy() != Qt::NoFocus) {
                chain << p->widget;
            }
            walk(p->widget);
        }
    };
    walk(window);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}

QWidget* DialogControls::control(const QString& name, int index) const
{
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
    return it == m_placeOf.cend() ? nullptr : m_placed.at(*it).row;
}

void DialogControls::moveControl(QWidget* w, const QPoint& topLeft)
{
    const auto it = m_placeOf.constFind(w);
    if (it != m_placeOf.cend()) {
        Placed& placed = m_placed[*it];
        // Back to the parent's size at placing, so that later growth starts from the new place.
        const QSize grown = w->parentWidget()->size() - placed.parentSize;
        const quint32 f = placed.row->flags;
        placed.rect.moveTopLeft(topLeft);
        if ((f & DialogFlag::AnchorRight) && !(f & DialogFlag::AnchorLeft))
            placed.rect.translate(-grown.width(), 0);
        if ((f & DialogFlag::AnchorBottom) && !(f & DialogFlag::AnchorTop))
            placed.rect.translate(0, -grown.height());
    }
    w->move(topLeft);
}

void DialogControls::followParents()
{
    namespace F = DialogFlag;
    for (const Placed& placed : m_placed) {
        const QSize grown = placed.widget->parentWidget()->size() - placed.parentSize;
        QRect r = placed.rect;
        const quint32 f = placed.row->flags;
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
