// The chart properties dialog over a real terminal window, opened from the chart's context
// menu: its controls and their places, the settings shown and stored back, the X-axis
// controls' label and limit rules, the independent radio groups, keys, Help, stay-on-top,
// and the dialog's life beside its terminal.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "controls/NumberField.h"
#include "chart/TraceProperySet.h"
#include "dialogs/chartprops/ChartDialogLayout.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/chartprops/ChartDialogWidgets.h"
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "prefs/AppPrefs.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/FrameSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Each test gets a new terminal from init, changes its settings if needed, and opens the dialog
// through the chart's context menu, as a user would. The dialog fills its controls from the
// settings when it opens, lets its label and limit rules run on later edits, and writes back on
// OK. The tests drive the controls and then read the settings directly. The dialog deletes itself
// some time after it closes, so m_d is a guarded pointer and tests that need it gone wait for it
// to turn null.
winChartProperties* openChartProperties(TerminalControl* t)
{
    QAction item("Chart Properties...");
    TestTerminal::chart(t).contextMenuAction(&item);
    return qobject_cast<winChartProperties*>(DialogTerminal::of(t->widget())->boundDialog().data());
}

// Sends one key click for each character, so a field's filter judges each on its own. toLatin1
// turns characters outside Latin-1 into 0, so keep to plain ones.
void typeKeys(QWidget* w, const QString& keys)
{
    for (QChar c : keys)
        QTest::keyClick(w, c.toLatin1());
}

}  // namespace

// The small accessors look everything up through m_t on each call, so they work only between init
// and cleanup.
class tst_ChartPropertiesDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsInTheirPlaces();
    void freshWindowShowsTheDefaults();
    void opensWithTheStoredSettings();
    void okStoresWhatTheControlsHold();
    void cancelChangesNothing();
    void dataColumnFollowsTheArrows();
    void timeScaleAndTimeReference();
    void radioGroupsAreIndependent();
    void returnEnterAndEscape_data();
    void returnEnterAndEscape();
    void separatorTakesCtrlTabEveryFieldPassesTab();
    void numberFieldsFilterKeysAndPastes();
    void helpAndStayOnTop();
    void closesWithItsTerminal();
    void okWithTheTerminalGoneOnlyCloses();

private:
    TerminalControl* t() const { return m_t->control(); }
    ChartSettings& settings() const { return t()->settings<ChartSettings>(); }
    QWidget* window() const { return m_t->widget(); }
    // A reference to the terminal's own guarded pointer, which reads null once no dialog is bound.
    QPointer<QWidget>& boundDialog() const { return DialogTerminal::of(window())->boundDialog(); }

    std::unique_ptr<TestTerminal> m_t;
    // Follows the dialog without owning it: the dialog is a child of the terminal window.
    QPointer<winChartProperties> m_d;
};

void tst_ChartPropertiesDialog::init()
{
    TestSeams::reset();
    m_t = std::make_unique<TestTerminal>();
    // This name appears in parentheses in the dialog title.
    window()->setWindowTitle("COM3");
    settings().ChartTimeStampSeparator = "-->";
}

void tst_ChartPropertiesDialog::cleanup()
{
    // The dialog goes before its terminal. If it has already closed, m_d is null and the delete
    // does nothing.
    delete m_d;
    m_t.reset();
}

