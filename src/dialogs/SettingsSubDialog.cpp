#include "dialogs/SettingsSubDialog.h"

#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/SubDialogLayout.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString subDialogKey(const QString& name, int index)
{
    return index < 0 ? name : name + u'$' + QString::number(index);
}

QFont subDialogSmallFont(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(qMax(6.0, base.pointSizeF() * 0.85));
    return f;
}

}  // namespace

SettingsSubDialog::SettingsSubDialog(QWidget* opener, QWidget* parent) : QDialog(parent), mWin(opener) {}

// Destruction touches no opener: the dialog may go with it.
SettingsSubDialog::~SettingsSubDialog() = default;

void SettingsSubDialog::build(const SubDialogDesign& design)
{
    setObjectName(QString::fromLatin1(design.objectName));
    setWindowTitle(QString::fromUtf8(design.title));
    // No close, minimise or maximise button, one size: the buttons end the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(design.width, design.height);
    setSizeGripEnabled(false);

    QList<std::pair<int, QWidget*>> focusOrder;
    for (const SubControlDesign& row : design.controls) {
        QWidget* w = createControl(row);
        w->setParent(this);
        w->setObjectName(QString::fromLatin1(row.name));
        if (row.index >= 0)
            w->setProperty("index", row.index);
        w->setGeometry(row.left, row.top, row.width, row.height);
        applyDesign(w, row);
        m_controls.insert(subDialogKey(w->objectName(), row.index), w);
        if (auto* group = qobject_cast<RadioGroup*>(w)) {
            for (int i = 0; i < group->count(); ++i)
                focusOrder.append({row.tab, group->button(i)});
        } else if (row.tab >= 0 && w->focusPolicy() != Qt::NoFocus) {
            focusOrder.append({row.tab, w});
        }
    }
    std::stable_sort(focusOrder.begin(), focusOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i + 1 < focusOrder.size(); ++i)
        QWidget::setTabOrder(focusOrder.at(i).second, focusOrder.at(i + 1).second);
}

QWidget* SettingsSubDialog::createControl(const SubControlDesign& row)
{
    switch (row.kind) {
    case SubControlKind::Label: return new QLabel;
    case SubControlKind::TextField: return new QLineEdit;
    case SubControlKind::NumberField: return new NumberField;
    case SubControlKind::PushButton: return new QPushButton;
    case SubControlKind::RadioButton: return new QRadioButton;
    case SubControlKind::GroupBox: return new QGroupBox;
    case SubControlKind::RadioGroup: return new RadioGroup;
    case SubControlKind::CheckBox: return new QCheckBox;
    case SubControlKind::ColorWell: return new SmartColorWell;
    }
    throw std::logic_error("settings dialog layout: unknown control kind");
}

void SettingsSubDialog::applyDesign(QWidget* w, const SubControlDesign& row)
{
    namespace F = SubControlFlag;
    const QString caption = QString::fromUtf8(row.caption);
    w->setToolTip(QString::fromUtf8(row.tooltip));
    if (row.flags & F::SmallFont)
        w->setFont(subDialogSmallFont(w->font()));
    if (row.tab < 0)
        w->setFocusPolicy(Qt::NoFocus);
    switch (row.kind) {
    case SubControlKind::Label: {
        auto* l = static_cast<QLabel*>(w);
        l->setText(caption);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment((row.flags & F::AlignCenter) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case SubControlKind::TextField:
        static_cast<QLineEdit*>(w)->setText(caption);
        break;
    case SubControlKind::NumberField: {
        auto* n = static_cast<NumberField*>(w);
        n->setText(caption);
        n->LimitRange = row.flags & F::LimitRange;
        n->MinVal = row.minVal;
        n->MaxVal = row.maxVal;
        break;
    }
    case SubControlKind::PushButton: {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(caption);
        b->setAutoDefault(false);
        b->setDefault(row.flags & F::DefaultButton);
        break;
    }
    case SubControlKind::RadioButton: {
        auto* b = static_cast<QRadioButton*>(w);
        b->setText(caption);
        b->setChecked(row.flags & F::Checked);
        break;
    }
    case SubControlKind::GroupBox:
        static_cast<QGroupBox*>(w)->setTitle(caption);
        w->setFocusPolicy(Qt::NoFocus);
        break;
    case SubControlKind::RadioGroup: {
        auto* g = static_cast<RadioGroup*>(w);
        g->setRows(caption.split(u'|', Qt::SkipEmptyParts));
        g->setSelectedIndex(0);
        for (int i = 0; i < g->count(); ++i)
            g->button(i)->setToolTip(w->toolTip());
        break;
    }
    case SubControlKind::CheckBox: {
        auto* c = static_cast<QCheckBox*>(w);
        c->setText(caption);
        c->setChecked(row.flags & F::Checked);
        break;
    }
    case SubControlKind::ColorWell:
        w->setFocusPolicy(Qt::NoFocus);
        break;
    }
}

QWidget* SettingsSubDialog::control(const QString& name, int index) const
{
    return m_controls.value(subDialogKey(name, index));
}

WinConnOptions* SettingsSubDialog::optionsOpener() const
{
    return qobject_cast<WinConnOptions*>(mWin.data());
}

winTerm* SettingsSubDialog::terminalOpener() const
{
    return qobject_cast<winTerm*>(mWin.data());
}

void SettingsSubDialog::finish(int result)
{
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    QPointer<SettingsSubDialog> self(this);
    done(result);
    if (self && testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void SettingsSubDialog::ensureClosed()
{
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    hide();
}

void SettingsSubDialog::Event_Close()
{
    if (WinConnOptions* options = optionsOpener())
        options->subDialogClosed();
    else if (winTerm* terminal = terminalOpener())
        terminal->CurrentModalWindow = nullptr;
}

void SettingsSubDialog::cancelRequested()
{
    auto* cancel = qobject_cast<QPushButton*>(control(QStringLiteral("btnCancel")));
    if (cancel && cancel->isEnabled())
        cancel->click();
}

void SettingsSubDialog::keepOnTopWhenNeeded()
{
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void SettingsSubDialog::reject()
{
    cancelRequested();
}

void SettingsSubDialog::closeEvent(QCloseEvent* event)
{
    // Closed by the program rather than by a button: no result is written.
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    event->accept();
}
