// What a screen reader hears: every control that takes the keyboard focus, in every window
// of the program, has a name, and no two controls of one window share it. In the table-built
// dialogs a row's label names its controls (the label above a pop-up, the label that begins
// a line of check boxes), a button without a caption has a name, a role and an action, and
// descriptions read as one line of text.
#include "TestMain.h"
#include "TestApp.h"
#include "TestTerminal.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/views/TerminalViews.h"
#include "prefs/AppPrefs.h"
#include "chart/TraceProperySet.h"
#include "dialogs/CustomValueDialog.h"
#include "dialogs/WinFind.h"
#include "dialogs/WinMacros.h"
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/prefs/WinPrefs.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winKeywordFormats.h"
#include "dialogs/winSendString.h"
#include "dialogs/winTCPconfig.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "windows/AboutWindow.h"
#include "windows/winHelp.h"
#include "controls/NewBevelButton.h"

#include <QAccessible>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// What a screen reader calls a control. Qt on Linux names a combo box by its value and
// points at its label through a relation: there the explicit name, else the label's.
QString accessibleNameOf(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a)
        return {};
    if (qobject_cast<QComboBox*>(w)) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        const auto labels = a->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name).trimmed();
    }
    return a->text(QAccessible::Name).trimmed();
}

// The focusable controls of `window` that show now, with their accessible names.
void collectAccessibleNames(QWidget* window, QMap<QWidget*, QString>& names)
{
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(window))
            names.insert(w, accessibleNameOf(w));
}

QString describeControl(const QWidget* w)
{
    return QStringLiteral("%1 (%2)").arg(w->objectName(), w->metaObject()->className());
}

// Controls without a name, and names that two controls share.
QStringList nameProblems(const QString& what, const QMap<QWidget*, QString>& names)
{
    QStringList problems;
    QMultiHash<QString, QWidget*> byName;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value().isEmpty())
            problems << QStringLiteral("%1: %2 has no name").arg(what, describeControl(it.key()));
        else
            byName.insert(it.value(), it.key());
    }
    for (const QString& name : byName.uniqueKeys()) {
        const QList<QWidget*> same = byName.values(name);
        if (same.size() > 1) {
            QStringList who;
            for (const QWidget* w : same)
                who << describeControl(w);
            who.sort();
            problems << QStringLiteral("%1: \"%2\" names %3").arg(what, name, who.join(QStringLiteral(", ")));
        }
    }
    return problems;
}

QStringList nameProblems(QWidget* window)
{
    window->show();
    QMap<QWidget*, QString> names;
    collectAccessibleNames(window, names);
    return nameProblems(window->objectName(), names);
}

// A window with pages: the controls of every page together.
QStringList pagedNameProblems(QWidget* window, QListWidget* pages)
{
    window->show();
    QMap<QWidget*, QString> names;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentRow(i);
        collectAccessibleNames(window, names);
    }
    return nameProblems(window->objectName(), names);
}

}  // namespace

class tst_AccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyFocusableControlHasItsOwnName();
    void rowLabelsNameTheirControls();
    void descriptionsAreOneLineOfText();

private:
    QPointer<QWidget> m_w;
};

void tst_AccessibleNames::init()
{
    TestSeams::reset();
    AppPrefs* app = AppPrefs::current();
    if (!TestApp::prefStore())
        TestApp::createPrefsStores();
    app->Pref_LastPrefTab = 0;
    app->Pref_HelpUseBrowser = false;
    app->ExpertMode = true;  // the Advanced page of the preferences too
}

void tst_AccessibleNames::cleanup()
{
    if (QPointer<WinPrefs> p = WinPrefs::current()) {
        p->reject();
        QVERIFY(QTest::qWaitFor([&] { return !p; }, 5000));
    }
    delete winHelp::current();
    delete AboutWindow::current();
    if (m_w)
        TestTerminal::setClosing(TerminalControl::of(m_w), true);
    delete m_w;
    AppPrefs::current()->ExpertMode = false;
}

