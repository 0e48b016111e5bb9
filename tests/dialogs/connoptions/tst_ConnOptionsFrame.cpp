// The connection options dialog's frame against a fake terminal: every control exists with
// its class and in its place, the focus order of each page, the page list and the page
// remembered, expert mode, the title, Return/Enter/Escape in the fields, OK and Cancel
// refused while a colour picker is open, and the dialog going away while a sub-dialog runs.
#include "TestWidgets.h"
#include "TestMain.h"
#include "controls/FilteredField.h"
#include "controls/SmartColorWell.h"
#include "dialogs/connoptions/ConnOptionsFakes.h"
#include "dialogs/connoptions/ConnOptionsLayout.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "platform/Seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// Builds the real options dialog on a fake terminal and checks it from outside: by control name
// through control(), by the terminal's fields and by its log of calls. A test sets the terminal's
// fields first, then calls open(), since the dialog fills itself from them while it is built. OK
// and Cancel are pressed as real buttons, and their effect is read from m_t, because closing
// deletes the dialog. Sub-dialogs are answered by the fakes in m_sub, except in the one test that
// installs the real ones.
class tst_ConnOptionsFrame : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each test function, and for a data-driven one
    // around each data row, so no row sees the terminal or dialog of another.
    void init();
    void cleanup();

    void everyControlExistsWithItsClass();
    void layoutRowsArePageRelative();
    void controlsFitTheirContainersAndCaptions();
    void focusOrderOfEachPage_data();
    void focusOrderOfEachPage();
    void titleDropsTheUnsavedMark();
    void opensOnTheRememberedPage_data();
    void opensOnTheRememberedPage();
    void expertModeAddsTheAdvancedPageOnce();
    void cancelStoresThePageAndEndsExpertMode();
    void returnEnterAndEscapeInTheFields_data();
    void returnEnterAndEscapeInTheFields();
    void separatorFieldPassesTabTakesCtrlTab();
    void okAndCancelRefusedWhileAColourPickerIsOpen();
    void realSubDialogRunsModallyOverTheDialog();
    void dialogGoneWhileASubDialogRuns_data();
    void dialogGoneWhileASubDialogRuns();

private:
    // The dialog becomes a child of the terminal's host window, so it goes when that window goes.
    // m_d follows the latest dialog only; a test that opens a second one first deletes the earlier
    // one or lets it close.
    WinConnOptions* open()
    {
        m_d = new WinConnOptions(*m_t, m_t->host.get());
        return m_d;
    }
    // Members of a control array share one object name and differ in the dynamic property "index".
    // Joining the two gives "chkFlowControl$1" for the second box, the form used in the focus
    // order lists; a single control gives its plain name.
    static QString nameOf(QWidget* w)
    {
        const QVariant index = w->property("index");
        return index.isValid() ? w->objectName() + u'$' + index.toString() : w->objectName();
    }
    // Must outlive the dialog, which is built on *m_t and writes its settings back there.
    std::unique_ptr<FakeOptionsTerminal> m_t;
    std::unique_ptr<FakeSubDialogsScope> m_sub;
    // Turns null by itself when the dialog is destroyed, which is how the tests see that a closed
    // dialog has really gone.
    QPointer<WinConnOptions> m_d;
};

// The seams are reset first, so prompts and desktop calls recorded by an earlier test are not
// counted in this one.
void tst_ConnOptionsFrame::init()
{
    TestSeams::reset();
    m_t = std::make_unique<FakeOptionsTerminal>();
    m_sub = std::make_unique<FakeSubDialogsScope>();
}

void tst_ConnOptionsFrame::cleanup()
{
    // The dialog goes before the things it uses. Where the test has already closed it and it was
    // destroyed, m_d is null and the delete does nothing.
    delete m_d;
    m_sub.reset();
    m_t.reset();
}