void tst_ChartPropertiesDialog::controlsInTheirPlaces()
{
    m_d = openChartProperties(t());
    QVERIFY(m_d && m_d->isVisible());
    QCOMPARE(m_d->size(), QSize(451, 596));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog, so the fixed
    // rectangles below hold.
    QCOMPARE(m_d->minimumSize(), m_d->maximumSize());
    // Without a close button the dialog is left by OK, Cancel or a key.
    QVERIFY(!(m_d->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(m_d->parentWidget(), window());

    int singles = 0, arrays = 0;
// The control list is a macro that takes two macros, one for single controls and one for indexed
// groups. Run with these two, it checks and counts each name, so a new control needs no line here
// but changes the total.
#define QM_CHECK_ONE(name, Class)                                                                             \
    QVERIFY2(m_d->name(), #name);                                                                             \
    ++singles;
// An index outside the group has to give null; -1 tests the lower side and the line after the
// count the upper.
#define QM_CHECK_ARRAY(name, Class)                                                                           \
    QVERIFY2(m_d->name(0) && m_d->name(1) && !m_d->name(-1), #name);                                          \
    ++arrays;
    QM_CHARTPROPS_CONTROLS(QM_CHECK_ONE, QM_CHECK_ARRAY)
#undef QM_CHECK_ONE
#undef QM_CHECK_ARRAY
    QCOMPARE(singles + arrays, 39);
    QVERIFY(m_d->rbDataSource(2) && !m_d->rbDataSource(3) && !m_d->rbXAutoScale(2));

    // Every row in its window rectangle, whatever holds it; group members carry their index.
    const auto rows = chartPropertiesDesign();
    // The 39 names give 44 rows: the four radio groups have 3 + 2 + 2 + 2 = 9 members, five more
    // than their four names.
    QCOMPARE(rows.size(), size_t(44));
    for (const ChartDlgControl& row : rows) {
        QWidget* c = m_d->control(row.name, row.index);
        const QString what = QString("%1 %2").arg(row.name).arg(row.index);
        QVERIFY2(c, qPrintable(what));
        // The design gives positions from the dialog's corner, while a widget's own position
        // counts from its parent. mapTo brings controls inside a canvas or box to the same origin.
        QCOMPARE(QRect(c->mapTo(m_d, QPoint(0, 0)), c->size()), QRect(row.left, row.top, row.width, row.height));
        // Compares the first line of each tooltip only; some of the longer texts are checked
        // further down.
        QCOMPARE(c->toolTip().section('\n', 0, 0), QString(row.tooltip).section('\n', 0, 0));
        // The cast below relies on the row's kind being right.
        if (row.kind == ChartDlgKind::RadioButton)
            QCOMPARE(static_cast<GroupRadioButton*>(c)->Index(), row.index);
    }
    // The two canvases hold the X-limit and time-reference groups; the data source lies in the box.
    QCOMPARE(m_d->rbXAutoScale(0)->parentWidget(), m_d->Canvas1());
    QCOMPARE(m_d->rbTimeReference(1)->parentWidget(), m_d->Canvas2());
    QCOMPARE(m_d->rbDataSource(0)->parentWidget(), m_d->grpXAxis());
    QVERIFY(m_d->rbTimeReference(0)->toolTip().startsWith("Time Reference\n\n"));
    QVERIFY(m_d->Canvas2()->toolTip().startsWith("Time Reference"));
    QVERIFY(m_d->rbXAutoScale(1)->toolTip().startsWith("X-Axis Limits"));
    QVERIFY(m_d->txtTimeStampSeparator()->toolTip().contains("\n\nNOTE: Press Ctrl+Tab"));
    // The first entry is cast because all entries of the list must have one type for the loop.
    // Without focus these widgets are skipped by Tab and leave the focus in the field when
    // clicked.
    for (QWidget* c : {static_cast<QWidget*>(m_d->udXAxisDataColumn()), m_d->Canvas1(), m_d->Canvas2()})
        QCOMPARE(c->focusPolicy(), Qt::NoFocus);
    // The user can change the column only with the arrows; setText in the tests still works on a
    // read-only field.
    QVERIFY(m_d->txtXDataColumn()->isReadOnly());
    QCOMPARE(m_d->txtXDataColumn()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // A focused button with autoDefault takes over Return. Help has it switched off, so Return
    // does not open the help from there.
    QVERIFY(m_d->btnOK()->isDefault() && !m_d->btnCancel()->isDefault() && !m_d->btnHelp()->autoDefault());

    // The picture goes to the temporary directory, and only if the variable is set.
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SAVE_PICTURES"))
        m_d->grab().save(QDir::temp().filePath("chart_properties.png"));
}

void tst_ChartPropertiesDialog::freshWindowShowsTheDefaults()
{
    m_d = openChartProperties(t());
    QCOMPARE(m_d->windowTitle(), QString("Chart Properties (COM3)"));
    QVERIFY(m_d->chkShowLegend()->isChecked());
    QVERIFY(!m_d->chkRestrictNoOfDatapoints()->isChecked());
    QVERIFY(m_d->rbDataSource(0)->isChecked());
    QVERIFY(m_d->rbXAutoScale(0)->isChecked() && m_d->rbYAutoScale(0)->isChecked());
    QVERIFY(m_d->rbTimeReference(0)->isChecked());
    // This is the value set by init, not the program's own default.
    QCOMPARE(m_d->txtTimeStampSeparator()->text(), QString("-->"));
    QCOMPARE(m_d->popXTimeScale()->count(), 4);
    QCOMPARE(m_d->popXTimeScale()->itemText(0), QString("Seconds"));
    QCOMPARE(m_d->popXTimeScale()->itemText(3), QString("Days"));
    QCOMPARE(m_d->popXTimeScale()->currentIndex(), 0);
    QCOMPARE(m_d->txtMaxX()->text(), QString("10"));
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("1"));
}

void tst_ChartPropertiesDialog::opensWithTheStoredSettings()
{
    // A hand-typed label that no source rule would give, "Fixed" with a time-stamp source.
    settings().TraceProperties = {std::make_shared<TraceProperySet>(0), std::make_shared<TraceProperySet>(1)};
    settings().ChartTitle = "Pressure";
    settings().ChartShowLegend = false;
    settings().ChartXAxisLabel = "my seconds";
    settings().ChartXAutoLimits = false;
    settings().ChartXLimitMin = -1.5;
    settings().ChartXLimitMax = 1e21;
    settings().ChartXAxisDataSource = 2;
    settings().ChartXDataColumn = 2;
    settings().ChartXAxisScaleRatio = 3600;
    settings().ChartTimeReference = 1;
    settings().ChartTimeStampSeparator = "\t";
    settings().ChartRestrictNoOfDatapoints = true;
    settings().ChartNoOfDatapoints = 5000;  // outside what the field lets one type
    settings().ChartYAxisLabel = "bar";
    settings().ChartYAutoLimits = false;
    settings().ChartYLimitMin = 0.1;
    settings().ChartYLimitMax = 2;
    // Marks the window title with " *", so the next compare of the dialog title shows that the
    // mark is dropped.
    TestTerminal::dialogTerminal(t())->setChanged(true);
    QCOMPARE(window()->windowTitle(), QString("COM3 *"));

    m_d = openChartProperties(t());
    QCOMPARE(m_d->windowTitle(), QString("Chart Properties (COM3)"));
    QVERIFY(!m_d->GUISet);
    QCOMPARE(m_d->txtTitle()->text(), QString("Pressure"));
    QVERIFY(!m_d->chkShowLegend()->isChecked());
    // Filling the controls chooses the time-stamp source and "Hours", yet neither the label turns
    // into "Time (h)" nor the limits into "Automatic". The rules must not run while the dialog is
    // being filled, or opening it and pressing OK would change the settings.
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("my seconds"));
    QVERIFY(m_d->rbXAutoScale(1)->isChecked() && !m_d->rbXAutoScale(0)->isChecked());
    QCOMPARE(m_d->txtMinX()->text(), QString("-1.5"));
    QCOMPARE(m_d->txtMaxX()->text(), QString("1e+21"));
    QVERIFY(m_d->rbDataSource(2)->isChecked());
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("2"));
    QCOMPARE(m_d->popXTimeScale()->currentText(), QString("Hours"));
    QVERIFY(m_d->rbTimeReference(1)->isChecked());
    QCOMPARE(m_d->txtTimeStampSeparator()->text(), QString("\t"));
    QVERIFY(m_d->chkRestrictNoOfDatapoints()->isChecked());
    QCOMPARE(m_d->txtNoOfDatapoints()->text(), QString("5000"));
    QCOMPARE(m_d->txtYAxisLabel()->text(), QString("bar"));
    QVERIFY(m_d->rbYAutoScale(1)->isChecked());
    QCOMPARE(m_d->txtMinY()->text(), QString("0.1"));

    // OK without an edit: every value as it was, the zoom reset, the settings marked changed.
    TestTerminal::dialogTerminal(t())->setChanged(false);
    // Levels 8 and 4 stand for a zoomed chart; OK has to bring both back to 1.
    TestTerminal::chart(t()).state().GraphZoomLevelX = 8;
    TestTerminal::chart(t()).state().GraphZoomLevelY = 4;
    m_d->btnOK()->click();
    // Waits for the deletion, which needs the event loop.
    QTRY_VERIFY(!m_d);
    QVERIFY(t()->settingsChanged());
    QCOMPARE(TestTerminal::chart(t()).state().GraphZoomLevelX, 1);
    QCOMPARE(TestTerminal::chart(t()).state().GraphZoomLevelY, 1);
    QVERIFY(!settings().ChartXAutoLimits && !settings().ChartYAutoLimits);  // not the zoom reset's true
    QCOMPARE(settings().ChartXAxisLabel, QString("my seconds"));
    QCOMPARE(settings().ChartXLimitMax, 1e21);
    QCOMPARE(settings().ChartYLimitMin, 0.1);
    QCOMPARE(settings().ChartXAxisScaleRatio, 3600.0);
    QCOMPARE(settings().ChartTimeStampSeparator, QString("\t"));
    QCOMPARE(settings().ChartNoOfDatapoints, 5000);
    QCOMPARE(settings().ChartXAxisDataSource, 2);
    QCOMPARE(settings().ChartTimeReference, 1);
    QVERIFY(!settings().ChartShowLegend && settings().ChartRestrictNoOfDatapoints);
    QVERIFY(!boundDialog());

    // A ratio no row offers shows "Seconds" and becomes 1.
    settings().ChartXAxisScaleRatio = 120;
    m_d = openChartProperties(t());
    QCOMPARE(m_d->popXTimeScale()->currentIndex(), 0);
    // The settings are stored inside the click, so the compare below needs no wait, unlike the
    // deletion of the dialog.
    m_d->btnOK()->click();
    QCOMPARE(settings().ChartXAxisScaleRatio, 1.0);
}

void tst_ChartPropertiesDialog::okStoresWhatTheControlsHold()
{
    m_d = openChartProperties(t());
    m_d->txtTitle()->setText("Flow");
    m_d->rbYAutoScale(1)->setChecked(true);
    m_d->txtMinY()->setText("5");
    m_d->txtMaxY()->setText("1");  // a minimum above the maximum is stored as it is
    m_d->txtMinX()->setText("-");  // odd texts the field lets through
    m_d->txtMaxX()->setText(".");
    // Makes the label follow the time scale: with row 3 chosen next, OK stores "Time (d)" and
    // 86400.
    m_d->rbDataSource(2)->click();
    m_d->popXTimeScale()->setCurrentIndex(3);
    m_d->txtTimeStampSeparator()->setText("");
    m_d->chkRestrictNoOfDatapoints()->setChecked(true);
    // An empty count is stored as 0.
    m_d->txtNoOfDatapoints()->setText("");
    m_d->btnOK()->click();
    QCOMPARE(settings().ChartTitle, QString("Flow"));
    QVERIFY(!settings().ChartYAutoLimits);
    QCOMPARE(settings().ChartYLimitMin, 5.0);
    QCOMPARE(settings().ChartYLimitMax, 1.0);
    QVERIFY(settings().ChartXAutoLimits);
    QCOMPARE(settings().ChartXLimitMin, 0.0);  // "Automatic" stores its limits too
    QCOMPARE(settings().ChartXLimitMax, 0.0);
    QCOMPARE(settings().ChartXAxisDataSource, 2);
    QCOMPARE(settings().ChartXAxisScaleRatio, 86400.0);
    QCOMPARE(settings().ChartXAxisLabel, QString("Time (d)"));
    QCOMPARE(settings().ChartTimeStampSeparator, QString());
    QCOMPARE(settings().ChartNoOfDatapoints, 0);

    // Opened again, it shows "Days".
    m_d = openChartProperties(t());
    // m_d now follows the second dialog; the first has stored its values and is no longer tracked.
    QCOMPARE(m_d->popXTimeScale()->currentText(), QString("Days"));
}

void tst_ChartPropertiesDialog::cancelChangesNothing()
{
    // A level other than 1 shows that Cancel, unlike OK, does not reset the zoom.
    TestTerminal::chart(t()).state().GraphZoomLevelX = 4;
    TestTerminal::dialogTerminal(t())->setChanged(false);
    m_d = openChartProperties(t());
    m_d->txtTitle()->setText("edited");
    m_d->rbXAutoScale(1)->setChecked(true);
    // The rules still run and change the other controls, but nothing of that may reach the
    // settings.
    m_d->rbDataSource(1)->click();
    m_d->popXTimeScale()->setCurrentIndex(2);
    m_d->btnCancel()->click();
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().ChartTitle, QString());
    QVERIFY(settings().ChartXAutoLimits);
    QCOMPARE(settings().ChartXAxisDataSource, 0);
    QCOMPARE(settings().ChartXAxisScaleRatio, 1.0);
    QCOMPARE(TestTerminal::chart(t()).state().GraphZoomLevelX, 4);
    QVERIFY(!t()->settingsChanged());
    QVERIFY(!boundDialog());
}

void tst_ChartPropertiesDialog::dataColumnFollowsTheArrows()
{
    // Makes a trace property set with a name, because the X label is taken from the trace that the
    // column number points to.
    auto named = [](int n, const char* name) {
        auto s = std::make_shared<TraceProperySet>(n);
        s->DisplayName = name;
        return s;
    };
    settings().TraceProperties = {named(0, "Volts"), named(1, "Amps")};
    // One more than the two traces, so the walk down starts at a column without a name.
    settings().ChartXDataColumn = 3;
    m_d = openChartProperties(t());
    UpDownArrows* arrows = m_d->udXAxisDataColumn();

    // With another source the arrows change the number only.
    m_d->txtXAxisLabel()->setText("typed");
    // false steps down and true steps up.
    arrows->click(false);
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("2"));
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("typed"));

    // Back to 3, so that choosing the column source meets a column without a name.
    m_d->txtXDataColumn()->setText("3");
    m_d->rbXAutoScale(1)->setChecked(true);
    m_d->rbDataSource(1)->click();
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString());  // column 3 names no trace
    QVERIFY(m_d->rbXAutoScale(0)->isChecked());
    // Chosen again because the click on the source has just brought back "Automatic"; the three
    // steps that follow must leave it alone.
    m_d->rbXAutoScale(1)->setChecked(true);
    // From here the column goes 3, 2, 1 and stays at 1, with the labels "Amps" and then "Volts".
    arrows->click(false);
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("Amps"));
    arrows->click(false);
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("Volts"));
    arrows->click(false);
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("1"));
    QVERIFY(m_d->rbXAutoScale(1)->isChecked());  // the column leaves the limits alone

    // The arrows go on into four digits, far beyond the number of traces.
    m_d->txtXDataColumn()->setText("999");
    arrows->click(true);
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("1000"));

    // The arrows by mouse: a release over the arrow that was pressed.
    m_d->txtXDataColumn()->setText("5");
    // A height of 3 lies on the upper arrow and 20 on the lower, so 5 becomes 6 and then 5 again.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(6, 3));
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("6"));
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(6, 20));
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("5"));

    // "None" empties the label and brings back "Automatic"; so does a click on the chosen source.
    m_d->txtXAxisLabel()->setText("typed");
    m_d->rbXAutoScale(1)->setChecked(true);
    m_d->rbDataSource(0)->click();
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString());
    QVERIFY(m_d->rbXAutoScale(0)->isChecked());
    m_d->rbXAutoScale(1)->setChecked(true);
    // A click on a radio button that is already chosen emits clicked but not toggled, so the rule
    // has to hang on the click.
    m_d->rbDataSource(0)->click();
    QVERIFY(m_d->rbDataSource(0)->isChecked() && m_d->rbXAutoScale(0)->isChecked());
}

