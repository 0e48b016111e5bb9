#include "dialogs/chartprops/ChartDialogFrame.h"

#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "dialogs/chartprops/ChartDialogRules.h"
#include "dialogs/chartprops/ChartDialogWidgets.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "terminal/window/winTerm.h"
#include "ui/TabOrder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <stdexcept>

namespace {

QString chartDlgKey(const QString& name, int index)
{
    return index == kChartDlgNoIndex ? name : name + u'$' + QString::number(index);
}

// The list of traces: a selected row stays selected whatever the user clicks.
class ChartDlgList : public OptionsList {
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

QWidget* createChartDlgControl(const ChartDlgControl& row)
{
    switch (row.kind) {
    case ChartDlgKind::PushButton: return new QPushButton;
    case ChartDlgKind::GroupBox: return new QGroupBox;
    case ChartDlgKind::Canvas: return new QWidget;
    case ChartDlgKind::Label: return new QLabel;
    case ChartDlgKind::TextField: return new OptionsField;
    case ChartDlgKind::NumberField: return new NumberField;
    case ChartDlgKind::CheckBox: return new QCheckBox;
    case ChartDlgKind::RadioButton: return new GroupRadioButton(row.index);
    case ChartDlgKind::PopupMenu: return new QComboBox;
    case ChartDlgKind::UpDown: return new UpDownArrows;
    case ChartDlgKind::ListBox: return new ChartDlgList;
    case ChartDlgKind::ColorWell: return new SmartColorWell;
    }
    throw std::logic_error("chart dialog layout: unknown control kind");
}

void applyChartDlgDesign(QWidget* w, const ChartDlgControl& row)
{
    namespace F = ChartDlgFlag;
    const QString caption = QString::fromUtf8(row.caption);
    w->setToolTip(QString::fromUtf8(row.tooltip));
    if (row.flags & F::NoFocus)
        w->setFocusPolicy(Qt::NoFocus);

    switch (row.kind) {
    case ChartDlgKind::PushButton: {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(caption);
        b->setAutoDefault(false);
        b->setDefault(row.flags & F::DefaultButton);
        break;
    }
    case ChartDlgKind::GroupBox:
        static_cast<QGroupBox*>(w)->setTitle(caption);
        w->setFocusPolicy(Qt::NoFocus);
        break;
    case ChartDlgKind::Canvas:
        w->setFocusPolicy(Qt::NoFocus);
        break;
    case ChartDlgKind::Label: {
        auto* l = static_cast<QLabel*>(w);
        l->setText(caption);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setFocusPolicy(Qt::NoFocus);
        break;
    }
    case ChartDlgKind::TextField: {
        auto* f = static_cast<OptionsField*>(w);
        f->setText(caption);
        f->setReadOnly(row.flags & F::ReadOnly);
        if (row.flags & F::AlignCenter)
            f->setAlignment(Qt::AlignCenter);
        break;
    }
    case ChartDlgKind::NumberField: {
        auto* f = static_cast<NumberField*>(w);
        f->AllowDecimals = row.flags & F::Decimals;
        f->LimitRange = row.flags & F::LimitRange;
        f->MinVal = row.minVal;
        f->MaxVal = row.maxVal;
        break;
    }
    case ChartDlgKind::CheckBox:
        static_cast<QCheckBox*>(w)->setText(caption);
        static_cast<QCheckBox*>(w)->setChecked(row.flags & F::Checked);
        break;
    case ChartDlgKind::RadioButton:
        static_cast<QRadioButton*>(w)->setText(caption);
        static_cast<QRadioButton*>(w)->setChecked(row.flags & F::Checked);
        break;
    case ChartDlgKind::PopupMenu: {
        auto* popup = static_cast<QComboBox*>(w);
        popup->addItems(QString::fromUtf8(row.items).split(u'|', Qt::SkipEmptyParts));
        popup->setCurrentIndex(0);
        break;
    }
    case ChartDlgKind::UpDown:
        break;
    case ChartDlgKind::ListBox: {
        auto* list = static_cast<OptionsList*>(w);
        list->setColumnCount(1);
        list->setHeaderHidden(true);
        list->setColumnWidths(QStringLiteral("*"));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->header()->setSectionsMovable(false);
        break;
    }
    case ChartDlgKind::ColorWell: {
        auto* well = static_cast<SmartColorWell*>(w);
        well->ColorSelected = QColor(Qt::black);
        well->Margin = 0;
        well->PickerPromptText.clear();
        well->AlsoDimColor = false;
        well->EnableColorDrag = false;
        well->setFocusPolicy(Qt::NoFocus);
        break;
    }
    }
}

}  // namespace

ChartDialogFrame::ChartDialogFrame(winTerm* terminal, const ChartDlgWindow& window,
                                   std::span<const ChartDlgControl> rows)
    : QDialog(terminal), m_term(terminal), m_termObject(terminal)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A document window without title-bar buttons, of one size: OK and Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setFixedSize(window.width, window.height);
    setSizeGripEnabled(false);
    const QString title = QString::fromLatin1(window.title);
    setWindowTitle(terminal ? ChartDialogRules::dialogTitle(title, terminal->windowTitle()) : title);
    buildControls(rows);
    if (terminal)
        terminal->installEventFilter(this);
}

