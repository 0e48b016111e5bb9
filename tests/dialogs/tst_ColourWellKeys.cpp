// The colour wells from the keyboard and for a screen reader, in the dialogs of a real
// terminal: Tab reaches the well, Space, Return, Enter or the accessible press action opens
// the colour chooser (the scripted prompter answers), the well shows the colour, and OK
// stores it in the terminal's settings. The well is a push button named by its row's label.
#include "TestMain.h"
#include "TableDialogs.h"
#include "TestSeams.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/views/TerminalViews.h"
#include "chart/TraceProperySet.h"
#include "controls/SmartColorWell.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/winKeywordFormats.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/settings/ViewSettings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>

namespace {

// Action goes through the control's accessible interface instead of a key event, so that row
// covers the route a screen reader takes.
enum class Press { Space, Return, Enter, Action };
// Text, Background and LocalEcho are reached on the Fonts page of the options, Keyword in a second
// dialog opened from the options, and Trace in a chart dialog that needs no options window at all.
enum class Well { Text, Background, LocalEcho, Keyword, Trace };

// Tab from wherever the focus is in `window` until it reaches `target`; false when it never does.
bool tabTo(QWidget* window, QWidget* target)
{
    // Keys are sent to whatever has the focus, so the walk starts only when the focus is already
    // inside `window`; otherwise it would tab through another window.
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window)
        return false;
    // The Tab chain is a ring, so without the limit of 200 presses an unreachable target would
    // loop forever.
    for (int i = 0; i < 200 && QApplication::focusWidget() != target; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (!now)
            return false;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

}  // namespace

// One data-driven test does the work, once per row, with a new terminal from init() each time.
class tst_ColourWellKeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keyboardPicksAndOKStores_data();
    void keyboardPicksAndOKStores();

private:
    // Guarded, so it reads as null once the terminal's widget has been destroyed.
    QPointer<QWidget> m_w;
};

void tst_ColourWellKeys::init()
{
    m_w = TableDialogs::makeTerminal();
}

void tst_ColourWellKeys::cleanup()
{
    QVERIFY(TableDialogs::closeAll(m_w));
}

void tst_ColourWellKeys::keyboardPicksAndOKStores_data()
{
    QTest::addColumn<Well>("well");
    QTest::addColumn<Press>("press");
    QTest::addColumn<QString>("name");
    // The four ways of pressing are spread over the five wells instead of being crossed with them;
    // Space appears twice. The last column is the accessible name, which comes from the label of
    // the well's row.
    QTest::newRow("text colour, Space") << Well::Text << Press::Space << "Text Color";
    QTest::newRow("background colour, Return") << Well::Background << Press::Return << "Background Color";
    QTest::newRow("local echo colour, press action") << Well::LocalEcho << Press::Action << "Local Echo Color";
    QTest::newRow("keyword colour, Enter") << Well::Keyword << Press::Enter << "Color";
    QTest::newRow("trace colour, Space") << Well::Trace << Press::Space << "Color";
}

