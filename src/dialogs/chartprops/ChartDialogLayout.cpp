// The rows of the chart properties and trace properties dialogs, with their tooltips.
#include "dialogs/chartprops/ChartDialogLayout.h"

#include <iterator>

namespace {

namespace CdFlag = DialogFlag;
using CdKind = DialogKind;
// Index of a row that stands alone. It is the default index of ChartDialogFrame::control(), so
// such a row is found by name only, while the radio rows below pass 0, 1 or 2 and need the same
// number at lookup.
constexpr int kCdNo = kDialogNoIndex;

// ---- tooltips: title line, empty line, text ----

constexpr const char* kTipTitle = "Title\n\nThe title of the chart. Displayed at the top of the chart.";
// Belongs to chkShowLegend alone. The row starts Checked, but SetGUI overwrites that with
// ChartShowLegend while a terminal is there.
constexpr const char* kTipLegend =
    "Show Legend\n\nA simple legend, showing the trace number and the associated trace color, can be displayed in the "
    "top left corner of the chart by enabling this option.";
// Shared by the check box, the number field and the label after it, which read as one sentence
// across the line. The field's row carries LimitRange with 1 and 1000, so a change of that range
// belongs in the row, not here.
constexpr const char* kTipRestrict =
    "Only plot lines with a specified number of data points\n\nIf enabled, only lines with the exact number of data "
    "points specified here will be plotted. All others will be ignored.";
// Shared by labXAxisLabel and txtXAxisLabel. The field is free text, yet choosing a data source in
// winChartProperties rewrites it, for example to "Time (h)" for timestamps in hours.
constexpr const char* kTipXLabel = "X-Axis Label\n\nThe label for the X-Axis. Displayed at the bottom of the chart.";
// Shared by seven rows: the caption, Min and Max with their fields, and both rbXAutoScale buttons.
// "Automatic" is member 0 and "Fixed" is member 1. SetGUI and GetGUI depend on these indexes, not
// on the order of the rows, which lists member 1 first.
constexpr const char* kTipXLimits =
    "X-Axis Limits\n\nIf this option is set to Automatic, the X-Axis limits will be determined automatically as data "
    "is plotted.\nIf this option is set to Fixed, the limits specified below will be applied.\n\nNote that zooming "
    "and scolling of the X-Axis is disabled then fixed axis limits are being used.";
// Shared by the caption, the three rbDataSource buttons, the column field with its arrows and the
// time-scale pop-up. The button index is the value stored in ChartXAxisDataSource: 0 numbers the
// points, 1 takes a data column, 2 takes timestamps. Renumbering the rows would change the meaning
// of stored settings.
constexpr const char* kTipDataSource =
    "X-Axis Data Source\n\nQuillmar can either use sequential numbers for the x-axis values, or it can extract the "
    "values for the x-axis from one of the data columns of the received data, or from timestamps.\nThe number of the "
    "column whose data values are to be used for the X-Axis can be set in the corresponding text field.\nThe time "
    "scale when using timestamps as values for the X-Axis can be set to either seconds, minutes, or hours.";
// Set on Canvas2 as well as on its two buttons, so the space between them shows it too. Elapsed
// Time is member 0 and Time of Day is member 1, stored as that index in ChartTimeReference.
constexpr const char* kTipTimeReference =
    "Time Reference\n\nWhen 'Elapsed Time' is selected, the time values on the X-Axis represent the amount of time "
    "that has passed since the current terminal was launched.\nWhen 'Time of Day' is selected, the X-Axis values "
    "represent the time of day of the timestamps in the received data. Note that the date in the timestamps will be "
    "ignored with this option enabled. Data with timestamps just before and after midnight will be diplayed on "
    "opposite ends of the chart.";
// Shared by the label and its field. The Ctrl+Tab note goes with the TabInput flag of the field's
// row and with txtTimeStampSeparator_KeyDown, which inserts the tab character. Change the three
// together.
constexpr const char* kTipSeparator =
    "Timestamp Separator\n\nSpecifies the character(s) used to separate the timestamps form the data in the received "
    "dataset. Adjust this accoring to the format of your received data.\n\nNOTE: Press Ctrl+Tab to use TAB in your "
    "timestamp separator.";
// Shared by labYAxisLabel and txtYAxisLabel. Unlike the X label, this text is not rewritten by the
// handlers of winChartProperties: what the user types is what GetGUI stores.
constexpr const char* kTipYLabel = "Y-Axis Label\n\nThe label for the Y-Axis. Displayed on the left side of the chart.";
// Shared by seven rows, as on the X axis, and with the same indexes: 0 for Automatic, 1 for Fixed.
// These two buttons sit directly in grpYAxis, which holds no other radio group, whereas grpXAxis
// puts its limit buttons on Canvas1 beside the data source group.
constexpr const char* kTipYLimits =
    "Y-Axis Limits\n\nIf this option is set to Automatic, the Y-Axis limits will be determined automatically as data "
    "is plotted.\nIf this option is set to Fixed, the limits specified below will be applied.\n\nNote that zooming "
    "and scrolling of the Y-Axis is disabled then fixed axis limits are being used.";

// Shared by labLabel and txtLabel. The DisplayName of a trace can also become the X-axis label,
// when the chart properties dialog takes the X values from that trace's column.
constexpr const char* kTipLabel =
    "Label\n\nThe label for the trace to be diplayed in the legend in the chart (if enabled).";
// Shared by labColor and the cColor well.
constexpr const char* kTipColor = "Color\n\nThe color to be used to display the trace in the chart.";
// Shared by labLineStyle and popLineStyle. The pop-up's row texts repeat kLineStyleRows in
// ChartDialogRules.cpp, and lineStyleFromText compares whole texts: a row respelled in one place
// would read back as 0, the solid line.
constexpr const char* kTipLineStyle = "Line Style\n\nThe style to be used to display the trace in the chart.";
// Shared by labLineWidth and popLineWidth. Its rows "1" to "5" match kMaxLineWidth in
// ChartDialogRules.cpp. A wider choice needs both, or lineWidthRow goes on showing a width of 6 as
// row 4, "5".
constexpr const char* kTipLineWidth =
    "Line Width\n\nThe thickness of the line to be used to display the trace in the chart.";
// Shared by labMarkerStyle and popMarkerStyle. The pop-up must keep the row order of kMarkerRows
// in ChartDialogRules.cpp, where "None" is row 0 but stands for the stored value 8. Row numbers
// and marker values are therefore not interchangeable.
constexpr const char* kTipMarker = "Marker Style\n\nThe style of the marked to be used to display the trace in the chart.";
// Shared by the label, the field and its arrows. The field is ReadOnly, so a number cannot be
// typed into it. ChartDialogRules::scaleText gives the matching text form: exponent 2 reads "100",
// exponent -1 reads "0.1".
constexpr const char* kTipScaling =
    "Scaling\n\nThe scaling of the trace data values can be increased or decreased in orders of magnitude (i.e. in "
    "powers of 10) by means of the up/down arrow control. This allows for the values of different traces to be "
    "brought into similar ranges for better readability.";

// ---- the chart properties dialog ----

// clang-format off
constexpr DialogRow kChartRows[] = {
    {CdKind::PushButton, "btnCancel", kCdNo, "", 259, 556, 80, 20, 4, "Cancel", CdFlag::CancelButton},
    {CdKind::PushButton, "btnOK", kCdNo, "", 351, 556, 80, 20, 5, "OK", CdFlag::DefaultButton},
    {CdKind::GroupBox, "grpChart", kCdNo, "", 20, 20, 411, 117, 10, "Chart"},
    {CdKind::KeyField, "txtTitle", kCdNo, "grpChart", 136, 43, 277, 22, 0, "", 0, kTipTitle},
    {CdKind::Label, "labTitle", kCdNo, "grpChart", 40, 45, 67, 20, 1, "Title:", 0, kTipTitle},
    {CdKind::CheckBox, "chkShowLegend", kCdNo, "grpChart", 40, 76, 146, 20, 2, "Show Legend", CdFlag::Checked, kTipLegend},
    {CdKind::CheckBox, "chkRestrictNoOfDatapoints", kCdNo, "grpChart", 40, 103, 200, 20, 3, "Only plot lines with exactly", 0, kTipRestrict},
    {CdKind::NumberField, "txtNoOfDatapoints", kCdNo, "grpChart", 243, 101, 64, 22, 4, "", CdFlag::LimitRange, kTipRestrict, "", -1, 1, 1000},
    {CdKind::Label, "labDatapoints", kCdNo, "grpChart", 326, 103, 96, 20, 5, "data points", 0, kTipRestrict},
    {CdKind::GroupBox, "grpXAxis", kCdNo, "", 20, 150, 411, 261, 11, "X-Axis"},
    {CdKind::KeyField, "txtXAxisLabel", kCdNo, "grpXAxis", 136, 175, 277, 22, 0, "", 0, kTipXLabel},
    {CdKind::Label, "labXAxisLabel", kCdNo, "grpXAxis", 40, 177, 67, 20, 1, "Label:", 0, kTipXLabel},
    {CdKind::Label, "labXAxisLimits", kCdNo, "grpXAxis", 40, 212, 98, 20, 2, "Axis Limits:", 0, kTipXLimits},
    {CdKind::Label, "labMinX", kCdNo, "grpXAxis", 136, 238, 42, 20, 5, "Min:", 0, kTipXLimits},
    {CdKind::NumberField, "txtMinX", kCdNo, "grpXAxis", 190, 236, 75, 22, 6, "", CdFlag::Decimals, kTipXLimits},
    {CdKind::Label, "labMaxX", kCdNo, "grpXAxis", 284, 238, 42, 20, 7, "Max:", 0, kTipXLimits},
    {CdKind::NumberField, "txtMaxX", kCdNo, "grpXAxis", 338, 236, 75, 22, 8, "", CdFlag::Decimals, kTipXLimits},
    {CdKind::Label, "labDataSource", kCdNo, "grpXAxis", 40, 275, 98, 20, 9, "Data Source:", 0, kTipDataSource},
    {CdKind::RadioButton, "rbDataSource", 0, "grpXAxis", 136, 275, 295, 20, 10, "None (number data points sequentially)", CdFlag::Checked | CdFlag::ButtonGroup, kTipDataSource},
    {CdKind::RadioButton, "rbDataSource", 1, "grpXAxis", 136, 301, 129, 20, 11, "Data Column:", CdFlag::ButtonGroup, kTipDataSource},
    {CdKind::RadioButton, "rbDataSource", 2, "grpXAxis", 136, 327, 113, 20, 12, "Timestamps", CdFlag::ButtonGroup, kTipDataSource},
    {CdKind::KeyField, "txtXDataColumn", kCdNo, "grpXAxis", 265, 299, 36, 22, 13, "", CdFlag::ReadOnly | CdFlag::AlignCenter, kTipDataSource},
    {CdKind::PopupMenu, "popXTimeScale", kCdNo, "grpXAxis", 319, 329, 102, 20, 14, "", 0, kTipDataSource, "Seconds|Minutes|Hours|Days", 0},
    {CdKind::UpDown, "udXAxisDataColumn", kCdNo, "grpXAxis", 305, 299, 13, 23, 15, "", CdFlag::NoFocus, kTipDataSource},
    {CdKind::Label, "labScale", kCdNo, "grpXAxis", 265, 327, 49, 20, 16, "Scale:"},
    {CdKind::Canvas, "Canvas1", kCdNo, "grpXAxis", 128, 210, 285, 24, 17, "", CdFlag::NoFocus},
    {CdKind::RadioButton, "rbXAutoScale", 1, "Canvas1", 268, 212, 100, 20, 0, "Fixed", CdFlag::ButtonGroup, kTipXLimits},
    {CdKind::RadioButton, "rbXAutoScale", 0, "Canvas1", 136, 212, 100, 20, 1, "Automatic", CdFlag::Checked | CdFlag::ButtonGroup, kTipXLimits},
    {CdKind::Canvas, "Canvas2", kCdNo, "grpXAxis", 148, 351, 265, 24, 18, "", CdFlag::NoFocus, kTipTimeReference},
    {CdKind::RadioButton, "rbTimeReference", 1, "Canvas2", 288, 353, 118, 20, 0, "Time of Day", CdFlag::ButtonGroup, kTipTimeReference},
    {CdKind::RadioButton, "rbTimeReference", 0, "Canvas2", 156, 353, 122, 20, 1, "Elapsed Time", CdFlag::Checked | CdFlag::ButtonGroup, kTipTimeReference},
    {CdKind::Label, "labTimeStampSeparator", kCdNo, "grpXAxis", 159, 379, 142, 20, 19, "Timestamp Separator:", 0, kTipSeparator},
    {CdKind::KeyField, "txtTimeStampSeparator", kCdNo, "grpXAxis", 313, 377, 100, 22, 20, "-->", CdFlag::TabInput, kTipSeparator},
    {CdKind::GroupBox, "grpYAxis", kCdNo, "", 20, 423, 411, 120, 12, "Y-Axis"},
    {CdKind::KeyField, "txtYAxisLabel", kCdNo, "grpYAxis", 136, 448, 277, 22, 0, "", 0, kTipYLabel},
    {CdKind::Label, "labYAxisLabel", kCdNo, "grpYAxis", 40, 450, 67, 20, 1, "Label:", 0, kTipYLabel},
    {CdKind::Label, "labYAxisLimits", kCdNo, "grpYAxis", 40, 485, 98, 20, 2, "Axis Limits:", 0, kTipYLimits},
    {CdKind::RadioButton, "rbYAutoScale", 0, "grpYAxis", 136, 485, 100, 20, 3, "Automatic", CdFlag::Checked | CdFlag::ButtonGroup, kTipYLimits},
    {CdKind::RadioButton, "rbYAutoScale", 1, "grpYAxis", 268, 485, 100, 20, 4, "Fixed", CdFlag::ButtonGroup, kTipYLimits},
    {CdKind::Label, "labMinY", kCdNo, "grpYAxis", 136, 511, 42, 20, 5, "Min:", 0, kTipYLimits},
    {CdKind::NumberField, "txtMinY", kCdNo, "grpYAxis", 190, 509, 75, 22, 6, "", CdFlag::Decimals, kTipYLimits},
    {CdKind::Label, "labMaxY", kCdNo, "grpYAxis", 284, 511, 42, 20, 7, "Max:", 0, kTipYLimits},
    {CdKind::NumberField, "txtMaxY", kCdNo, "grpYAxis", 338, 509, 75, 22, 8, "", CdFlag::Decimals, kTipYLimits},
    {CdKind::PushButton, "btnHelp", kCdNo, "", 20, 556, 80, 20, 13, "Help..."},
};

// ---- the trace properties dialog ----

constexpr DialogRow kTraceRows[] = {
    {CdKind::PushButton, "btnCancel", kCdNo, "", 261, 260, 80, 20, 4, "Cancel", CdFlag::CancelButton},
    {CdKind::PushButton, "btnOK", kCdNo, "", 353, 260, 80, 20, 5, "OK", CdFlag::DefaultButton},
    {CdKind::ListBox, "lTraces", kCdNo, "", 20, 20, 170, 227, 7, "", CdFlag::KeepSelection, "", "*", -1, 0, 0, "Traces"},
    {CdKind::Label, "labLabel", kCdNo, "", 202, 20, 67, 20, 8, "Label:", 0, kTipLabel},
    {CdKind::KeyField, "txtLabel", kCdNo, "", 281, 19, 152, 22, 9, "", 0, kTipLabel},
    {CdKind::Label, "labColor", kCdNo, "", 202, 52, 107, 20, 10, "Color:", 0, kTipColor},
    {CdKind::ColorWell, "cColor", kCdNo, "", 321, 52, 64, 22, 11, "", 0, kTipColor},
    {CdKind::Label, "labLineStyle", kCdNo, "", 202, 84, 107, 20, 12, "Line Style:", 0, kTipLineStyle},
    {CdKind::Label, "labLineWidth", kCdNo, "", 202, 116, 107, 20, 13, "Line Width:", 0, kTipLineWidth},
    {CdKind::Label, "labMarkerStyle", kCdNo, "", 202, 148, 107, 20, 14, "Marker Style:", 0, kTipMarker},
    {CdKind::Label, "labScalar", kCdNo, "", 202, 180, 107, 20, 15, "Scaling:", 0, kTipScaling},
    {CdKind::PopupMenu, "popLineStyle", kCdNo, "", 321, 86, 112, 20, 16, "", 0, kTipLineStyle, "Solid|Dotted|Dash-Dot|Dashed|None", 0},
    {CdKind::PopupMenu, "popMarkerStyle", kCdNo, "", 321, 150, 112, 20, 17, "", 0, kTipMarker, "None|Point|Circle|X|Plus|Star|Square|Diamond|Triangle", 0},
    {CdKind::KeyField, "txtScalar", kCdNo, "", 321, 178, 95, 22, 18, "", CdFlag::ReadOnly, kTipScaling},
    {CdKind::UpDown, "udSacalar", kCdNo, "", 420, 179, 13, 23, 19, "", CdFlag::NoFocus, kTipScaling},
    {CdKind::PopupMenu, "popLineWidth", kCdNo, "", 321, 118, 64, 20, 20, "", 0, kTipLineWidth, "1|2|3|4|5", 0},
    {CdKind::CheckBox, "chkVisible", kCdNo, "", 202, 212, 100, 20, 21, "Visible"},
    {CdKind::PushButton, "btnHelp", kCdNo, "", 20, 260, 80, 20, 22, "Help..."},
};
// clang-format on

constexpr DialogDesign kChartWindow{"winChartProperties", "Chart Properties", 451, 596, kChartRows};
// The frame fixes the window at this size, so it has to cover the rows by itself. The OK button
// ends at 353 + 80 = 433 across and 260 + 20 = 280 down, which leaves 20 on both sides of the
// corner, the same as the list's left and top margin. Moving or adding rows at the edge means
// adjusting these two numbers.
constexpr DialogDesign kTraceWindow{"winTraceProperties", "Trace Properties", 453, 300, kTraceRows};

}  // namespace

