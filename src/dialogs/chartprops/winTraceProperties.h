// winTraceProperties: the trace properties dialog of one terminal window. It edits, for each
// trace of the terminal's chart, its label, colour, line style and width, marker, scaling by
// a power of ten and visibility. It works on copies of the terminal's trace sets, one list
// row each; the controls beside the list show the copy of the selected row, and a change of
// row stores the shown values into the row left. OK puts the copies in place of the
// terminal's sets, marks the terminal's settings changed and redraws its view; Cancel drops
// them.
//
// The scaling is held as the whole-number exponent of the shown row (within
// ChartDialogRules::kMinExponent .. kMaxExponent); the field shows 10 to that power.
//
//   auto* d = new winTraceProperties(window);   // built, list filled, row 0 shown
//   window->showOverTerminal(d, false);
#pragma once

#include "dialogs/chartprops/ChartDialogFrame.h"

#include <QList>
#include <memory>

class OptionsField;
class OptionsList;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class SmartColorWell;
class TraceProperySet;
class UpDownArrows;
class DialogTerminal;

// X(name, Class) for each control, in creation order.
#define QM_TRACEPROPS_CONTROLS(X)                                                                             \
    X(btnCancel, QPushButton) X(btnOK, QPushButton) X(lTraces, OptionsList) X(labLabel, QLabel)              \
    X(txtLabel, OptionsField) X(labColor, QLabel) X(cColor, SmartColorWell) X(labLineStyle, QLabel)          \
    X(labLineWidth, QLabel) X(labMarkerStyle, QLabel) X(labScalar, QLabel) X(popLineStyle, QComboBox)        \
    X(popMarkerStyle, QComboBox) X(txtScalar, OptionsField) X(udSacalar, UpDownArrows)                       \
    X(popLineWidth, QComboBox) X(chkVisible, QCheckBox) X(btnHelp, QPushButton)

class winTraceProperties : public ChartDialogFrame {
    Q_OBJECT
public:
    // Builds the dialog for a terminal window (its child) and runs Event_Open.
    explicit winTraceProperties(QWidget* terminal);
    ~winTraceProperties() override;

    // The terminal whose traces the dialog edits; null once it is closing or gone.
    DialogTerminal* mWinTerm() const { return terminal(); }
    // The working copies, one per list row.
    QList<std::shared_ptr<TraceProperySet>> mTraceProperties;
    // The row (and copy) the controls show.
    qint64 mActiveRow = 0;

#define QM_TRACEPROPS_ACCESSOR(name, Class) Class* name() const;
    QM_TRACEPROPS_CONTROLS(QM_TRACEPROPS_ACCESSOR)
#undef QM_TRACEPROPS_ACCESSOR

    void PopulateGUI();
    void RetrieveGUI();
    // The exponent the scaling field shows.
    int shownExponent() const { return m_shownExponent; }

protected:
    void cancelRequested() override;

private:
    void Event_Open();
    bool activeRowValid() const;
    void setShownExponent(qint64 exponent);
    bool pickerOpen() const;

    void btnCancel_Action(QWidget* sender);
    void btnOK_Action(QWidget* sender);
    void lTraces_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell);
    void lTraces_Open(QWidget* sender);
    bool lTraces_HeaderBackgroundPaint(QWidget* sender, QPainter* g, int column, const QRect& cell);
    void lTraces_Change(QWidget* sender);
    void txtLabel_TextChange(QWidget* sender);
    void cColor_ColorChange(QWidget* sender, const QColor& colour);
    void udSacalar_Up(QWidget* sender);
    void udSacalar_Down(QWidget* sender);
    void btnHelp_Action(QWidget* sender);

    int m_shownExponent = 0;
};