// The control table is included as code: each of its rows expands to a check through the macros
// defined just before, so a control added to the table is tested without a new line here, apart
// from the totals.
void tst_ConnOptionsFrame::everyControlExistsWithItsClass()
{
    WinConnOptions* d = open();
    int singles = 0, arrays = 0;
// For a single control the accessor of that name must give a widget. The name is also turned into
// text, so a failure says which control is absent.
#define QM_ROW(Class, name, ...)                                                                               \
    QVERIFY2(d->name() != nullptr, #name);                                                                     \
    ++singles;
// For a control array index 0 must exist and index -1 must give null instead of reading before the
// first element. The array counts once, however many members it has.
#define QM_ARRAY(Class, name, ...)                                                                             \
    QVERIFY2(d->name(0) != nullptr, #name);                                                                    \
    QVERIFY2(d->name(-1) == nullptr, #name);                                                                   \
    ++arrays;
// Expands to nothing, so the table's QM_MEMBER rows are neither checked nor counted.
#define QM_MEMBER(...)
#include "dialogs/connoptions/ConnOptionsTable.h"
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER
    // 218 names in the table, 5 of them arrays, which leaves 213 single controls. Both numbers
    // have to be changed along with the table.
    QCOMPARE(singles + arrays, 218);
    QCOMPARE(arrays, 5);

    // Pages are numbered 0 to 11. Index 12, like index 3 of the three flow control boxes and index
    // 2 of the two DTR buttons, must give null.
    for (int page = 0; page < 12; ++page)
        QVERIFY(d->cvSettings(page));
    QVERIFY(!d->cvSettings(12));
    QVERIFY(!d->chkFlowControl(3));
    QVERIFY(!d->radioDTR(2));
    QCOMPARE(d->chkFlowControl(0)->text(), QString("CTS"));
    QCOMPARE(d->chkFlowControl(2)->text(), QString("XON"));
    QCOMPARE(d->radioMode(0)->text(), QString("Raw Mode"));  // made after "Line Mode"
    QCOMPARE(d->radioMode(1)->text(), QString("Line Mode"));
    // Asking twice must give the same widget, so the accessor hands out the existing control and
    // makes no new one.
    QCOMPARE(d->btnAddTerm(), d->btnAddTerm());
    // A control asked for with the wrong class is an error, not a silent null.
    QVERIFY(qobject_cast<QCheckBox*>(d->control("chkBell")));
    // inherits() goes by the class name in the meta-object, so these checks need no header for the
    // class and would accept a subclass too.
    QVERIFY(d->control("txtRXBuffer")->inherits("NumberField"));
    QVERIFY(d->control("txtTerminationString")->inherits("HexField"));
    QVERIFY(d->control("lKeywords")->inherits("OptionsList"));
    QVERIFY(d->control("cTextColor")->inherits("SmartColorWell"));
    QVERIFY(d->control("btnCapturePath")->inherits("NewBevelButton"));
}

// The design table gives a control's place relative to its page, however deeply it is nested,
// while Qt's pos() is relative to the direct parent. The test therefore maps each nested control
// up to its page before comparing.
void tst_ConnOptionsFrame::layoutRowsArePageRelative()
{
    WinConnOptions* d = open();
    const ControlDesign* rows = controlDesigns();
    for (int i = 0; i < controlDesignCount(); ++i) {
        const ControlDesign& row = rows[i];
        QWidget* w = d->control(row.name, row.index);
        const QString what = nameOf(w);
        QCOMPARE(w->size(), QSize(row.width, row.height));
        // No parent in the table means a direct child of the dialog, whose pos() can be compared
        // as it is. The pages are the exception: their table places differ from where opening the
        // dialog puts them.
        if (QString(row.parent).isEmpty()) {
            if (QString(row.name) != QLatin1String("cvSettings"))
                QVERIFY2(w->pos() == QPoint(row.left, row.top), qPrintable(what));
            else
                QVERIFY2(w->pos() == QPoint(159, 9), qPrintable(what));  // stacked when the dialog opened
            continue;
        }
        // Climbs from the control through group boxes and canvases to the page that holds it. The
        // loop ends with null if there is no such page, and that is checked before mapTo(), which
        // needs a real ancestor.
        QWidget* page = w->parentWidget();
        while (page && page->objectName() != QLatin1String("cvSettings"))
            page = page->parentWidget();
        QVERIFY2(page, qPrintable(what));
        QVERIFY2(w->mapTo(page, QPoint(0, 0)) == QPoint(row.left, row.top), qPrintable(what));
    }
    // Inside a radio canvas inside a group box: relative to the canvas.
    QCOMPARE(d->radioDTR(1)->pos(), QPoint(97, 1));
    QCOMPARE(d->radioDTR(1)->parentWidget(), d->cvRadioDTR());
    QCOMPARE(d->chkTXLineDelayMatchAll()->parentWidget(), d->cvSettings(5));
    QCOMPARE(d->size(), QSize(510, 540));
}

// Two checks on each nested control: its rectangle lies inside the direct parent, and its caption
// is no wider than the control.
void tst_ConnOptionsFrame::controlsFitTheirContainersAndCaptions()
{
    WinConnOptions* d = open();
    d->show();
    const ControlDesign* rows = controlDesigns();
    for (int i = 0; i < controlDesignCount(); ++i) {
        QWidget* w = d->control(rows[i].name, rows[i].index);
        // Direct children of the dialog are left out of both checks.
        if (QString(rows[i].parent).isEmpty())
            continue;
        // geometry() is in the parent's coordinates and rect() is the parent's own area, so they
        // compare directly. A control at x 90 with width 20 in a parent 100 wide would fail.
        QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(nameOf(w) + " sticks out"));
        // Captions are readable in the width the layout gives them.
        QString caption;
        if (auto* l = qobject_cast<QLabel*>(w))
            caption = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text();
        // Widgets that are neither label nor button, such as fields and lists, leave the caption
        // empty and have nothing to measure.
        if (caption.isEmpty())
            continue;
        // A button needs 20 pixels beyond its text, a label none: a caption 85 pixels wide asks
        // for 105 in a check box and 85 in a label.
        const int needed = w->fontMetrics().horizontalAdvance(caption) + (qobject_cast<QLabel*>(w) ? 0 : 20);
        QVERIFY2(needed <= w->width(), qPrintable(QStringLiteral("%1: %2 > %3").arg(nameOf(w)).arg(needed).arg(w->width())));
    }
    // With QUILLMAR_SHOT_DIR set, a picture of every page for a look.
    if (qEnvironmentVariableIsSet("QUILLMAR_SHOT_DIR")) {
        for (int page = 0; page < 12; ++page) {
            // Activates the canvas directly and not through the page list, which has no row for
            // page 11 in normal mode.
            d->ActivateCanvas(page);
            QVERIFY(d->grab().save(QStringLiteral("%1/page%2.png").arg(qEnvironmentVariable("QUILLMAR_SHOT_DIR")).arg(page)));
        }
    }
}

// One row a page: its number and its Tab stops in order, written as nameOf() gives them. The first
// entry is also where the walk starts, so it must name a control on that page.
void tst_ConnOptionsFrame::focusOrderOfEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    // Of a set of radio buttons shown the chosen one alone is a Tab stop (the dialog opens on
    // this page; the others are not shown yet).
    QTest::newRow("Serial Port") << 0
        << QStringList{"PopPort", "BevelPortInfo", "PopBaudrate", "PopDataBits", "PopParity", "PopStopBits",
                       "chkFlowControl$0", "chkFlowControl$1", "chkFlowControl$2", "chkUseSoftwareSupportedFlowControl",
                       "chkBlockKeystrokesWhileFlowHalted", "radioDTR$0", "radioRTS$0", "btnRescan"};
    QTest::newRow("Terminal") << 1
        << QStringList{"radioMode$0", "radioMode$1", "chkSaveTXHistory", "popEnterKeyEmulation", "txtCustomSequence",
                       "popNumPadEnterKeyEmulation", "txtNumPadCustomSequence", "chkEcho", "chkReplaceTAB",
                       "txtNoOfSpaces", "chkEmulateSpecialKeys", "lKeywords", "btnAddKeyword", "btnDeleteKeyword",
                       "chkUseKeywordFormatting"};
    QTest::newRow("Data Handling") << 2
        << QStringList{"chkFormatTABtext", "txtFormatTABtextColumnWidth", "chkReplaceSpacesWithTAB",
                       "txtReplaceSpacesWithTABthreshold", "chkFilterASCIIescapes", "chkFF", "chkEscClear", "chkEOT",
                       "chkEscEnd", "chkETX", "chkEscHome", "chkHandleANSIFormatting", "chkConvertESCD",
                       "chkEnableBackspace", "chkConvertNonPrint", "chkRemoveHighBit", "chkBell", "chkLF", "chkCR",
                       "chkUseRealCR", "popTextEncoding"};
    QTest::newRow("Receive") << 3
        << QStringList{"chkLoopbackRXData", "chkIgnoreFramingErrors", "chkIgnoreBreakCondition", "txtRXBuffer",
                       "chkDirectRXtoTextDisplay", "chkRXDataTimeStamp", "popRXDataTimeStampFormat",
                       "txtRXDataTimeStampSeparator", "chkRXDataTimeStampWaitForEOL",
                       "chkRXDataTimeStampWaitForTerminationString", "txtRXDataTimeStampTerminationString",
                       "chkRXDataTimeStampRetainTerminationString", "chkForwardTimestamps", "chkPlayRXsound"};
    QTest::newRow("File Capture") << 4
        << QStringList{"popCaptureFormat", "chkCaptureFormatHexData", "chkCaptureTimeStamp", "popTimeStampFormat",
                       "chkCaptureWaitForTerminationStringString", "txtCaptureTerminationString",
                       "chkRetainTerminationString", "chkCaptureLocalEcho", "chkCaptureLabelRXTX",
                       "chkCaptureFileStaysOpen", "chkCaptureAutostart", "txtCapturePath", "btnCapturePath",
                       "chkAskForFilename", "chkCaptureAppend", "txtCaptureFilename"};
    QTest::newRow("Transmit") << 5
        << QStringList{"chkTXCharDelayEnabled", "txtTXCharDelay", "chkTXLineDelayEnabled", "txtTXLineDelay",
                       "txtTXLineDelayChars", "chkTXLineDelayMatchAll", "chkTXPacketDelayEnabled", "txtTXPacketDelay",
                       "txtTXPacketSize", "chkWaitForRemoteEcho", "txtRemoteEchoTimeout", "chkTerminateSendString",
                       "txtTerminationString", "chkSendTextSoundEnable"};
    QTest::newRow("Forwarding") << 6 << QStringList{"lTerminals", "btnAddTerm", "btnDeleteTerm", "chkOpenForwardPorts"};
    QTest::newRow("Macros") << 7
        << QStringList{"lTxMacros", "btnManageMacros", "popAutoStartTxMacro", "popAutoPrefixTxMacro",
                       "popAutoPostfixTxMacro"};
    QTest::newRow("Fonts") << 8
        << QStringList{"cTextColor", "cBackGroundColor", "chkColorizeLocalEcho", "cLocalEchoColor", "popFont",
                       "popTextSize", "pSizeLineMode", "chkCondenseLines", "lSource", "popHexFont", "popHexSize",
                       "lHex"};
    QTest::newRow("Toolbar") << 9
        << QStringList{"chkShowToolbar", "chkShowToolbarButtonLabels", "lToolbarButtons", "btnAdd", "btnDelete"};
    QTest::newRow("Miscellaneous") << 10
        << QStringList{"chkSkipPortCheck", "chkAutoConnect", "chkAutoDisconnect", "chkAutoReconnect",
                       "txtAutoReconnectDelay", "chkUseConnErrorNotifications", "chkErrorsLogToWindow",
                       "chkErrorsLogToCaptureFile", "txtRefreshInterval", "chkUnpauseOnSend", "chkKeepOnTop",
                       "chkPreventWindowClosure", "chkShowConnectionTimer", "chkShowRxTxByteCounts",
                       "chkResetStatsWhenPortOpens", "chkShowCaptureFile"};
    QTest::newRow("Advanced") << 11
        << QStringList{"chkCaptureStartTriggerEnable", "txtCaptureStartTrigger", "chkCaptureStopTriggerEnable",
                       "txtCaptureStopTrigger"};
}

void tst_ConnOptionsFrame::focusOrderOfEachPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, order);
    WinConnOptions* d = open();
    QWidget* canvas = d->cvSettings(page);
    // Splits the start control's name at the dollar sign: "radioMode$0" has it at 9, which gives
    // the name "radioMode" and the index 0. Without one the whole entry is the name.
    const int dollar = order.first().indexOf(u'$');
    QWidget* w = dollar < 0 ? d->control(order.first())
                            : d->control(order.first().left(dollar), order.first().mid(dollar + 1).toInt());
    QStringList seen;
    // Qt's focus chain is a ring through the whole window, so the walk needs its own end: as many
    // names as expected, or 2000 steps when some never turn up. A stop that is extra or out of
    // place shifts the names after it and fails the comparison.
    for (int steps = 0; w && steps < 2000 && seen.size() < order.size(); ++steps, w = w->nextInFocusChain()) {
        // Keeps named widgets on this page that accept Tab. Nameless helper widgets, controls
        // reached by click only and controls of other pages are passed over, as is a name already
        // seen.
        if (!w->objectName().isEmpty() && (w->focusPolicy() & Qt::TabFocus) && canvas->isAncestorOf(w)
            && !seen.contains(nameOf(w)))
            seen << nameOf(w);
    }
    QCOMPARE(seen, order);
}

