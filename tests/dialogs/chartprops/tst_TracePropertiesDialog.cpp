// The trace properties dialog over a real terminal window, opened from the chart's context
// menu: its controls, copies edited row by row and stored only on OK, the pop-up fallbacks
// for hand-edited sets, the scaling arrows and their bounds, the colour picker holding the
// dialog open, keys, and the dialog's life beside its terminal.
#include "TestMain.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "chart/TraceProperySet.h"
#include "controls/SmartColorWell.h"
#include "dialogs/chartprops/ChartDialogLayout.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/chartprops/ChartDialogWidgets.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ChartSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

// Opens the dialog the way a user does, through the chart's menu action, then reads it back from
// the terminal's bound-dialog pointer. The action lives on the stack and serves this one call. The
// result is null when nothing is bound, because qobject_cast passes null through; the last check
// of closesWithItsTerminal depends on that.
winTraceProperties* openTraceProperties(TerminalControl* t)
{
    QAction item("Trace Properties...");
    TestTerminal::chart(t).contextMenuAction(&item);
    return qobject_cast<winTraceProperties*>(DialogTerminal::of(t->widget())->boundDialog().data());
}

// Only the label is set here; the rest comes from the constructor, and tests lean on it:
// rowsKeepTheirEditsUntilOk expects such a set to be visible, and scalingArrows expects its scalar
// to show as 1.
std::shared_ptr<TraceProperySet> traceSet(int n, const QString& name)
{
    auto s = std::make_shared<TraceProperySet>(n);
    s->DisplayName = name;
    return s;
}

// A colour picker that stays open while `whilePicking` runs.
class TracePickingPrompter final : public Prompter {
public:
    // Runs inside selectColor, while the dialog's own pickColor call is still on the stack. Left
    // empty, the picker answers at once.
    std::function<void()> whilePicking;
    // Collects the message texts instead of showing them, so a test can check both the wording and
    // the number of refusals.
    QStringList messages;
    int message(const Message& m) override
    {
        messages << m.text;
        return 0;
    }
    QString openFile(const FileRequest&) override { return {}; }
    QStringList openFiles(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    QString selectFolder(const FileRequest&) override { return {}; }
    // The callback runs before the colour is returned, so whatever it does to the dialog happens
    // while the pick is unfinished. The starting colour is ignored and the answer is fixed.
    std::optional<QColor> selectColor(const QColor&, const QString&, QWidget*) override
    {
        if (whilePicking)
            whilePicking();
        return QColor(0x123456);
    }
    std::optional<QFont> selectFont(const QFont&, const QString&, QWidget*) override { return {}; }
    int runModal(QDialog&) override { return 0; }
};

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, so every test starts with a
// fresh terminal and three sets labelled Volts, Amps and Watts. Most tests open the dialog, work
// its controls, and then compare the terminal's settings with what OK, Cancel or a close should
// have left there.
class tst_TracePropertiesDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsInTheirPlaces();
    void opensOnTheFirstOfTheTraces();
    void rowsKeepTheirEditsUntilOk();
    void cancelAndLabelTyping();
    void handEditedSetsShowTheFallbackRows();
    void scalingArrows();
    void colourPickerHoldsTheDialogOpen();
    void keysAndHelp();
    void listKeepsItsSelection();
    void closesWithItsTerminal();

private:
    TerminalControl* t() const { return m_t->control(); }
    // Returns the live settings by reference: a write through it changes what the next dialog
    // opens with, and a read after OK sees what was stored.
    ChartSettings& settings() const { return t()->settings<ChartSettings>(); }
    QWidget* window() const { return m_t->widget(); }
    // A reference to the terminal's own guarded pointer, so it reads null once the dialog it
    // points to is destroyed.
    QPointer<QWidget>& boundDialog() const { return DialogTerminal::of(window())->boundDialog(); }

    std::unique_ptr<TestTerminal> m_t;
    // Does not own the dialog. It turns null when the dialog is destroyed, which is what the
    // QTRY_VERIFY(!m_d) checks wait for.
    QPointer<winTraceProperties> m_d;
};

