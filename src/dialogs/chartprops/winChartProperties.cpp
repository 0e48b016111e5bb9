/*
 * Edits the chart settings of one terminal. The constructor binds control events to handlers and
 * then fills the controls from ChartSettings; the edits stay in the controls until OK writes them
 * back, and Cancel drops them. In between, the X-axis handlers keep the axis label and the
 * automatic limits in step with the chosen data source. GUISet silences those handlers while the
 * controls are being filled. Each access to the settings asks for the terminal again, because it
 * can close while this modeless dialog is open.
 */
#include "dialogs/chartprops/winChartProperties.h"

#include "chart/TraceProperySet.h"
#include "controls/NumberField.h"
#include "dialogs/chartprops/ChartDialogRules.h"
#include "dialogs/engine/DialogBinding.h"
#include "formats/SettingsValues.h"
#include "prefs/AppServices.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/settings/ChartSettings.h"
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
    // Each member is used without a null check, so count must equal the number of radio rows in
    // the group: 3 for rbDataSource, 2 for rbTimeReference.
    for (int i = 0; i < count; ++i)
        if ((d->*group)(i)->isChecked())
            return i;
    return 0;
}

void chartPropsSelect(GroupRadioButton* member)
{
    // A stored index with no matching button can arrive here as null. The group then keeps the
    // selection it had.
    if (member)
        member->setChecked(true);
}

}  // namespace

winChartProperties::winChartProperties(QWidget* terminal)
    : ChartDialogFrame(terminal, chartPropertiesWindow())
{
    using W = winChartProperties;
    using E = DialogEvent;
    // One table for all instances, built on first use. The names must be those of the rows in
    // ChartDialogLayout.cpp. The handler of rbDataSource or rbTimeReference serves every button of
    // its group and tells them apart by sender or by state.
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
    // Bound before the controls are filled, so filling them can already reach the handlers. GUISet
    // in SetGUI covers that.
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
}

// The accessor's own name, turned into a string, is the lookup key: txtTitle() looks for the row
// "txtTitle". Renaming a row therefore means renaming its accessor.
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
    // Without a live terminal the controls keep the values of their rows.
    if (!t)
        return;
    const ChartSettings& c = t->settings<ChartSettings>();
    // Without this guard, setting the column text while "Data Column" is selected would run
    // setColumnLabel() and replace the stored axis label written a few lines earlier.
    GUISet = true;
    txtTitle()->setText(c.ChartTitle);
    chkShowLegend()->setChecked(c.ChartShowLegend);
    txtXAxisLabel()->setText(c.ChartXAxisLabel);
    // The flag is the reverse of the index: true selects member 0, "Automatic".
    chartPropsSelect(rbXAutoScale(c.ChartXAutoLimits ? 0 : 1));
    txtMinX()->setText(CPR::limitText(c.ChartXLimitMin));
    txtMaxX()->setText(CPR::limitText(c.ChartXLimitMax));
    chartPropsSelect(rbDataSource(c.ChartXAxisDataSource));
    txtXDataColumn()->setText(QString::number(c.ChartXDataColumn));
    popXTimeScale()->setCurrentIndex(CPR::timeScaleRow(c.ChartXAxisScaleRatio));
    chartPropsSelect(rbTimeReference(c.ChartTimeReference));
    txtTimeStampSeparator()->setText(c.ChartTimeStampSeparator);
    chkRestrictNoOfDatapoints()->setChecked(c.ChartRestrictNoOfDatapoints);
    txtNoOfDatapoints()->setText(QString::number(c.ChartNoOfDatapoints));
    txtYAxisLabel()->setText(c.ChartYAxisLabel);
    chartPropsSelect(rbYAutoScale(c.ChartYAutoLimits ? 0 : 1));
    txtMinY()->setText(CPR::limitText(c.ChartYLimitMin));
    txtMaxY()->setText(CPR::limitText(c.ChartYLimitMax));
    GUISet = false;
}