void tst_ConnOptionsFrame::titleDropsTheUnsavedMark()
{
    // The whole title is compared, so a mark carried over from the terminal's title would show up
    // after or before the name.
    QCOMPARE(open()->windowTitle(), QString("Connection Options (Untitled_3)"));
}

// Pages 0 to 10 are taken as remembered. Page 11 falls back to the first page even in expert mode,
// and so does a number such as 40 that the list does not have.
void tst_ConnOptionsFrame::opensOnTheRememberedPage_data()
{
    QTest::addColumn<int>("remembered");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<int>("shown");
    QTest::newRow("first") << 0 << false << 0;
    QTest::newRow("Transmit") << 5 << false << 5;
    QTest::newRow("Miscellaneous") << 10 << false << 10;
    QTest::newRow("Advanced, normal mode") << 11 << false << 0;
    QTest::newRow("Advanced, expert mode") << 11 << true << 0;
    QTest::newRow("past the list") << 40 << false << 0;
}

void tst_ConnOptionsFrame::opensOnTheRememberedPage()
{
    QFETCH(int, remembered);
    QFETCH(bool, expert);
    QFETCH(int, shown);
    // Both fields have to be set before open(), as the first page is chosen while the dialog is
    // built.
    m_t->LastPrefTab = remembered;
    m_t->ExpertMode = expert;
    WinConnOptions* d = open();
    QCOMPARE(d->CurrentCanvas, shown);
    for (int page = 0; page < 12; ++page) {
        // isHidden() tells what was asked of the page itself. isVisible() would be false for each
        // page here, because the dialog is never shown.
        QCOMPARE(d->cvSettings(page)->isHidden(), page != shown);
        QCOMPARE(d->cvSettings(page)->pos(), QPoint(159, 9));
    }
    // The terminal's pointer to its open dialog. The close tests look for it to become null.
    QCOMPARE(m_t->mWinConnOptions.data(), d);
    // Page names are found whatever their letter case; an unknown name gives -1.
    QCOMPARE(d->GetPageIndex("fonts"), 8);
    QCOMPARE(d->GetPageIndex("Nothing"), -1);
}