void tst_ChartPropertiesDialog::timeScaleAndTimeReference()
{
    m_d = openChartProperties(t());
    QComboBox* scale = m_d->popXTimeScale();

    // Not the time-stamp source: neither label nor limits follow the scale or the reference.
    m_d->rbDataSource(1)->click();
    m_d->txtXAxisLabel()->setText("typed");
    m_d->rbXAutoScale(1)->setChecked(true);
    // Leaves "Hours" standing, which the label takes up once time stamps are chosen below.
    scale->setCurrentIndex(2);
    m_d->rbTimeReference(1)->click();
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("typed"));
    QVERIFY(m_d->rbXAutoScale(1)->isChecked());

    // Choosing time stamps while "Hours" stands, then "Days".
    m_d->rbDataSource(2)->click();
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("Time (h)"));
    m_d->rbXAutoScale(1)->setChecked(true);
    // Setting the index from code emits currentIndexChanged but not activated, so the label rule
    // cannot depend on the latter.
    scale->setCurrentIndex(3);
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("Time (d)"));
    QVERIFY(m_d->rbXAutoScale(0)->isChecked());

    // A time-reference click brings back "Automatic" and leaves the label.
    m_d->txtXAxisLabel()->setText("typed");
    m_d->rbXAutoScale(1)->setChecked(true);
    // The reference stood at 1 from the earlier click, so this is a real change of choice.
    m_d->rbTimeReference(0)->click();
    QVERIFY(m_d->rbTimeReference(0)->isChecked());
    QVERIFY(m_d->rbXAutoScale(0)->isChecked());
    QCOMPARE(m_d->txtXAxisLabel()->text(), QString("typed"));
}