void winChartProperties::GetGUI()
{
    DialogTerminal* t = mWinTerm();
    if (!t)
        return;
    // A reference into the terminal's own settings: each assignment takes effect at once, with no
    // step that could undo it.
    ChartSettings& c = t->settings<ChartSettings>();
    c.ChartTitle = txtTitle()->text();
    c.ChartShowLegend = chkShowLegend()->isChecked();
    c.ChartXAxisLabel = txtXAxisLabel()->text();
    c.ChartYAxisLabel = txtYAxisLabel()->text();
    c.ChartXAxisDataSource = chartPropsSelected(this, &winChartProperties::rbDataSource, 3);
    c.ChartXDataColumn = CPR::wholeNumber(txtXDataColumn()->text());
    c.ChartXAxisScaleRatio = CPR::timeScaleRatio(popXTimeScale()->currentIndex());
    c.ChartTimeReference = chartPropsSelected(this, &winChartProperties::rbTimeReference, 2);
    c.ChartTimeStampSeparator = txtTimeStampSeparator()->text();
    c.ChartRestrictNoOfDatapoints = chkRestrictNoOfDatapoints()->isChecked();
    c.ChartNoOfDatapoints = CPR::wholeNumber(txtNoOfDatapoints()->text());
    // Comes before the limits are stored, so the values from the fields have the last word over
    // whatever this call leaves in them.
    t->zoomChart(-1, true);
    c.ChartXAutoLimits = rbXAutoScale(0)->isChecked();
    c.ChartXLimitMin = CPR::limitValue(txtMinX()->text());
    c.ChartXLimitMax = CPR::limitValue(txtMaxX()->text());
    c.ChartYAutoLimits = rbYAutoScale(0)->isChecked();
    c.ChartYLimitMin = CPR::limitValue(txtMinY()->text());
    c.ChartYLimitMax = CPR::limitValue(txtMaxY()->text());
    // Set on every OK, even when no value differs from before.
    t->setChanged(true);
}

// ---- OK, Cancel, Help ----

void winChartProperties::btnOK_Action(QWidget*)
{
    // With the terminal gone there is nothing to store into: the dialog only closes.
    if (DialogTerminal* t = mWinTerm()) {
        // Stored first, so that the views refresh from the new settings.
        GetGUI();
        t->refreshViews();
    }
    closeDialog();
}

void winChartProperties::btnCancel_Action(QWidget*)
{
    closeDialog();
}

void winChartProperties::cancelRequested()
{
    // Goes through the button so that Escape, the desktop's close request and a mouse click share
    // one path. The click reaches closeDialog(), which sets the flag closeEvent() checks next. A
    // disabled button ignores click(), and the dialog then stays open.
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
        const auto& traces = t->settings<ChartSettings>().TraceProperties;
        for (qsizetype i = 0; i < traces.size(); ++i) {
            const auto& set = traces.at(i);
            // An empty slot still adds a name, the default one for its index. Skipping it would
            // shift later names against their column numbers.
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
    // Only a button that is now selected writes the label. The switch to automatic limits below
    // happens either way.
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
    // The column number matters to the label only while "Data Column" is the source; otherwise a
    // label typed by the user stays.
    if (GUISet || !rbDataSource(1)->isChecked())
        return;
    setColumnLabel();
}

void winChartProperties::popXTimeScale_Change(QWidget*)
{
    if (GUISet || !rbDataSource(2)->isChecked())
        return;
    setTimeLabel();
    // Limits entered in seconds would not fit an axis in hours: 7200 becomes 2.
    rbXAutoScale(0)->setChecked(true);
}

void winChartProperties::udXAxisDataColumn_Up(QWidget*)
{
    // Starts from the text in the field, so the arrows need no counter of their own: "4" becomes
    // "5".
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
    // The time reference affects the X values only with timestamps as the source, so fixed limits
    // are kept for the other two.
    if (rbDataSource(2)->isChecked())
        rbXAutoScale(0)->setChecked(true);
}

bool winChartProperties::txtTimeStampSeparator_KeyDown(QWidget* sender, const QString& key)
{
    // Other keys return false and are left to the field. Tab returns true after its character has
    // been inserted as text.
    if (key != QLatin1String("\t"))
        return false;
    static_cast<OptionsField*>(sender)->insert(QStringLiteral("\t"));
    return true;
}