void tst_ConnOptionsFrame::expertModeAddsTheAdvancedPageOnce()
{
    WinConnOptions* d = open();
    QCOMPARE(d->lbPages()->count(), 11);
    QCOMPARE(d->lbPages()->item(10)->text(), QString("Miscellaneous"));
    // The first dialog has to go before the second is opened, since open() puts the new one into
    // the only pointer cleanup() deletes from.
    delete d;

    m_t->ExpertMode = true;
    d = open();
    QCOMPARE(d->lbPages()->count(), 12);
    QCOMPARE(d->lbPages()->item(11)->text(), QString("Advanced"));
    d->SetGUI();  // a second fill adds nothing
    QCOMPARE(d->lbPages()->count(), 12);
    // Choosing a row in the page list switches the canvas of the same number: row 11 shows page 11
    // and hides page 0.
    d->lbPages()->setCurrentRow(11);
    QCOMPARE(d->CurrentCanvas, 11);
    QVERIFY(!d->cvSettings(11)->isHidden());
    QVERIFY(d->cvSettings(0)->isHidden());
}

void tst_ConnOptionsFrame::cancelStoresThePageAndEndsExpertMode()
{
    m_t->ExpertMode = true;
    // Set to a real window beforehand, so that finding it null later proves that Cancel cleared
    // it.
    m_t->CurrentModalWindow = m_t->host.get();
    WinConnOptions* d = open();
    d->lbPages()->setCurrentRow(4);
    d->btnCancel()->click();
    QCOMPARE(m_t->LastPrefTab, 4);
    QVERIFY(!m_t->ExpertMode);
    // The terminal forgets the dialog within the click, while the object itself goes later from
    // the event loop. Hence a plain check here and a waiting one at the end.
    QVERIFY(!m_t->mWinConnOptions);
    QVERIFY(!m_t->CurrentModalWindow);
    QVERIFY(m_t->calls.contains("hideInvisibleCanvas"));
    QVERIFY(!m_t->calls.contains("setChanged 1"));  // nothing was written back
    QTRY_VERIFY(!m_d);                          // the dialog goes once closed
}