void tst_TracePropertiesDialog::init()
{
    // The seams are reset before the terminal is built, so nothing a former test installed is in
    // place when it starts.
    TestSeams::reset();
    m_t = std::make_unique<TestTerminal>();
    window()->setWindowTitle("Untitled_2");
    settings().TraceProperties = {traceSet(0, "Volts"), traceSet(1, "Amps"), traceSet(2, "Watts")};
}

void tst_TracePropertiesDialog::cleanup()
{
    // Covers tests that end with the dialog still open; after a finished close the pointer is null
    // and delete does nothing. The dialog goes before the terminal it works on.
    delete m_d;
    m_t.reset();
}

void tst_TracePropertiesDialog::controlsInTheirPlaces()
{
    m_d = openTraceProperties(t());
    QVERIFY(m_d && m_d->isVisible());
    QCOMPARE(m_d->size(), QSize(453, 300));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(m_d->minimumSize(), m_d->maximumSize());
    QVERIFY(!(m_d->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    int count = 0;
#define QM_CHECK_ONE(name, Class)                                                                             \
    QVERIFY2(m_d->name(), #name);                                                                             \
    ++count;
    // The list macro applies the check to each control name, so a null accessor fails with that
    // name in the message. The count then catches a control added to or dropped from the list.
    QM_TRACEPROPS_CONTROLS(QM_CHECK_ONE)
#undef QM_CHECK_ONE
    QCOMPARE(count, 18);
    // Compares each row of the design table with the live widget. Geometry is relative to the
    // parent, so the parent must be the dialog itself for the coordinates to be comparable.
    for (const ChartDlgControl& row : tracePropertiesDesign()) {
        QWidget* c = m_d->control(row.name);
        QVERIFY2(c && c->parentWidget() == m_d, row.name);
        QCOMPARE(c->geometry(), QRect(row.left, row.top, row.width, row.height));
        QCOMPARE(c->toolTip(), QString(row.tooltip));
    }
    QCOMPARE(m_d->popLineStyle()->count(), 5);
    QCOMPARE(m_d->popMarkerStyle()->itemText(0), QString("None"));
    QCOMPARE(m_d->popMarkerStyle()->count(), 9);
    QCOMPARE(m_d->popLineWidth()->itemText(4), QString("5"));
    QVERIFY(m_d->txtScalar()->isReadOnly());
    QVERIFY(m_d->lTraces()->isHeaderHidden());
    QCOMPARE(m_d->lTraces()->columnCount(), 1);
    QVERIFY(m_d->labScalar()->toolTip().startsWith("Scaling\n\nThe scaling of the trace data values"));

    // The focus order: as the controls read, the buttons last; the arrows are skipped.
    const QList<QWidget*> order{m_d->lTraces(),      m_d->txtLabel(),       m_d->cColor(),    m_d->popLineStyle(),
                                m_d->popLineWidth(), m_d->popMarkerStyle(), m_d->txtScalar(), m_d->chkVisible(),
                                m_d->btnHelp(),      m_d->btnCancel(),      m_d->btnOK()};
    // Focus moves only in an active window. Without the wait, focusWidget() could be null and the
    // Tab presses below would have no target.
    m_d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_d));
    order.first()->setFocus();
    // Each Tab goes to whichever widget has focus now, so one wrong step fails at once. Eleven
    // widgets need ten presses, hence the bound of i + 1.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i + 1));
    }
    QCOMPARE(m_d->udSacalar()->focusPolicy(), Qt::NoFocus);

    // Pictures are written to the temporary folder only when the variable is set and not empty.
    // The dark palette stays on the dialog, so this comes last.
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SAVE_PICTURES")) {
        m_d->grab().save(QDir::temp().filePath("trace_properties.png"));
        m_d->setPalette(TestWidgets::darkPalette());
        m_d->grab().save(QDir::temp().filePath("trace_properties_dark.png"));
    }
}

