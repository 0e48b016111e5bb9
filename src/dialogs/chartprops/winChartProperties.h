// winChartProperties: the chart properties dialog of one terminal window. It edits the
// chart settings of the terminal (title, legend, the data-point filter, the axis labels and
// limits, automatic or fixed limits, the X data source with its column, time scale and time
// reference, the time-stamp separator): SetGUI copies them into the controls when the dialog
// opens, GetGUI copies the controls back on OK, which also resets the chart's zoom and marks
// the terminal's settings changed; the terminal's view is then redrawn. Cancel writes
// nothing. While it is open, the X-axis controls keep the X label in step with the chosen
// source and bring back automatic X limits.
//
// The controls come from the table in ChartDialogLayout.cpp; their accessors from the list
// below. The four radio groups are control arrays: rbDataSource(i) and so on.
//
//   auto* d = new winChartProperties(window);   // built and filled
//   window->showOverTerminal(d, false);
#pragma once

#include "dialogs/chartprops/ChartDialogFrame.h"

class GroupRadioButton;
class NumberField;
class OptionsField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class UpDownArrows;
class DialogTerminal;

// X(name, Class) a single control, A(name, Class) a control array, in creation order.
#define QM_CHARTPROPS_CONTROLS(X, A)                                                                          \
    X(btnCancel, QPushButton) X(btnOK, QPushButton) X(grpChart, QGroupBox) X(txtTitle, OptionsField)         \
    X(labTitle, QLabel) X(chkShowLegend, QCheckBox) X(chkRestrictNoOfDatapoints, QCheckBox)                  \
    X(txtNoOfDatapoints, NumberField) X(labDatapoints, QLabel) X(grpXAxis, QGroupBox)                        \
    X(txtXAxisLabel, OptionsField) X(labXAxisLabel, QLabel) X(labXAxisLimits, QLabel) X(labMinX, QLabel)     \
    X(txtMinX, NumberField) X(labMaxX, QLabel) X(txtMaxX, NumberField) X(labDataSource, QLabel)              \
    A(rbDataSource, GroupRadioButton) X(txtXDataColumn, OptionsField) X(popXTimeScale, QComboBox)            \
    X(udXAxisDataColumn, UpDownArrows) X(labScale, QLabel) X(Canvas1, QWidget)                               \
    A(rbXAutoScale, GroupRadioButton) X(Canvas2, QWidget) A(rbTimeReference, GroupRadioButton)               \
    X(labTimeStampSeparator, QLabel) X(txtTimeStampSeparator, OptionsField) X(grpYAxis, QGroupBox)           \
    X(txtYAxisLabel, OptionsField) X(labYAxisLabel, QLabel) X(labYAxisLimits, QLabel)                        \
    A(rbYAutoScale, GroupRadioButton) X(labMinY, QLabel) X(txtMinY, NumberField) X(labMaxY, QLabel)          \
    X(txtMaxY, NumberField) X(btnHelp, QPushButton)

class winChartProperties : public ChartDialogFrame {
    Q_OBJECT
public:
    // Builds the dialog for a terminal window (its child) and runs Event_Open.
    explicit winChartProperties(QWidget* terminal);

    bool GUISet = false;  // true while SetGUI fills the controls: the X-axis handlers wait

    // The terminal whose chart the dialog edits; null once it is closing or gone.
    DialogTerminal* mWinTerm() const { return terminal(); }

#define QM_CHARTPROPS_ACCESSOR(name, Class) Class* name() const;
#define QM_CHARTPROPS_ARRAY_ACCESSOR(name, Class) Class* name(int index) const;
    QM_CHARTPROPS_CONTROLS(QM_CHARTPROPS_ACCESSOR, QM_CHARTPROPS_ARRAY_ACCESSOR)
#undef QM_CHARTPROPS_ACCESSOR
#undef QM_CHARTPROPS_ARRAY_ACCESSOR

    void SetGUI();
    void GetGUI();

protected:
    void cancelRequested() override;

private:
    void Event_Open();

    // The label rules of the X-axis controls.
    void setColumnLabel();
    void setTimeLabel();

    void btnCancel_Action(QWidget* sender);
    void btnOK_Action(QWidget* sender);
    void rbDataSource_Action(QWidget* sender);
    void txtXDataColumn_TextChange(QWidget* sender);
    void popXTimeScale_Change(QWidget* sender);
    void udXAxisDataColumn_Up(QWidget* sender);
    void udXAxisDataColumn_Down(QWidget* sender);
    void rbTimeReference_Action(QWidget* sender);
    bool txtTimeStampSeparator_KeyDown(QWidget* sender, const QString& key);
    void btnHelp_Action(QWidget* sender);
};