// The 15 plain fields are tried with three keys and the two display fields with two, 49 rows in
// all. Return and Enter stand for OK, Escape for Cancel.
void tst_ConnOptionsFrame::returnEnterAndEscapeInTheFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("display");  // marks the display for a refresh
    const QStringList fields{"txtNoOfSpaces", "txtCustomSequence", "txtNumPadCustomSequence", "txtRXBuffer",
                             "txtRXDataTimeStampTerminationString", "txtCaptureTerminationString", "txtTXCharDelay",
                             "txtTXLineDelay", "txtTXLineDelayChars", "txtTXPacketDelay", "txtTXPacketSize",
                             "txtRemoteEchoTimeout", "txtTerminationString", "txtRefreshInterval",
                             "txtAutoReconnectDelay"};
    for (const QString& f : fields) {
        QTest::newRow(qPrintable(f + " Return")) << f << int(Qt::Key_Return) << true << false;
        QTest::newRow(qPrintable(f + " Enter")) << f << int(Qt::Key_Enter) << true << false;
        QTest::newRow(qPrintable(f + " Escape")) << f << int(Qt::Key_Escape) << false << false;
    }
    for (const QString f : {"txtFormatTABtextColumnWidth", "txtReplaceSpacesWithTABthreshold"}) {
        QTest::newRow(qPrintable(f + " Return")) << f << int(Qt::Key_Return) << true << true;
        // The field marks the display, but Escape cancels, so the test expects no refresh: it
        // wants one only where ok and display are both true.
        QTest::newRow(qPrintable(f + " Escape")) << f << int(Qt::Key_Escape) << false << true;
    }
}