void tst_TracePropertiesDialog::opensOnTheFirstOfTheTraces()
{
    // The values are picked to differ from what a fresh set shows, so a control that was never
    // filled from the set would be noticed.
    settings().TraceProperties[0]->LineColor = QColor(0xAA5500);
    settings().TraceProperties[0]->LineStyle = 3;
    settings().TraceProperties[0]->LineWidth = 4;
    settings().TraceProperties[0]->MarkerStyle = 5;
    settings().TraceProperties[0]->Exponent = -2;
    settings().TraceProperties[0]->Visible = false;
    // Even with the terminal marked as changed, the caption must carry the bare window name.
    TestTerminal::dialogTerminal(t())->setChanged(true);
    m_d = openTraceProperties(t());
    QCOMPARE(m_d->windowTitle(), QString("Trace Properties (Untitled_2)"));
    QCOMPARE(m_d->lTraces()->RowCount(), 3);
    QCOMPARE(m_d->lTraces()->cell(2, 0), QString("Watts"));
    QCOMPARE(m_d->lTraces()->ListIndex(), 0);
    QCOMPARE(m_d->mActiveRow, 0);
    QCOMPARE(m_d->txtLabel()->text(), QString("Volts"));
    QCOMPARE(m_d->cColor()->ColorSelected, QColor(0xAA5500));
    QCOMPARE(m_d->popLineStyle()->currentText(), QString("Dashed"));
    QCOMPARE(m_d->popLineWidth()->currentText(), QString("4"));
    QCOMPARE(m_d->popMarkerStyle()->currentText(), QString("Square"));
    // The field shows ten to the power of the exponent: -2 gives 0.01.
    QCOMPARE(m_d->txtScalar()->text(), QString("0.01"));
    QVERIFY(!m_d->chkVisible()->isChecked());
    // Copies: the terminal's own sets are not the dialog's.
    QCOMPARE(m_d->mTraceProperties.size(), 3);
    // Compares the shared pointers, not the contents: equal addresses would let edits reach the
    // terminal before OK.
    QVERIFY(m_d->mTraceProperties.at(0) != settings().TraceProperties.at(0));
}

void tst_TracePropertiesDialog::rowsKeepTheirEditsUntilOk()
{
    // Copies the list but shares the sets, so a write into an old set would be visible here. Deep
    // copies would hide it.
    const auto originals = settings().TraceProperties;
    // Cleared first, so that the changed mark seen after OK can only come from this dialog.
    TestTerminal::dialogTerminal(t())->setChanged(false);
    m_d = openTraceProperties(t());
    m_d->txtLabel()->setText("Volts (in)");
    m_d->popLineStyle()->setCurrentIndex(2);
    m_d->lTraces()->setListIndex(2);  // leaving row 0 stores it
    QCOMPARE(m_d->mTraceProperties.at(0)->DisplayName, QString("Volts (in)"));
    QCOMPARE(m_d->mTraceProperties.at(0)->LineStyle, 2);
    QCOMPARE(m_d->txtLabel()->text(), QString("Watts"));
    m_d->chkVisible()->setChecked(false);
    // The first entry, None, is stored as 8 and the other entries as their index less one, so
    // index 8 is stored as 7.
    m_d->popMarkerStyle()->setCurrentIndex(8);
    // Widths start at 1, so index 2 is stored as 3.
    m_d->popLineWidth()->setCurrentIndex(2);
    QCOMPARE(originals.at(2)->Visible, true);  // nothing reached the terminal yet

    // Row 2 is still the shown row and was never left, so OK has to store its controls itself
    // before handing the sets over.
    m_d->btnOK()->click();
    // The dialog may be destroyed only after click() has returned; QTRY_VERIFY keeps processing
    // events until the pointer is null or its time runs out.
    QTRY_VERIFY(!m_d);
    QVERIFY(t()->settingsChanged());
    QCOMPARE(settings().TraceProperties.size(), 3);
    QCOMPARE(settings().TraceProperties.at(0)->DisplayName, QString("Volts (in)"));
    QCOMPARE(settings().TraceProperties.at(0)->LineStyle, 2);
    QCOMPARE(settings().TraceProperties.at(1)->DisplayName, QString("Amps"));
    QVERIFY(!settings().TraceProperties.at(2)->Visible);
    QCOMPARE(settings().TraceProperties.at(2)->MarkerStyle, 7);
    QCOMPARE(settings().TraceProperties.at(2)->LineWidth, 3);
    QVERIFY(originals.at(2)->Visible);  // the old sets were replaced, not written into
    QVERIFY(!boundDialog());

    // OK with no edit still marks the settings changed.
    TestTerminal::dialogTerminal(t())->setChanged(false);
    m_d = openTraceProperties(t());
    m_d->btnOK()->click();
    QVERIFY(t()->settingsChanged());
}