// The terminal drops a filter that is gone by itself; the terminal may be half destroyed here.
ChartDialogFrame::~ChartDialogFrame() = default;

void ChartDialogFrame::buildControls(std::span<const ChartDlgControl> rows)
{
    QHash<const QWidget*, QPoint> origin;  // window position of each container
    origin.insert(this, QPoint(0, 0));
    for (const ChartDlgControl& row : rows) {
        QWidget* w = createChartDlgControl(row);
        const QString name = QString::fromLatin1(row.name);
        w->setObjectName(name);
        if (row.index != kChartDlgNoIndex)
            w->setProperty("index", row.index);
        QWidget* parent = *row.parent ? control(QString::fromLatin1(row.parent)) : this;
        if (!parent)
            throw std::logic_error(std::string("chart dialog layout: no parent ") + row.parent);
        w->setParent(parent);
        const QPoint topLeft(row.left, row.top);
        w->setGeometry(QRect(topLeft - origin.value(parent), QSize(row.width, row.height)));
        origin.insert(w, topLeft);
        m_controls.insert(chartDlgKey(name, row.index), w);
        m_designs.insert(w, &row);
        applyChartDlgDesign(w, row);
        // Qt's automatic exclusivity spans every radio button below the parent, nested
        // canvases included: each control array is a button group of its own instead.
        if (row.kind == ChartDlgKind::RadioButton) {
            QButtonGroup*& group = m_radioGroups[name];
            if (!group)
                group = new QButtonGroup(this);
            group->addButton(static_cast<QAbstractButton*>(w), row.index);
        }
    }
    setTabOrder(rows);
}

void ChartDialogFrame::setTabOrder(std::span<const ChartDlgControl> rows)
{
    QList<QWidget*> controls;
    for (const ChartDlgControl& row : rows)
        controls << control(QString::fromLatin1(row.name), row.index);
    setTabOrderByPosition(this, controls, [this](QWidget* w) { return m_designs.value(w)->tab; });
}

QWidget* ChartDialogFrame::control(const QString& name, int index) const
{
    return m_controls.value(chartDlgKey(name, index));
}

QWidget* ChartDialogFrame::checkedControl(const char* name, int index, const QMetaObject* meta) const
{
    QWidget* w = control(QString::fromLatin1(name), index);
    if (w && !meta->cast(w))
        throw std::logic_error(std::string("chart dialog: control ") + name + " is not of its accessor's class");
    return w;
}

winTerm* ChartDialogFrame::terminal() const
{
    return m_term && !m_term->isClosing ? m_term.data() : nullptr;
}

void ChartDialogFrame::closeDialog()
{
    m_closing = true;
    close();
}

void ChartDialogFrame::Event_Close()
{
    if (m_term)
        m_term->CurrentModalWindow = nullptr;
}

void ChartDialogFrame::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_closing) {
        // Closed by the desktop rather than by OK or Cancel: as Cancel, which may refuse.
        cancelRequested();
        if (!m_closing) {
            event->ignore();
            return;
        }
    }
    m_closed = true;
    Event_Close();
    event->accept();
}

void ChartDialogFrame::reject()
{
    if (!m_closed)
        cancelRequested();
}

bool ChartDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The terminal has closed: the dialog goes with it, writing nothing.
    // While the terminal is being destroyed it is no winTerm any more: qobject_cast tells.
    if (watched == m_termObject && event->type() == QEvent::Hide && !m_closed) {
        const winTerm* term = qobject_cast<const winTerm*>(watched);
        if (term && term->isClosing) {
            m_closing = true;
            close();
        }
    }
    return QDialog::eventFilter(watched, event);
}