void tst_ChartPropertiesDialog::radioGroupsAreIndependent()
{
    m_d = openChartProperties(t());
    // A plain pointer, because QPointer offers no ->* for the calls through member pointers below.
    winChartProperties* d = m_d;
    // Each group's accessor with its number of members. The order fixes the places in the state
    // list: 0-2 data source, 3-4 X limits, 5-6 time reference, 7-8 Y limits.
    const QList<std::pair<GroupRadioButton* (winChartProperties::*)(int) const, int>> groups{
        {&winChartProperties::rbDataSource, 3},
        {&winChartProperties::rbXAutoScale, 2},
        {&winChartProperties::rbTimeReference, 2},
        {&winChartProperties::rbYAutoScale, 2},
    };
    // Reads all nine buttons as 1 or 0, so one compare shows both the changed group and the three
    // that must stay.
    auto state = [&] {
        QList<int> s;
        for (const auto& [group, count] : groups)
            for (int i = 0; i < count; ++i)
                s << ((d->*group)(i)->isChecked() ? 1 : 0);
        return s;
    };
    // The start: the first member of each group is chosen.
    QCOMPARE(state(), QList<int>({1, 0, 0, 1, 0, 1, 0, 1, 0}));
    // The last member of each group in turn: only its own group changes. (A data-source
    // choice also brings back automatic X limits, which are already chosen here.)
    d->rbYAutoScale(1)->click();
    QCOMPARE(state(), QList<int>({1, 0, 0, 1, 0, 1, 0, 0, 1}));
    d->rbTimeReference(1)->click();
    QCOMPARE(state(), QList<int>({1, 0, 0, 1, 0, 0, 1, 0, 1}));
    d->rbXAutoScale(1)->click();
    QCOMPARE(state(), QList<int>({1, 0, 0, 0, 1, 0, 1, 0, 1}));
    // "Fixed" has to leave the X limit fields open for typing.
    QVERIFY(d->txtMinX()->isEnabled() && d->txtMaxX()->isEnabled());
    // Back to "Automatic" first, so that the data-source click changes nothing outside its own
    // group.
    d->rbXAutoScale(0)->click();
    d->rbDataSource(2)->click();
    QCOMPARE(state(), QList<int>({0, 0, 1, 1, 0, 0, 1, 0, 1}));
}