void tst_TracePropertiesDialog::cancelAndLabelTyping()
{
    m_d = openTraceProperties(t());
    m_d->lTraces()->setListIndex(1);
    m_d->txtLabel()->setFocus();
    m_d->txtLabel()->selectAll();
    // The old label is selected, so the first key replaces it; otherwise the text would be added
    // to Amps.
    QTest::keyClicks(m_d->txtLabel(), "Current");
    QCOMPARE(m_d->lTraces()->cell(1, 0), QString("Current"));  // the row follows the typing
    m_d->txtLabel()->clear();
    QCOMPARE(m_d->lTraces()->cell(1, 0), QString());
    m_d->btnCancel()->click();
    QTRY_VERIFY(!m_d);
    // The list row had already changed with the typing, but that was the dialog's own copy, so
    // Cancel leaves the stored label alone.
    QCOMPARE(settings().TraceProperties.at(1)->DisplayName, QString("Amps"));
    QVERIFY(!t()->settingsChanged());

    // An empty label is a label.
    m_d = openTraceProperties(t());
    m_d->txtLabel()->clear();
    m_d->btnOK()->click();
    QCOMPARE(settings().TraceProperties.at(0)->DisplayName, QString());
}

void tst_TracePropertiesDialog::handEditedSetsShowTheFallbackRows()
{
    // Sets as a hand-edited settings file may give them.
    const QString saved = "0:Label=A\tColor=&h00FF0000\tStyle=7\tWidth=0\tMStyle=99\tScale=400\tVisible=True\n"
                          "1:Label=B\tColor=&h0000FF00\tStyle=9\tWidth=12\tMStyle=-1\tScale=-400\tVisible=False";
    settings().TraceProperties.clear();
    for (const QString& line : saved.split('\n')) {
        auto s = std::make_shared<TraceProperySet>(-1);
        // mid(2) cuts off the row number and its colon, which works for one-digit rows only.
        // FromString gets the text from Label= on.
        s->FromString(line.mid(2));
        settings().TraceProperties << s;
    }
    m_d = openTraceProperties(t());
    // Style 7 lies beyond the five entries and falls back to the first. Width 0 is raised to 1,
    // and marker 99 becomes None.
    QCOMPARE(m_d->popLineStyle()->currentText(), QString("Solid"));
    QCOMPARE(m_d->popLineWidth()->currentText(), QString("1"));
    QCOMPARE(m_d->popMarkerStyle()->currentText(), QString("None"));
    // Scale 400 is held to 308, the largest power of ten a double can hold.
    QCOMPARE(m_d->txtScalar()->text(), QString("1e+308"));
    QCOMPARE(m_d->shownExponent(), 308);
    m_d->btnOK()->click();
    // The shown row holds what its controls showed; the row never shown is left as it was.
    const TraceProperySet& a = *settings().TraceProperties.at(0);
    QCOMPARE(a.LineStyle, 0);
    QCOMPARE(a.LineWidth, 1);
    // None is the first entry of the pop-up but is stored as 8, so the 99 from the file is
    // replaced by 8 and not by 0.
    QCOMPARE(a.MarkerStyle, 8);
    QCOMPARE(a.Exponent, 308);
    QCOMPARE(a.LineColor, QColor(0xFF0000));
    // OK writes back only rows that were shown. Row 1 was never selected, so its out-of-range
    // numbers survive unaltered.
    const TraceProperySet& b = *settings().TraceProperties.at(1);
    QCOMPARE(b.LineStyle, 9);
    QCOMPARE(b.LineWidth, 12);
    QCOMPARE(b.MarkerStyle, -1);
    QCOMPARE(b.Exponent, -400);
    QVERIFY(!b.Visible);

    // Shown now, the second takes the fallbacks as well.
    m_d = openTraceProperties(t());
    m_d->lTraces()->setListIndex(1);
    // Width is held to the nearer end, so 12 becomes 5, unlike an unknown style, which goes to the
    // first entry.
    QCOMPARE(m_d->popLineWidth()->currentText(), QString("5"));
    // The lower bound is -307: 1e-307 is the smallest power of ten that is still a normal double.
    QCOMPARE(m_d->txtScalar()->text(), QString("1e-307"));
    m_d->btnOK()->click();
    QCOMPARE(settings().TraceProperties.at(1)->LineWidth, 5);
    QCOMPARE(settings().TraceProperties.at(1)->LineStyle, 0);
    QCOMPARE(settings().TraceProperties.at(1)->MarkerStyle, 8);
    QCOMPARE(settings().TraceProperties.at(1)->Exponent, -307);
}

