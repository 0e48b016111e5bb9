#include "dialogs/chartprops/winChartProperties.h"

#include "chart/TraceProperySet.h"
#include "controls/NumberField.h"
#include "dialogs/chartprops/ChartDialogRules.h"
#include "dialogs/engine/DialogBinding.h"
#include "formats/SettingsValues.h"
#include "prefs/AppServices.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/settings/TerminalSettings.h"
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

winChartProperties::winChartProperties(QWidget* terminal)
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
    DialogTerminal* t = mWinTerm();
    if (!t)
        return;
    GUISet = true;
    txtTitle()->setText(t->terminalSettings().ChartTitle);
    chkShowLegend()->setChecked(t->terminalSettings().ChartShowLegend);
    txtXAxisLabel()->setText(t->terminalSettings().ChartXAxisLabel);
    chartPropsSelect(rbXAutoScale(t->terminalSettings().ChartXAutoLimits ? 0 : 1));
    txtMinX()->setText(CPR::limitText(t->terminalSettings().ChartXLimitMin));
    txtMaxX()->setText(CPR::limitText(t->terminalSettings().ChartXLimitMax));
    chartPropsSelect(rbDataSource(t->terminalSettings().ChartXAxisDataSource));
    txtXDataColumn()->setText(QString::number(t->terminalSettings().ChartXDataColumn));
    popXTimeScale()->setCurrentIndex(CPR::timeScaleRow(t->terminalSettings().ChartXAxisScaleRatio));
    chartPropsSelect(rbTimeReference(t->terminalSettings().ChartTimeReference));
    txtTimeStampSeparator()->setText(t->terminalSettings().ChartTimeStampSeparator);
    chkRestrictNoOfDatapoints()->setChecked(t->terminalSettings().ChartRestrictNoOfDatapoints);
    txtNoOfDatapoints()->setText(QString::number(t->terminalSettings().ChartNoOfDatapoints));
    txtYAxisLabel()->setText(t->terminalSettings().ChartYAxisLabel);
    chartPropsSelect(rbYAutoScale(t->terminalSettings().ChartYAutoLimits ? 0 : 1));
    txtMinY()->setText(CPR::limitText(t->terminalSettings().ChartYLimitMin));
    txtMaxY()->setText(CPR::limitText(t->terminalSettings().ChartYLimitMax));
    GUISet = false;
}

void winChartProperties::GetGUI()
{
    DialogTerminal* t = mWinTerm();
    if (!t)
        return;
    t->terminalSettings().ChartTitle = txtTitle()->text();
    t->terminalSettings().ChartShowLegend = chkShowLegend()->isChecked();
    t->terminalSettings().ChartXAxisLabel = txtXAxisLabel()->text();
    t->terminalSettings().ChartYAxisLabel = txtYAxisLabel()->text();
    t->terminalSettings().ChartXAxisDataSource = chartPropsSelected(this, &winChartProperties::rbDataSource, 3);
    t->terminalSettings().ChartXDataColumn = CPR::wholeNumber(txtXDataColumn()->text());
    t->terminalSettings().ChartXAxisScaleRatio = CPR::timeScaleRatio(popXTimeScale()->currentIndex());
    t->terminalSettings().ChartTimeReference = chartPropsSelected(this, &winChartProperties::rbTimeReference, 2);
    t->terminalSettings().ChartTimeStampSeparator = txtTimeStampSeparator()->text();
    t->terminalSettings().ChartRestrictNoOfDatapoints = chkRestrictNoOfDatapoints()->isChecked();
    t->terminalSettings().ChartNoOfDatapoints = CPR::wholeNumber(txtNoOfDatapoints()->text());
    t->zoomChart(-1, true);
    t->terminalSettings().ChartXAutoLimits = rbXAutoScale(0)->isChecked();
    t->terminalSettings().ChartXLimitMin = CPR::limitValue(txtMinX()->text());
    t->terminalSettings().ChartXLimitMax = CPR::limitValue(txtMaxX()->text());
    t->terminalSettings().ChartYAutoLimits = rbYAutoScale(0)->isChecked();
    t->terminalSettings().ChartYLimitMin = CPR::limitValue(txtMinY()->text());
    t->terminalSettings().ChartYLimitMax = CPR::limitValue(txtMaxY()->text());
    t->setChanged(true);
}

// ---- OK, Cancel, Help ----

void winChartProperties::btnOK_Action(QWidget*)
{
    // With the terminal gone there is nothing to store into: the dialog only closes.
    if (DialogTerminal* t = mWinTerm()) {
        GetGUI();
        t->refreshView();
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
    if (AppServices* app = AppServices::current())
        app->DoHelp(QStringLiteral("ChartOptions"));
}

// ---- the X-axis controls ----

void winChartProperties::setColumnLabel()
{
    QStringList names;
    if (DialogTerminal* t = mWinTerm()) {
        for (qsizetype i = 0; i < t->terminalSettings().TraceProperties.size(); ++i) {
            const auto& set = t->terminalSettings().TraceProperties.at(i);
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