// Gives the rows alone, for callers that need no window values. They are the same array that
// chartPropertiesWindow() refers to, so the two cannot differ.
std::span<const DialogRow> chartPropertiesDesign()
{
    // The span takes its length from the array, so a row added above is counted without another
    // change. It points at static data and stays valid for the whole run.
    return kChartRows;
}

// The trace dialog's counterpart of chartPropertiesDesign(), with the same lifetime. Row names
// such as "btnOK" and "labLabel" are unique within one table, but the buttons' names occur in
// both, so a name has to be looked up in the right dialog.
std::span<const DialogRow> tracePropertiesDesign()
{
    // A view of the constant rows, not a copy: callers can read but not alter them.
    return kTraceRows;
}

// Passed to the ChartDialogFrame constructor by winChartProperties, before any part of the derived
// dialog exists. That works because the design is static data and not a member of the dialog.
const DialogDesign& chartPropertiesWindow()
{
    // Returned by reference to a constant with static storage, so the caller may keep it.
    return kChartWindow;
}

// Name, title, size and rows of the trace dialog in one value. The frame adds the terminal's title
// to the title given here.
const DialogDesign& tracePropertiesWindow()
{
    // Same lifetime as the chart window's design: a constant that outlives every dialog built from
    // it.
    return kTraceWindow;
}