void tst_ConnOptionsFrame::returnEnterAndEscapeInTheFields()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(bool, ok);
    QFETCH(bool, display);
    // With the NULL device as port, OK has no serial port to deal with.
    m_t->PortName = "NULL";
    WinConnOptions* d = open();
    // Cleared after open(), so only what the key does to the field can set it.
    d->DisplayRefreshRequired = false;
    d->show();
    QWidget* w = d->control(field);
    // A widget on a hidden page cannot take the focus, so the page holding the field is looked up
    // and chosen first.
    for (int page = 0; page < 12; ++page)
        if (d->cvSettings(page)->isAncestorOf(w))
            d->lbPages()->setCurrentRow(page);
    w->setFocus();
    QTRY_VERIFY(w->hasFocus());
    QTest::keyClick(w, Qt::Key(key));
    // Counted, not just looked for, so a key handled by both the field and the default button
    // would fail. From here on only m_t and m_d are used, since d and w may already be deleted.
    QCOMPARE(m_t->calls.count("setChanged 1"), ok ? 1 : 0);   // OK ran once, Cancel wrote nothing
    QCOMPARE(m_t->calls.contains("pauseDisplay 0"), ok && display);
    QVERIFY(!m_t->mWinConnOptions);
    QTRY_VERIFY(!m_d);
}