void tst_AccessibleNames::everyFocusableControlHasItsOwnName()
{
    m_w = TestTerminal::create()->widget();
    TerminalControl::of(m_w)->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    TerminalControl::of(m_w)->settings<ChartSettings>().TraceProperties = {std::make_shared<TraceProperySet>(0)};
    TestTerminal::commands(TerminalControl::of(m_w)).showToolbar(true);
    m_w->show();
    QStringList problems;

    // The terminal window in each of its views, with what it shows as state or offers to
    // click without taking the focus: the LEDs, the quick menu and the toolbar's overflow.
    QMap<QWidget*, QString> terminal;
    // Both plain views, as the settings choose one, then the hex list and the chart.
    ViewSettings& settings = TerminalControl::of(m_w)->settings<ViewSettings>();
    const bool wrap = settings.WrapPlainText;
    settings.WrapPlainText = !wrap;
    TestTerminal::views(TerminalControl::of(m_w)).switchViewerMode(0);
    collectAccessibleNames(m_w, terminal);
    settings.WrapPlainText = wrap;
    for (int view : {0, 1, 2}) {
        TestTerminal::views(TerminalControl::of(m_w)).switchViewerMode(view);
        collectAccessibleNames(m_w, terminal);
    }
    for (const char* name : {"LEDTX", "LEDRX", "LEDStat", "popStatus", "qt_toolbar_ext_button", "txtLine",
                             "txtDataWrap", "txtDataNoWrap", "listData", "figData"}) {
        const QList<QWidget*> found = m_w->findChildren<QWidget*>(QLatin1String(name));
        QVERIFY2(!found.isEmpty(), name);
        for (QWidget* w : found)
            terminal.insert(w, accessibleNameOf(w));
    }
    QCOMPARE(m_w->findChildren<QWidget*>(QStringLiteral("LEDStat")).size(), 6);
    problems << nameProblems(QStringLiteral("winTerm"), terminal);

    TestTerminal::openOptions(TerminalControl::of(m_w), false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(TerminalControl::of(m_w)));
    QVERIFY(options);
    problems << pagedNameProblems(options, options->lbPages());
    const auto check = [&](QWidget* d) {
        problems << nameProblems(d);
        delete d;
    };
    check(new winBaudRate(options, 9600));
    check(new winFontSize(options, 12));
    check(new winKeywordFormats(options, std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERROR\tColor=&hC00000"))));
    check(new WinMacros(options));
    options->btnCancel()->click();

    check(new winTCPconfig(m_w));
    check(new winCustomPort(m_w));
    check(new winCaptureFilename(m_w));
    check(new winFileXferConfig(m_w, QStringLiteral("SEND")));
    check(new winChartProperties(m_w));
    check(new winTraceProperties(m_w));
    check(new winSendString(m_w));
    check(new WinFind(m_w));
    check(new WinFindHex(m_w));
    check(new WinMacros(m_w));

    TestApp::preferencesAction();
    QPointer<WinPrefs> prefs = WinPrefs::current();
    QVERIFY(prefs);
    problems << pagedNameProblems(prefs, prefs->lbPages());

    winHelp::instance()->Show(QStringLiteral("SerialPort"));
    problems << nameProblems(winHelp::current());
    AboutWindow::instance()->Show(true);
    problems << nameProblems(AboutWindow::current());

    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void tst_AccessibleNames::rowLabelsNameTheirControls()
{
    m_w = TestTerminal::create()->widget();
    TestTerminal::openOptions(TerminalControl::of(m_w), false);
    QPointer<WinConnOptions> d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(TerminalControl::of(m_w)));
    QVERIFY(d);
    d->show();

    // A pop-up is named by the label above it: on Linux its name is its value, and the
    // screen reader takes the first label it points at.
    const QList<std::pair<QComboBox*, QString>> popups{
        {d->popAutoStartTxMacro(), "Automatically run macro on open:"},
        {d->popAutoPrefixTxMacro(), "Prefix all transmitted data with macro:"},
        {d->popAutoPostfixTxMacro(), "Postfix all transmitted data with macro:"},
    };
    for (const auto& [popup, label] : popups) {
        const auto labels = QAccessible::queryAccessibleInterface(popup)->relations(QAccessible::Label);
        QVERIFY2(!labels.isEmpty(), qPrintable(popup->objectName()));
        QCOMPARE(labels.first().first->text(QAccessible::Name), label);
    }

    // Check boxes after a label on their line carry it.
    const QList<std::pair<QCheckBox*, QString>> boxes{
        {d->chkFF(), "Clear Display on: FF"},       {d->chkEscClear(), "Clear Display on: ESC[2J"},
        {d->chkEOT(), "Update Display on: EOT"},    {d->chkEscEnd(), "Update Display on: ESC[;F"},
        {d->chkETX(), "Home Display on: ETX"},      {d->chkEscHome(), "Home Display on: ESC[;H"},
        {d->chkFlowControl(0), "Flow Control: CTS"}, {d->chkFlowControl(2), "Flow Control: XON"},
    };
    for (const auto& [box, name] : boxes)
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), name);

    // The button beside the port: named, a menu button, on the Tab chain, pressed by its
    // action and by Space.
    NewBevelButton* info = d->BevelPortInfo();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(info);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Port Information"));
    QCOMPARE(a->role(), QAccessible::ButtonMenu);
    QVERIFY(info->focusPolicy() & Qt::TabFocus);
    int popped = 0;
    info->PopUp = [&popped](QMenu*, const QPoint&) {
        ++popped;
        return static_cast<QAction*>(nullptr);
    };
    QVERIFY(a->actionInterface());
    QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(popped, 1);
    QTest::keyClick(info, Qt::Key_Space);
    QCOMPARE(popped, 2);
    d->btnCancel()->click();
}

void tst_AccessibleNames::descriptionsAreOneLineOfText()
{
    m_w = TestTerminal::create()->widget();
    TerminalControl::of(m_w)->settings<ChartSettings>().TraceProperties = {std::make_shared<TraceProperySet>(0)};
    QStringList problems;
    const auto check = [&problems](QWidget* window) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus || w->toolTip().isEmpty())
                continue;
            const QString description = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
            const QString title = w->toolTip().section(u'\n', 0, 0).trimmed();
            if (description.contains(u'\n') || description.contains(u'\r') || !description.startsWith(title))
                problems << QStringLiteral("%1/%2: \"%3\"").arg(window->objectName(), w->objectName(), description);
        }
    };
    TestTerminal::openOptions(TerminalControl::of(m_w), false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(TerminalControl::of(m_w)));
    QVERIFY(options);
    check(options);
    // One in full: the title ends a sentence, the empty line goes.
    QCOMPARE(QAccessible::queryAccessibleInterface(options->chkFF())->text(QAccessible::Description),
             QStringLiteral("Clear Display on Form Feed. If checked, the reception of a FF character (ASCII code 12) "
                            "will clear previously received characters from the receive buffer and thus clear the "
                            "screen."));
    options->btnCancel()->click();
    for (QWidget* d : std::initializer_list<QWidget*>{new winChartProperties(m_w), new winTraceProperties(m_w),
                                                      new winTCPconfig(m_w), new winFileXferConfig(m_w, QStringLiteral("SEND"))}) {
        check(d);
        delete d;
    }
    TestApp::preferencesAction();
    QVERIFY(WinPrefs::current());
    check(WinPrefs::current());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QUILLMAR_TEST_MAIN(tst_AccessibleNames)
#include "tst_AccessibleNames.moc"