void tst_ChartPropertiesDialog::returnEnterAndEscape_data()
{
    // "stored" tells whether the key acts as OK or as Cancel. The rows send the key to different
    // kinds of control, since one that swallowed it would leave the dialog open.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Return in the title") << "txtTitle" << int(Qt::Key_Return) << true;
    QTest::newRow("Enter in a number field") << "txtMinY" << int(Qt::Key_Enter) << true;
    QTest::newRow("Return in the count") << "txtNoOfDatapoints" << int(Qt::Key_Return) << true;
    QTest::newRow("Return in the separator") << "txtTimeStampSeparator" << int(Qt::Key_Return) << true;
    QTest::newRow("Escape in a number field") << "txtMaxX" << int(Qt::Key_Escape) << false;
    QTest::newRow("Escape in the pop-up") << "popXTimeScale" << int(Qt::Key_Escape) << false;
}

void tst_ChartPropertiesDialog::returnEnterAndEscape()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(bool, stored);
    m_d = openChartProperties(t());
    // The title is empty in a new terminal, so finding this text in the settings proves that the
    // dialog stored it.
    m_d->txtTitle()->setText("by key");
    QWidget* f = m_d->control(field);
    f->setFocus();
    QTest::keyClick(f, Qt::Key(key));
    // Both Return and Escape have to close the dialog; only the storing differs.
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().ChartTitle == "by key", stored);
    // The changed mark must agree with what was stored: set after OK, clear after Escape.
    QCOMPARE(t()->settingsChanged(), settings().ChartTitle == "by key");
}