void tst_TracePropertiesDialog::scalingArrows()
{
    m_d = openTraceProperties(t());
    UpDownArrows* arrows = m_d->udSacalar();
    QCOMPARE(m_d->txtScalar()->text(), QString("1"));
    // Up adds one to the exponent, not to the number shown: 0 becomes 1, so 1 becomes 10.
    arrows->click(true);
    QCOMPARE(m_d->txtScalar()->text(), QString("10"));
    // Changing rows stores exponent 1 in row 0 and loads row 1, whose scalar starts again at 1;
    // one step down therefore gives 0.1, not 1.
    m_d->lTraces()->setListIndex(1);
    arrows->click(false);
    QCOMPARE(m_d->txtScalar()->text(), QString("0.1"));
    // A real mouse click at this point must take the down arrow, moving the exponent from -1 to
    // -2.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(6, 20));
    QCOMPARE(m_d->txtScalar()->text(), QString("0.01"));
    QTest::keyClicks(m_d->txtScalar(), "5");  // the field takes no typing
    QCOMPARE(m_d->txtScalar()->text(), QString("0.01"));
    m_d->btnOK()->click();
    QCOMPARE(settings().TraceProperties.at(0)->Exponent, 1);
    QCOMPARE(settings().TraceProperties.at(1)->Exponent, -2);

    // The ends of the range hold.
    settings().TraceProperties[2]->Exponent = 307;
    m_d = openTraceProperties(t());
    m_d->lTraces()->setListIndex(2);
    for (int i = 0; i < 3; ++i)
        m_d->udSacalar()->click(true);
    QCOMPARE(m_d->txtScalar()->text(), QString("1e+308"));
    m_d->btnOK()->click();
    QCOMPARE(settings().TraceProperties.at(2)->Exponent, 308);
}

void tst_TracePropertiesDialog::colourPickerHoldsTheDialogOpen()
{
    m_d = openTraceProperties(t());
    auto picking = std::make_unique<TracePickingPrompter>();
    // Ownership moves into the seams on the next line, so a plain pointer is kept for setting the
    // callback and reading the messages.
    TracePickingPrompter* p = picking.get();
    auto old = seams().setPrompter(std::move(picking));
    // Tries four ways out while the picker is open: OK, Cancel, Escape and a window close. Each
    // must be refused with one message, hence the four equal strings expected below.
    p->whilePicking = [&] {
        m_d->btnOK()->click();
        m_d->btnCancel()->click();
        QTest::keyClick(m_d->txtLabel(), Qt::Key_Escape);
        QVERIFY(!m_d->close());  // the desktop's close request too
    };
    // Does not return until the prompter has answered, so all four attempts are over by the next
    // line.
    m_d->cColor()->pickColor();
    const auto picked = seams().setPrompter(std::move(old));  // keeps p alive for the checks
    QCOMPARE(p->messages, QStringList(4, "Please close ColorPicker window first"));
    QVERIFY(m_d && m_d->isVisible());
    QVERIFY(!t()->settingsChanged());
    // The refused attempts must not spoil the pick: the colour still arrives, and the OK that
    // follows stores it.
    QCOMPARE(m_d->cColor()->ColorSelected, QColor(0x123456));
    m_d->btnOK()->click();
    QCOMPARE(settings().TraceProperties.at(0)->LineColor, QColor(0x123456));
}