void tst_ConnOptionsFrame::separatorFieldPassesTabTakesCtrlTab()
{
    m_t->RXDataTimeStampSeparator = " --> ";
    WinConnOptions* d = open();
    d->show();
    // Moving on with Tab goes by the application's focus widget, which needs an active window; the
    // test waits for that before it sends keys.
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    d->lbPages()->setCurrentRow(3);
    QLineEdit* field = d->txtRXDataTimeStampSeparator();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Tab moves on and leaves the text as it is; Shift+Tab comes back.
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->text(), QString(" --> "));
    QCOMPARE(QApplication::focusWidget(), d->chkRXDataTimeStampWaitForEOL());
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), field);
    // Ctrl+Tab types a TAB in place of the selection.
    field->setSelection(1, 2);  // "--"
    // In " --> " positions 1 and 2 hold the two dashes, so one TAB replacing them leaves blank,
    // TAB, ">" and blank.
    QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(field->text(), QString(" \t> "));
    QVERIFY(field->hasFocus());
    d->btnOK()->click();
    // The separator is stored byte for byte: the blanks at both ends are part of it and must not
    // be trimmed.
    QCOMPARE(m_t->RXDataTimeStampSeparator, QByteArray(" \t> "));
}

namespace {
// A colour picker that is open while OK and Cancel are pressed.
class PickingPrompter final : public Prompter {
public:
    // Runs inside selectColor(), that is, while the dialog believes its colour picker is open. An
    // empty function means nothing happens meanwhile.
    std::function<void()> whilePicking;
    QStringList messages;
    // Keeps the text for the test and returns at once, so no real message box can block the run.
    int message(const Message& m) override
    {
        messages << m.text;
        return 0;
    }
    QString openFile(const FileRequest&) override { return {}; }
    QStringList openFiles(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    QString selectFolder(const FileRequest&) override { return {}; }
    // Each pick ends with red, whatever colour it started from.
    std::optional<QColor> selectColor(const QColor&, const QString&, QWidget*) override
    {
        if (whilePicking)
            whilePicking();
        return QColor(Qt::red);
    }
    std::optional<QFont> selectFont(const QFont&, const QString&, QWidget*) override { return {}; }
    int runModal(QDialog&) override { return 0; }
};
}  // namespace

void tst_ConnOptionsFrame::okAndCancelRefusedWhileAColourPickerIsOpen()
{
    WinConnOptions* d = open();
    auto picking = std::make_unique<PickingPrompter>();
    // The seam takes over the prompter, so this plain pointer is the test's way to it. It holds
    // until the earlier prompter is put back at the end.
    PickingPrompter* p = picking.get();
    auto old = seams().setPrompter(std::move(picking));
    bool backgroundRefused = false, echoRefused = false;
    // Plays the user's clicks during the pick: OK, Cancel, then a press on each of the two other
    // colour wells. MouseDown() returning true means the well refused to open.
    p->whilePicking = [&] {
        d->btnOK()->click();
        d->btnCancel()->click();
        backgroundRefused = d->cBackGroundColor()->MouseDown(1, 1);
        echoRefused = d->cLocalEchoColor()->MouseDown(1, 1);
    };
    // Returns only after the pick has ended, so the results can be read on the next line without
    // waiting.
    d->cTextColor()->pickColor();
    // The same message twice, once from OK and once from Cancel; the refused colour wells add
    // none.
    QCOMPARE(p->messages, QStringList({"Please close ColorPicker window first", "Please close ColorPicker window first"}));
    QVERIFY(backgroundRefused && echoRefused);
    QVERIFY(m_d && m_t->mWinConnOptions);
    QVERIFY(!m_t->calls.contains("setChanged 1"));
    QCOMPARE(d->lSource()->palette().color(QPalette::Text), QColor(Qt::red));  // the preview follows

    // The background picker blocks the text colour but not the local-echo colour.
    bool textRefused = false;
    // Starts as true so that finding it false below proves both that the second callback ran and
    // that the local-echo well agreed to open.
    echoRefused = true;
    p->whilePicking = [&] {
        textRefused = d->cTextColor()->MouseDown(1, 1);
        echoRefused = d->cLocalEchoColor()->MouseDown(1, 1);
    };
    d->cBackGroundColor()->pickColor();
    QVERIFY(textRefused);
    QVERIFY(!echoRefused);

    p->whilePicking = nullptr;
    d->btnOK()->click();  // picker closed: OK applies
    QCOMPARE(m_t->TextFontColor, QColor(Qt::red));
    QVERIFY(m_t->calls.contains("setChanged 1"));
    // The earlier prompter goes back in for the tests that follow. p must not be used after this.
    seams().setPrompter(std::move(old));
}

// Runs the real baud rate dialog instead of a fake, to see which window the terminal treats as
// modal before, during and after it.
void tst_ConnOptionsFrame::realSubDialogRunsModallyOverTheDialog()
{
    // The fake sub-dialogs are taken out first, and the real set is then installed in the place
    // that leaves free.
    m_sub.reset();
    auto old = setOptionsSubDialogs(makeOptionsSubDialogs());
    m_t->BaudRate = 9600;
    WinConnOptions* d = open();
    m_t->CurrentModalWindow = d;  // as the terminal shows it
    QWidget* boundWhileOpen = nullptr;
    QString title;
    // Stands in for the user: called with the sub-dialog when it is run modally, it notes the
    // bound window and title, types the rate, presses OK and passes the result on.
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        boundWhileOpen = m_t->CurrentModalWindow;
        title = sub.windowTitle();
        sub.findChild<QLineEdit*>("txtBaudRate")->setText("250000");
        sub.findChild<QPushButton*>("btnOK")->click();
        return sub.result();
    });
    TestWidgets::chooseRow(d->PopBaudrate(), d->PopBaudrate()->findText("Custom..."));
    // The choice is handled through the event loop, so the new rate is waited for.
    QTRY_COMPARE(d->PopBaudrate()->currentText(), QString("250000"));
    QCOMPARE(title, QString("Baudrate (Untitled_3)"));
    // While it runs, the terminal's modal window must be set and must not be the options dialog
    // beneath it.
    QVERIFY(boundWhileOpen && boundWhileOpen != d);
    QCOMPARE(m_t->CurrentModalWindow.data(), d);  // handed back when it closed
    QVERIFY(!d->CurrentModalWindow);
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
    // The options dialog goes while the real sub-dialogs are still installed. m_d is null
    // afterwards, so the delete in cleanup() does nothing.
    delete m_d;
    setOptionsSubDialogs(std::move(old));
}

