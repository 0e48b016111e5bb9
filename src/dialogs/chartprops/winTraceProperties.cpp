/*
 * Edits a terminal's trace settings through one set of controls shared by all rows, working on
 * private copies until OK. The constructor binds the event handlers and then lets Event_Open clone
 * the trace sets and fill the list. From then on mActiveRow names both the list row and the copy
 * that the controls stand for, so RetrieveGUI has to run before it moves and PopulateGUI after. OK
 * saves the shown row a last time and hands the whole list of copies to the terminal's settings.
 * The scaling is the exception to reading values from controls: m_shownExponent holds it and the
 * field merely displays it.
 */
#include "dialogs/chartprops/winTraceProperties.h"

#include "chart/TraceProperySet.h"
#include "controls/Appearance.h"
#include "dialogs/chartprops/ChartDialogRules.h"
#include "dialogs/engine/DialogBinding.h"
#include "prefs/AppServices.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/settings/ChartSettings.h"
#include "ui/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace TPR = ChartDialogRules;

// The base class receives the window description first, so dialogControls() can be used for the
// binding. Event_Open comes last because it fills those controls, and an event raised while
// filling already finds its handler bound.
winTraceProperties::winTraceProperties(QWidget* terminal)
    : ChartDialogFrame(terminal, tracePropertiesWindow())
{
    using W = winTraceProperties;
    using E = DialogEvent;
    // One static table serves every instance, since it holds member function pointers and no
    // object. The control names are plain strings: the compiler checks the handlers but not the
    // names, so renaming a control means changing its entry here too.
    static const DialogBinding<W> bindings[] = {
        {"btnCancel", E::Action, &W::btnCancel_Action},
        {"btnOK", E::Action, &W::btnOK_Action},
        {"lTraces", E::CellBackgroundPaint, &W::lTraces_CellBackgroundPaint},
        {"lTraces", E::Open, &W::lTraces_Open},
        {"lTraces", E::HeaderBackgroundPaint, &W::lTraces_HeaderBackgroundPaint},
        {"lTraces", E::SelectionChange, &W::lTraces_Change},
        {"txtLabel", E::TextChange, &W::txtLabel_TextChange},
        {"cColor", E::ColorChange, &W::cColor_ColorChange},
        {"udSacalar", E::Up, &W::udSacalar_Up},
        {"udSacalar", E::Down, &W::udSacalar_Down},
        {"btnHelp", E::Action, &W::btnHelp_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
}

winTraceProperties::~winTraceProperties() = default;

// Defines the accessors from the same list that declares them in the class, so the two cannot
// drift apart. X(txtLabel, OptionsField) becomes a txtLabel() that returns
// typedControl<OptionsField>("txtLabel"); the accessor's name is therefore also the lookup key.
#define QM_TRACEPROPS_ACCESSOR(name, Class)                                                                   \
    Class* winTraceProperties::name() const { return typedControl<Class>(#name); }
QM_TRACEPROPS_CONTROLS(QM_TRACEPROPS_ACCESSOR)
#undef QM_TRACEPROPS_ACCESSOR

void winTraceProperties::Event_Open()
{
    mTraceProperties.clear();
    // Without a terminal the list of copies stays empty, and PopulateGUI below returns at once
    // because row 0 is not valid.
    if (DialogTerminal* t = mWinTerm()) {
        // Each pass adds one copy and one list row, in the same order. That is what allows a list
        // index to be used directly as an index into mTraceProperties.
        for (qsizetype i = 0; i < t->settings<ChartSettings>().TraceProperties.size(); ++i) {
            const auto& set = t->settings<ChartSettings>().TraceProperties.at(i);
            // Copies the set itself and not just the shared pointer; otherwise edits would reach
            // the terminal before OK. A null entry gets a new set built from its index, so later
            // code can dereference every copy.
            auto copy = std::make_shared<TraceProperySet>(set ? *set : TraceProperySet(int(i)));
            mTraceProperties.append(copy);
            lTraces()->insertRow(-1, {copy->DisplayName});
        }
    }
    // The order matters: row 0 is loaded into the controls before it is selected. If the selection
    // raises a change event, lTraces_Change stores the controls into copy 0 first, and by then
    // they hold that copy's own values instead of empty ones.
    mActiveRow = 0;
    PopulateGUI();
    lTraces()->setListIndex(0);
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

// ---- a copy and the controls ----

bool winTraceProperties::activeRowValid() const
{
    // False for an empty list as well, where even the initial row 0 is out of range. The methods
    // that index the copies rely on this check.
    return mActiveRow >= 0 && mActiveRow < mTraceProperties.size();
}

// The one place that changes the exponent, which keeps the number and the displayed text together.
// Out-of-range requests are clamped, so pressing Up at the maximum leaves the value where it is.
// An exponent of 3 stands for a factor of 1000.
void winTraceProperties::setShownExponent(qint64 exponent)
{
    m_shownExponent = TPR::clampedExponent(exponent);
    txtScalar()->setText(TPR::scaleText(m_shownExponent));
}

// Loads the active copy into the controls. mActiveRow must already name the new row, because
// setting the label text can trigger txtLabel_TextChange, which writes to the list cell of
// mActiveRow.
void winTraceProperties::PopulateGUI()
{
    if (!activeRowValid())
        return;
    const TraceProperySet& c = *mTraceProperties.at(mActiveRow);
    txtLabel()->setText(c.DisplayName);
    // ColorSelected is assigned as a plain field, so the repaint has to be requested separately.
    cColor()->ColorSelected = c.LineColor;
    cColor()->update();
    popLineStyle()->setCurrentIndex(TPR::lineStyleRow(c.LineStyle));
    popLineWidth()->setCurrentIndex(TPR::lineWidthRow(c.LineWidth));
    popMarkerStyle()->setCurrentIndex(TPR::markerStyleRow(c.MarkerStyle));
    setShownExponent(c.Exponent);
    chkVisible()->setChecked(c.Visible);
}

// The reverse of PopulateGUI: stores the controls into the active copy. The terminal's settings
// are not touched here.
void winTraceProperties::RetrieveGUI()
{
    if (!activeRowValid())
        return;
    TraceProperySet& c = *mTraceProperties[mActiveRow];
    c.DisplayName = txtLabel()->text();
    c.LineColor = cColor()->ColorSelected;
    // The three combo boxes are read by their text but set by row number in PopulateGUI. Both
    // mappings must fit the item lists, or merely selecting a trace and leaving it would change
    // its style.
    c.LineStyle = TPR::lineStyleFromText(popLineStyle()->currentText());
    c.LineWidth = TPR::lineWidthFromText(popLineWidth()->currentText());
    c.MarkerStyle = TPR::markerStyleFromText(popMarkerStyle()->currentText());
    // Taken from the number and not parsed back from the text in txtScalar.
    c.Exponent = m_shownExponent;
    c.Visible = chkVisible()->isChecked();
}

// ---- the list ----

void winTraceProperties::lTraces_Open(QWidget* sender)
{
    auto* list = static_cast<OptionsList*>(sender);
    // The result is cut to a whole number: a height of 20 becomes 28, and 22 becomes 30 (from
    // 30.8).
    list->setDefaultRowHeight(int(list->rowHeight() * 1.4));
}

void winTraceProperties::lTraces_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int, const QRect& cell)
{
    // One column: only the line under each filled row.
    if (row < 0 || row >= static_cast<OptionsList*>(sender)->RowCount())
        return;
    g->setPen(Appearance::isDark(sender) ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9));
    g->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
}

bool winTraceProperties::lTraces_HeaderBackgroundPaint(QWidget* sender, QPainter* g, int, const QRect& cell)
{
    // Leaves the last pixel column and row of the cell unfilled, which separates neighbouring
    // headers: a cell of 100 by 20 is filled 99 by 19.
    g->fillRect(cell.adjusted(0, 0, -1, -1),
                Appearance::isDark(sender) ? QColor(0x33, 0x33, 0x33) : QColor(0xE1, 0xE1, 0xE1));
    return true;
}

// Saves the row being left, then moves, then loads the new one. Going from row 0 to row 2, the
// controls go into copy 0 before mActiveRow becomes 2; moving first would overwrite copy 2 with
// the values of trace 0.
void winTraceProperties::lTraces_Change(QWidget*)
{
    const int row = lTraces()->ListIndex();
    // With nothing selected the controls go on standing for the previous row, and OK still stores
    // them there.
    if (row < 0)
        return;
    RetrieveGUI();
    mActiveRow = row;
    PopulateGUI();
}

// ---- the fields ----

void winTraceProperties::txtLabel_TextChange(QWidget*)
{
    // Mirrors the typing in the list at once. The copy itself receives the label at the next
    // RetrieveGUI.
    if (activeRowValid())
        lTraces()->setCell(int(mActiveRow), 0, txtLabel()->text());
}

void winTraceProperties::cColor_ColorChange(QWidget*, const QColor&)
{
    // The well keeps the colour until RetrieveGUI reads it.
}

void winTraceProperties::udSacalar_Up(QWidget*)
{
    // Widened before the addition so the step cannot overflow an int; setShownExponent then
    // applies the limits.
    setShownExponent(qint64(m_shownExponent) + 1);
}

void winTraceProperties::udSacalar_Down(QWidget*)
{
    setShownExponent(qint64(m_shownExponent) - 1);
}

// ---- OK, Cancel, Help ----

bool winTraceProperties::pickerOpen() const
{
    // More than a query: when the picker is open it also tells the user to close it. OK and Cancel
    // both ask here first and leave the dialog open if the answer is true.
    if (!cColor()->pickingColor())
        return false;
    Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
    return true;
}

void winTraceProperties::btnOK_Action(QWidget*)
{
    if (pickerOpen())
        return;
    // The other rows were stored when the selection left them; edits to the shown row exist only
    // in the controls until this call.
    RetrieveGUI();
    // With the terminal gone there is nothing to store into: the dialog only closes.
    if (DialogTerminal* t = mWinTerm()) {
        // Replaces the whole list and shares the copies with the settings, so they outlive the
        // dialog. The redraw comes after the assignment so that it uses the new sets.
        t->settings<ChartSettings>().TraceProperties = mTraceProperties;
        t->setChanged(true);
        t->refreshViews();
    }
    closeDialog();
}

void winTraceProperties::btnCancel_Action(QWidget*)
{
    if (pickerOpen())
        return;
    closeDialog();
}

// Goes through the button so that a cancel request from elsewhere meets the same colour picker
// check as a click. As with any Qt button, click() does nothing while the button is disabled.
void winTraceProperties::cancelRequested()
{
    btnCancel()->click();
}

void winTraceProperties::btnHelp_Action(QWidget*)
{
    if (AppServices* app = AppServices::current())
        app->DoHelp(QStringLiteral("ChartOptions"));
}