void tst_ColourWellKeys::keyboardPicksAndOKStores()
{
    QFETCH(Well, well);
    QFETCH(Press, press);
    QFETCH(QString, name);
    TerminalControl* t = TerminalControl::of(m_w);
    // The test keeps its own reference to the rule, so it can look at the colour after the keyword
    // dialog closes and before the options are accepted.
    auto rule = std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERROR\tColor=&hC00000"));
    t->settings<ViewSettings>().KeywordFormats = {rule};
    // The starting colours all differ from the one chosen below, so the final comparisons cannot
    // pass on an untouched setting.
    t->settings<ViewSettings>().TextFontColor = Qt::black;
    t->settings<ViewSettings>().TextBackgroundColor = Qt::white;
    t->settings<ViewSettings>().LocalEchoColor = Qt::blue;

    // Open the dialog that holds the well, as the user does.
    QPointer<WinConnOptions> options;
    // Guarded pointers let the waits below notice a dialog that is deleted on closing.
    QPointer<winKeywordFormats> keyword;
    QPointer<winTraceProperties> trace;
    QWidget* window = nullptr;
    SmartColorWell* target = nullptr;
    if (well == Well::Trace) {
        TestTerminal::views(t).switchViewerMode(2);
        // A hand-made action with the menu caption is passed straight to the handler, so no menu
        // has to be popped up.
        QAction item(QStringLiteral("Trace Properties..."));
        TestTerminal::chart(t).contextMenuAction(&item);
        trace = qobject_cast<winTraceProperties*>(DialogTerminal::of(m_w)->boundDialog().data());
        QVERIFY(trace);
        window = trace;
        target = trace->cColor();
    } else {
        TestTerminal::openOptions(t, false);
        options = qobject_cast<WinConnOptions*>(DialogTerminal::of(m_w)->boundDialog().data());
        QVERIFY(options);
        QVERIFY(TableDialogs::showActive(options));
        window = options;
        if (well == Well::Keyword) {
            options->lbPages()->setCurrentItem(options->lbPages()->findItems(QStringLiteral("Terminal"), Qt::MatchExactly).value(0));
            // Index 0 is the only rule in the list, the one set above. The double click opens its
            // editor, which the options window then holds as its current modal window.
            options->lKeywords()->setListIndex(0);
            options->lKeywords()->DoubleClick();
            keyword = qobject_cast<winKeywordFormats*>(options->CurrentModalWindow.data());
            QVERIFY(keyword);
            window = keyword;
            target = keyword->cColor();
        } else {
            options->lbPages()->setCurrentItem(options->lbPages()->findItems(QStringLiteral("Fonts"), Qt::MatchExactly).value(0));
            target = well == Well::Text ? options->cTextColor()
                     : well == Well::Background ? options->cBackGroundColor()
                                                : options->cLocalEchoColor();
        }
    }
    // The focus widget belongs to the active window, so tabTo() would fail at once if this window
    // were not active.
    QVERIFY(TableDialogs::showActive(window));
    QVERIFY(target->isVisible());

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(target);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), name);
    QVERIFY(a->actionInterface());
    QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    QVERIFY2(tabTo(window, target), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
    QVERIFY(a->state().focused);

    // Three different channel values, so swapped red, green or blue would show up in the
    // comparisons.
    const QColor chosen(0x12, 0x34, 0x56);
    ScriptedPrompter* prompter = TestSeams::prompter();
    // Queued before the press, because a key click may open the chooser before it returns.
    prompter->answerColor(chosen);
    switch (press) {
    case Press::Space: QTest::keyClick(target, Qt::Key_Space); break;
    case Press::Return: QTest::keyClick(target, Qt::Key_Return); break;
    // Qt::Key_Enter is the key on the numeric pad, hence the modifier; Qt::Key_Return is the main
    // one.
    case Press::Enter: QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier); break;
    case Press::Action: a->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); break;
    }
    // The press action queues the click, so that the screen reader's call returns at once.
    QVERIFY(QTest::qWaitFor([&] { return prompter->allAnswersUsed(); }, 5000));
    // Exactly one question: a press that opened the chooser twice would fail here.
    QCOMPARE(prompter->questions().size(), 1);
    QVERIFY(prompter->questions().at(0).contains(QLatin1String("Pick a color:")));
    QVERIFY(prompter->unexpected().isEmpty());
    QCOMPARE(target->ColorSelected, chosen);
    const QImage shown = target->grab().toImage();
    // The centre is taken from the image's own size, which can exceed the widget's on a scaled
    // display.
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), chosen);
    // Return and Enter went to the well, not to the default button.
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::focusWidget(), target);

    // OK stores the colour.
    switch (well) {
    case Well::Trace:
        trace->btnOK()->click();
        QCOMPARE(t->settings<ChartSettings>().TraceProperties.at(0)->LineColor, chosen);
        // The options were never opened for a trace, so `options` is null and the steps after the
        // switch must not run.
        return;
    case Well::Keyword:
        keyword->btnOK()->click();
        // The editor has to be gone before OK is pressed in the options window that opened it.
        QVERIFY(QTest::qWaitFor([&] { return !keyword; }, 5000));
        QCOMPARE(rule->TextColor, chosen);
        break;
    default:
        break;
    }
    options->btnOK()->click();
    // Either outcome counts as closed: the dialog deleted or merely hidden.
    QVERIFY(QTest::qWaitFor([&] { return !options || !options->isVisible(); }, 5000));
    const ViewSettings& s = t->settings<ViewSettings>();
    switch (well) {
    case Well::Text: QCOMPARE(s.TextFontColor, chosen); break;
    case Well::Background: QCOMPARE(s.TextBackgroundColor, chosen); break;
    case Well::LocalEcho: QCOMPARE(s.LocalEchoColor, chosen); break;
    // Read through the settings' list, not through `rule`, to check what the terminal holds after
    // the options' OK.
    case Well::Keyword: QCOMPARE(s.KeywordFormats.value(0)->TextColor, chosen); break;
    // Not reached, since the trace row returned above; it keeps the switch complete.
    case Well::Trace: break;
    }
}

QUILLMAR_TEST_MAIN(tst_ColourWellKeys)
#include "tst_ColourWellKeys.moc"