void tst_ChartPropertiesDialog::separatorTakesCtrlTabEveryFieldPassesTab()
{
    m_d = openChartProperties(t());
    m_d->activateWindow();
    // hasFocus is true only in the active window, so the focus checks below mean nothing before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(m_d));
    OptionsField* sep = m_d->txtTimeStampSeparator();
    sep->setFocus();
    sep->setText("a-->b");
    // Start 1 and length 3 select the "-->" in "a-->b", which the tab then replaces.
    sep->setSelection(1, 3);
    QTest::keyClick(sep, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(sep->text(), QString("a\tb"));
    QVERIFY(sep->hasFocus());
    // Tab itself moves on and keeps the text.
    QTest::keyClick(sep, Qt::Key_Tab);
    QCOMPARE(sep->text(), QString("a\tb"));
    QVERIFY(!sep->hasFocus());
    sep->setFocus();
    // Shift+Tab reaches a widget as the key Backtab, so it is sent that way.
    QTest::keyClick(sep, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!sep->hasFocus());

    m_d->txtTitle()->setFocus();
    // An ordinary text field takes no tab character either.
    QTest::keyClick(m_d->txtTitle(), Qt::Key_Tab);
    QCOMPARE(m_d->txtTitle()->text(), QString());
    QVERIFY(!m_d->txtTitle()->hasFocus());
}

void tst_ChartPropertiesDialog::numberFieldsFilterKeysAndPastes()
{
    m_d = openChartProperties(t());
    NumberField* count = m_d->txtNoOfDatapoints();
    count->setText("100");
    // The cursor stands at the end, so typed characters would be appended.
    count->setCursorPosition(3);
    // The point and the minus do not belong in a whole number, and the 1 would make 1001, which is
    // above what the field accepts.
    typeKeys(count, ".-1");
    QCOMPARE(count->text(), QString("100"));
    count->setText("10");
    count->setCursorPosition(2);
    // A digit that makes 100 is taken, so the filter judges the resulting text and not the key
    // alone.
    typeKeys(count, "0");
    QCOMPARE(count->text(), QString("100"));

    NumberField* limit = m_d->txtMinY();
    limit->setText("");
    // A leading minus and one point pass; the second point and the x are dropped, which leaves
    // -2.5.
    typeKeys(limit, "-2.5.x");
    QCOMPARE(limit->text(), QString("-2.5"));

    // A paste that is not a number leaves every number field as it was.
    QGuiApplication::clipboard()->setText("12ab");
    for (NumberField* f : {m_d->txtNoOfDatapoints(), m_d->txtMinX(), m_d->txtMaxX(), m_d->txtMinY(), m_d->txtMaxY()}) {
        const QString before = f->text();
        f->setFocus();
        // Everything is selected, so a paste that got through would replace the text and show in
        // the compare.
        f->selectAll();
        QTest::keySequence(f, QKeySequence::Paste);
        QCOMPARE(f->text(), before);
    }
    QGuiApplication::clipboard()->setText("7.25");
    m_d->txtMaxY()->selectAll();
    QTest::keySequence(m_d->txtMaxY(), QKeySequence::Paste);
    QCOMPARE(m_d->txtMaxY()->text(), QString("7.25"));

    // The column field takes no typing.
    typeKeys(m_d->txtXDataColumn(), "9");
    QCOMPARE(m_d->txtXDataColumn()->text(), QString("1"));
}

void tst_ChartPropertiesDialog::helpAndStayOnTop()
{
    AppPrefs::current()->Pref_HelpUseBrowser = true;
    m_d = openChartProperties(t());
    // Confirms that there is no such record yet, so the one found at the end comes from the second
    // part.
    QVERIFY(!TestSeams::desktop()->calls.join(' ').contains("onTop 1"));
    m_d->btnHelp()->click();
    QVERIFY(TestSeams::desktop()->calls.join(' ').contains("ChartOptions"));
    QVERIFY(m_d && m_d->isVisible());
    delete m_d;

    // A terminal that keeps itself on top takes its dialogs along.
    t()->settings<FrameSettings>().KeepOnTop = true;
    window()->show();
    m_d = openChartProperties(t());
    QVERIFY(TestSeams::desktop()->calls.join(' ').contains("onTop 1"));
}

void tst_ChartPropertiesDialog::closesWithItsTerminal()
{
    window()->show();
    QPointer<winChartProperties> first = openChartProperties(t());
    m_d = openChartProperties(t());
    QVERIFY(first && m_d && first != m_d);
    // The second dialog has taken the binding over from the first, although both are open.
    QCOMPARE(boundDialog().data(), m_d.data());

    // Closing either one frees the terminal, whichever it was bound to.
    first->btnCancel()->click();
    QTRY_VERIFY(!first);
    QVERIFY(!boundDialog());

    // The terminal closes: the other dialog goes with it and stores nothing.
    m_d->txtTitle()->setText("never stored");
    // True means that the window accepted the close and nothing held it back.
    QVERIFY(window()->close());
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().ChartTitle, QString());

    // A terminal destroyed outright takes its dialog along.
    TestTerminal::setClosing(t(), false);
    m_d = openChartProperties(t());
    QVERIFY(m_d);
    // A parent deletes its children at once, so the next check needs no wait.
    delete window();
    QVERIFY(!m_d);
}

void tst_ChartPropertiesDialog::okWithTheTerminalGoneOnlyCloses()
{
    m_d = openChartProperties(t());
    m_d->txtTitle()->setText("late");
    // The terminal is only marked, not destroyed, so its settings can still be read after OK.
    TestTerminal::setClosing(t(), true);  // the terminal is on its way out
    m_d->btnOK()->click();
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().ChartTitle, QString());
    QVERIFY(!t()->settingsChanged());
    // Takes the mark back before cleanup destroys the terminal.
    TestTerminal::setClosing(t(), false);
}

QUILLMAR_TEST_MAIN(tst_ChartPropertiesDialog)
#include "tst_ChartPropertiesDialog.moc"