void tst_TracePropertiesDialog::keysAndHelp()
{
    // Sends help through the desktop seam, where the test can read the recorded call.
    AppPrefs::current()->Pref_HelpUseBrowser = true;
    m_d = openTraceProperties(t());
    m_d->btnHelp()->click();
    QVERIFY(TestSeams::desktop()->calls.join(' ').contains("ChartOptions"));
    QVERIFY(m_d->isVisible());

    m_d->txtLabel()->setText("by Return");
    // Return in the label field must act as OK, though the button does not have the focus.
    QTest::keyClick(m_d->txtLabel(), Qt::Key_Return);
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().TraceProperties.at(0)->DisplayName, QString("by Return"));

    m_d = openTraceProperties(t());
    m_d->txtLabel()->setText("by Escape");
    // Escape goes to the list this time, so the key has to work from a control other than the
    // label.
    QTest::keyClick(m_d->lTraces(), Qt::Key_Escape);
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().TraceProperties.at(0)->DisplayName, QString("by Return"));

    // The desktop's close request is Cancel.
    m_d = openTraceProperties(t());
    m_d->txtLabel()->setText("by close");
    // Outside a colour pick the close is accepted, so close() returns true, and the edit is
    // dropped.
    QVERIFY(m_d->close());
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().TraceProperties.at(0)->DisplayName, QString("by Return"));
}

void tst_TracePropertiesDialog::listKeepsItsSelection()
{
    m_d = openTraceProperties(t());
    OptionsList* list = m_d->lTraces();
    list->setListIndex(1);
    // A click below the last row and a Ctrl+click on the selected row leave row 1 selected.
    const QRect below(0, list->visualItemRect(list->topLevelItem(2)).bottom() + 5, 10, 10);
    // Aims at the empty viewport area below the last row, where a click could otherwise clear the
    // selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below.center());
    QCOMPARE(list->ListIndex(), 1);
    const QPoint row1 = list->visualItemRect(list->topLevelItem(1)).center();
    // Ctrl+click usually toggles a row off, which would leave the dialog with no active row to
    // store edits into.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row1);
    QCOMPARE(list->ListIndex(), 1);
    QCOMPARE(m_d->mActiveRow, 1);
    // A click on another row moves to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(2)).center());
    QCOMPARE(m_d->mActiveRow, 2);
    QCOMPARE(m_d->txtLabel()->text(), QString("Watts"));
    // Cleared by code, the selection changes nothing.
    list->clearSelection();
    // The active row is kept apart from the list's selection, so the controls still belong to row
    // 2 after the clearing.
    QCOMPARE(m_d->mActiveRow, 2);
    QCOMPARE(m_d->txtLabel()->text(), QString("Watts"));
}

void tst_TracePropertiesDialog::closesWithItsTerminal()
{
    window()->show();
    m_d = openTraceProperties(t());
    // A second dialog opens beside the first and takes over the bound pointer. Cancelling it
    // empties the pointer, while the first stays open and usable.
    QPointer<winTraceProperties> second = openTraceProperties(t());
    second->btnCancel()->click();
    QTRY_VERIFY(!second);
    QVERIFY(!boundDialog());
    m_d->txtLabel()->setText("never stored");
    // The first dialog is no longer the bound one at this point, yet it must still go when its
    // terminal closes, without storing its edit.
    QVERIFY(window()->close());
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().TraceProperties.at(0)->DisplayName, QString("Volts"));

    // OK with the terminal on its way out only closes.
    TestTerminal::setClosing(t(), false);
    m_d = openTraceProperties(t());
    m_d->txtLabel()->setText("late");
    // Set after the dialog has opened, so only the OK path meets a closing terminal.
    TestTerminal::setClosing(t(), true);
    m_d->btnOK()->click();
    QTRY_VERIFY(!m_d);
    QCOMPARE(settings().TraceProperties.at(0)->DisplayName, QString("Volts"));
    // Put back so that the check below fails to open for want of sets, not because the terminal is
    // closing.
    TestTerminal::setClosing(t(), false);

    // Without a trace set nothing opens.
    settings().TraceProperties.clear();
    QVERIFY(!openTraceProperties(t()));
}

QUILLMAR_TEST_MAIN(tst_TracePropertiesDialog)
#include "tst_TracePropertiesDialog.moc"
