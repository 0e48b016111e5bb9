#include "dialogs/chartprops/winChartProperties.h"

#include "chart/TraceProperySet.h"
#include "controls/NumberField.h"
#include "dialogs/chartprops/ChartDialogRules.h"
#include "dialogs/engine/DialogBinding.h"
#include "formats/SettingsValues.h"
#include "prefs/AppContext.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace CPR = ChartDialogRules;

namespace {

// The index of the first selected member of a group, 0 when none is.
int chartPropsSelected(const winChartProperties* d, GroupRadioButton* (winChartProperties::*group)(int) const,
                       int count)
{
    for (int i = 0; i < count; ++i)
        if ((d->*group)(i)->isChecked())
            return i;
    return 0;
}

void chartPropsSelect(GroupRadioButton* member)
{
    if (member)
        member->setChecked(true);
}

}  // namespace

winChartProperties::winChartProperties(winTerm* terminal)
    : ChartDialogFrame(terminal, chartPropertiesWindow())
{
    using W = winChartProperties;
    using E = DialogEvent;
    static const DialogBinding<W> bindings[] = {
        {"btnCancel", E::Action, &W::btnCancel_Action},
        {"btnOK", E::Action, &W::btnOK_Action},
        {"rbDataSource", E::Action, &W::rbDataSource_Action},
        {"txtXDataColumn", E::TextChange, &W::txtXDataColumn_TextChange},
        {"popXTimeScale", E::Change, &W::popXTimeScale_Change},
        {"udXAxisDataColumn", E::Up, &W::udXAxisDataColumn_Up},
        {"udXAxisDataColumn", E::Down, &W::udXAxisDataColumn_Down},
        {"rbTimeReference", E::Action, &W::rbTimeReference_Action},
        {"txtTimeStampSeparator", E::KeyDown, &W::txtTimeStampSeparator_KeyDown},
        {"btnHelp", E::Action, &W::btnHelp_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
}

#define QM_CHARTPROPS_ACCESSOR(name, Class)                                                                   \
    Class* winChartProperties::name() const { return typedControl<Class>(#name); }
#define QM_CHARTPROPS_ARRAY_ACCESSOR(name, Class)                                                             \
    Class* winChartProperties::name(int index) const { return typedControl<Class>(#name, index); }
QM_CHARTPROPS_CONTROLS(QM_CHARTPROPS_ACCESSOR, QM_CHARTPROPS_ARRAY_ACCESSOR)
#undef QM_CHARTPROPS_ACCESSOR
#undef QM_CHARTPROPS_ARRAY_ACCESSOR

void winChartProperties::Event_Open()
{
    SetGUI();
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

// ---- the settings exchange ----

void winChartProperties::SetGUI()
{
    const winTerm* t = mWinTerm();
    if (!t)
        return;
    GUISet = true;
    txtTitle()->setText(t->settings().ChartTitle);
    chkShowLegend()->setChecked(t->settings().ChartShowLegend);
    txtXAxisLabel()->setText(t->settings().ChartXAxisLabel);
    chartPropsSelect(rbXAutoScale(t->settings().ChartXAutoLimits ? 0 : 1));
    txtMinX()->setText(CPR::limitText(t->settings().ChartXLimitMin));
    txtMaxX()->setText(CPR::limitText(t->settings().ChartXLimitMax));
    chartPropsSelect(rbDataSource(t->settings().ChartXAxisDataSource));
    txtXDataColumn()->setText(QString::number(t->settings().ChartXDataColumn));
    popXTimeScale()->setCurrentIndex(CPR::timeScaleRow(t->settings().ChartXAxisScaleRatio));
    chartPropsSelect(rbTimeReference(t->settings().ChartTimeReference));
    txtTimeStampSeparator()->setText(t->settings().ChartTimeStampSeparator);
    chkRestrictNoOfDatapoints()->setChecked(t->settings().ChartRestrictNoOfDatapoints);
    txtNoOfDatapoints()->setText(QString::number(t->settings().ChartNoOfDatapoints));
    txtYAxisLabel()->setText(t->settings().ChartYAxisLabel);
    chartPropsSelect(rbYAutoScale(t->settings().ChartYAutoLimits ? 0 : 1));
    txtMinY()->setText(CPR::limitText(t->settings().ChartYLimitMin));
    txtMaxY()->setText(CPR::limitText(t->settings().ChartYLimitMax));
    GUISet = false;
}

void winChartProperties::GetGUI()
{
    winTerm* t = mWinTerm();
    if (!t)
        return;
    t->settings().ChartTitle = txtTitle()->text();
    t->settings().ChartShowLegend = chkShowLegend()->isChecked();
    t->settings().ChartXAxisLabel = txtXAxisLabel()->text();
    t->settings().ChartYAxisLabel = txtYAxisLabel()->text();
    t->settings().ChartXAxisDataSource = chartPropsSelected(this, &winChartProperties::rbDataSource, 3);
    t->settings().ChartXDataColumn = CPR::wholeNumber(txtXDataColumn()->text());
    t->settings().ChartXAxisScaleRatio = CPR::timeScaleRatio(popXTimeScale()->currentIndex());
    t->settings().ChartTimeReference = chartPropsSelected(this, &winChartProperties::rbTimeReference, 2);
    t->settings().ChartTimeStampSeparator = txtTimeStampSeparator()->text();
    t->settings().ChartRestrictNoOfDatapoints = chkRestrictNoOfDatapoints()->isChecked();
    t->settings().ChartNoOfDatapoints = CPR::wholeNumber(txtNoOfDatapoints()->text());
    t->ZoomGraph(-1, true);
    t->settings().ChartXAutoLimits = rbXAutoScale(0)->isChecked();
    t->settings().ChartXLimitMin = CPR::limitValue(txtMinX()->text());
    t->settings().ChartXLimitMax = CPR::limitValue(txtMaxX()->text());
    t->settings().ChartYAutoLimits = rbYAutoScale(0)->isChecked();
    t->settings().ChartYLimitMin = CPR::limitValue(txtMinY()->text());
    t->settings().ChartYLimitMax = CPR::limitValue(txtMaxY()->text());
    t->Changed(true);
}

// ---- OK, Cancel, Help ----

void winChartProperties::btnOK_Action(QWidget*)
{
    // With the terminal gone there is nothing to store into: the dialog only closes.
    if (winTerm* t = mWinTerm()) {
        GetGUI();
        t->DoRefresh();
    }
    closeDialog();
}

void winChartProperties::btnCancel_Action(QWidget*)
{
    closeDialog();
}

void winChartProperties::cancelRequested()
{
    btnCancel()->click();
}

void winChartProperties::btnHelp_Action(QWidget*)
{
    if (AppContext* app = AppContext::current())
        app->DoHelp(QStringLiteral("ChartOptions"));
}

// ---- the X-axis controls ----

void winChartProperties::setColumnLabel()
{
    QStringList names;
    if (const winTerm* t = mWinTerm()) {
        for (qsizetype i = 0; i < t->settings().TraceProperties.size(); ++i) {
            const auto& set = t->settings().TraceProperties.at(i);
            names << (set ? set->DisplayName : TraceProperySet(int(i)).DisplayName);
        }
    }
    txtXAxisLabel()->setText(CPR::columnAxisLabel(SettingsValues::readInteger(txtXDataColumn()->text()), names));
}

void winChartProperties::setTimeLabel()
{
    txtXAxisLabel()->setText(CPR::timeAxisLabel(popXTimeScale()->currentIndex()));
}

void winChartProperties::rbDataSource_Action(QWidget* sender)
{
    if (GUISet)
        return;
    auto* member = static_cast<GroupRadioButton*>(sender);
    if (member->isChecked()) {
        switch (member->Index()) {
        case 0: txtXAxisLabel()->clear(); break;
        case 1: setColumnLabel(); break;
        case 2: setTimeLabel(); break;
        default: break;
        }
    }
    rbXAutoScale(0)->setChecked(true);
}

void winChartProperties::txtXDataColumn_TextChange(QWidget*)
{
    if (GUISet || !rbDataSource(1)->isChecked())
        return;
    setColumnLabel();
}

void winChartProperties::popXTimeScale_Change(QWidget*)
{
    if (GUISet || !rbDataSource(2)->isChecked())
        return;
    setTimeLabel();
    rbXAutoScale(0)->setChecked(true);
}

void winChartProperties::udXAxisDataColumn_Up(QWidget*)
{
    const qint64 n = SettingsValues::readInteger(txtXDataColumn()->text());
    txtXDataColumn()->setText(QString::number(CPR::columnUp(n)));
}

void winChartProperties::udXAxisDataColumn_Down(QWidget*)
{
    const qint64 n = SettingsValues::readInteger(txtXDataColumn()->text());
    txtXDataColumn()->setText(QString::number(CPR::columnDown(n)));
}

void winChartProperties::rbTimeReference_Action(QWidget*)
{
    if (GUISet)
        return;
    if (rbDataSource(2)->isChecked())
        rbXAutoScale(0)->setChecked(true);
}

bool winChartProperties::txtTimeStampSeparator_KeyDown(QWidget* sender, const QString& key)
{
    if (key != QLatin1String("\t"))
        return false;
    static_cast<OptionsField*>(sender)->insert(QStringLiteral("\t"));
    return true;
}