void tst_ConnOptionsFrame::dialogGoneWhileASubDialogRuns_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("dialog cancelled") << "cancel";
    QTest::newRow("terminal window destroyed") << "destroy";
}

// The sub-dialog still answers 250000, but its opener was closed or destroyed meanwhile. The code
// that continues after it must notice this and leave the dialog and terminal alone.
void tst_ConnOptionsFrame::dialogGoneWhileASubDialogRuns()
{
    QFETCH(QString, how);
    WinConnOptions* d = open();
    FakeSubDialogs* sub = m_sub->fake;
    sub->answers = {250000};
    // Called by the fake while it counts as open, which puts the loss of the dialog between the
    // question and its answer.
    sub->whileOpen = [&](WinConnOptions& opener) {
        if (how == QLatin1String("cancel"))
            opener.btnCancel()->click();
        else
            m_t->host.reset();  // the window goes, and its dialog with it
    };
    TestWidgets::chooseRow(d->PopBaudrate(), d->PopBaudrate()->count() - 1);  // "Custom..."
    // The fake logs the kind of question and the rate it was given, here the terminal's 9600. In
    // the destroy case d may no longer be used from here on.
    QTRY_COMPARE(sub->calls, QStringList{"baud 9600"});
    // The handler stopped: the custom rate did not reach the terminal or the list.
    QCOMPARE(m_t->CustomBaudrate, -1);
    QVERIFY(!m_t->BaudRates.contains(250000));
    if (how == QLatin1String("destroy"))
        QVERIFY(!m_d);
    else
        QVERIFY(!m_t->mWinConnOptions && !m_t->calls.contains("setChanged 1"));  // closed as Cancel
}

// The class with Q_OBJECT is defined in a source file, so the code moc makes for it has to be
// included here, after the class.
QUILLMAR_TEST_MAIN(tst_ConnOptionsFrame)
#include "tst_ConnOptionsFrame.moc"
