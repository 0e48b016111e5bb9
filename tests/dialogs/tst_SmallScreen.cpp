// Every table-built dialog on a 1366 x 768 screen at a 14 pt and an 18 pt system font: its
// frame lies within the screen's available area, OK, Cancel and Help show whole, and every
// control of every page scrolls into view when it takes the focus. The preferences window,
// fitted, still widens with its pages.
#include "TestMain.h"
#include "TestApp.h"
#include "TestTerminal.h"
#include "chart/TraceProperySet.h"
#include "dialogs/CustomValueDialog.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/WinFind.h"
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/prefs/WinPrefs.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winKeywordFormats.h"
#include "dialogs/winTCPconfig.h"
#include "prefs/AppPrefs.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/settings/TerminalSettings.h"

#include <QAction>
#include <QGroupBox>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QSize kScreen(1366, 768);

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool showActive(QWidget* window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

// The frame within the available area, the buttons whole, each control of the page shown
// whole once it has the focus.
QStringList screenProblems(QWidget* window, const QString& what)
{
    QStringList problems;
    const QRect area = window->screen()->availableGeometry();
    if (!area.contains(window->frameGeometry()))
        problems << QStringLiteral("%1: frame %2 outside %3").arg(what, describe(window->frameGeometry()), describe(area));
    for (const char* name : {"btnOK", "btnCancel", "btnHelp"}) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        if (button && button->isVisibleTo(window) && button->visibleRegion() != QRegion(button->rect()))
            problems << QStringLiteral("%1: %2 is not shown whole").arg(what, QLatin1String(name));
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::TabFocusReason);
        // One taller than the scrolling area fills it.
        QRect whole = w->rect();
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p))
                whole.setHeight(qMin(whole.height(), area->viewport()->height()));
        const QRect shown = w->visibleRegion().boundingRect();

        if (shown.width() != whole.width() || shown.height() < whole.height())
            problems << QStringLiteral("%1: %2 with the focus shows %3 of %4")
                            .arg(what, w->objectName(), describe(w->visibleRegion().boundingRect()), describe(w->rect()));
    }
    return problems;
}

QStringList pagedScreenProblems(QWidget* window, QListWidget* pages)
{
    QStringList problems;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentRow(i);
        problems << screenProblems(window, QStringLiteral("%1 page \"%2\"").arg(window->objectName(), pages->item(i)->text()));
    }
    return problems;
}

}  // namespace

class tst_SmallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void everyDialogFitsTheScreen_data();
    void everyDialogFitsTheScreen();

private:
    QFont m_font;
    QPointer<QWidget> m_w;
};

void tst_SmallScreen::initTestCase()
{
    if (QGuiApplication::primaryScreen()->availableGeometry().size() != kScreen)
        QSKIP("runs on the offscreen platform's 1366 x 768 screen");
    m_font = QApplication::font();
}

void tst_SmallScreen::init()
{
    TestSeams::reset();
    if (!TestApp::prefStore())
        TestApp::createPrefsStores();
    AppPrefs* app = AppPrefs::current();
    app->Pref_LastPrefTab = 0;
    app->ExpertMode = true;  // the Advanced pages too
    TerminalControl* t = TestTerminal::create();
    m_w = t->widget();
    t->terminalSettings().PortName = QStringLiteral("NULL");
    t->terminalSettings().TraceProperties = {std::make_shared<TraceProperySet>(0)};
    m_w->move(40, 30);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w));
}

void tst_SmallScreen::cleanup()
{
    if (QPointer<WinPrefs> p = WinPrefs::current()) {
        p->reject();
        QVERIFY(QTest::qWaitFor([&] { return !p; }, 5000));
    }
    if (m_w)
        TestTerminal::markClosing(TerminalControl::of(m_w));
    delete m_w;
    AppPrefs::current()->ExpertMode = false;
}

void tst_SmallScreen::cleanupTestCase()
{
    QApplication::setFont(m_font);
}

void tst_SmallScreen::everyDialogFitsTheScreen_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("14 pt") << 14;
    QTest::newRow("18 pt") << 18;
}

void tst_SmallScreen::everyDialogFitsTheScreen()
{
    QFETCH(int, points);
    QFont font = m_font;
    font.setPointSize(points);
    QApplication::setFont(font);
    TerminalControl* t = TerminalControl::of(m_w);
    QStringList problems;

    // The options dialog as the terminal opens it: taller than the screen as built, so its
    // pages scroll.
    TestTerminal::openOptions(t, false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(DialogTerminal::of(m_w)->boundDialog().data());
    QVERIFY(options);
    QVERIFY(showActive(options));
    auto* pages = options->findChild<QScrollArea*>();
    QVERIFY(pages);
    QVERIFY(pages->isAncestorOf(options->cvSettings(0)));
    QVERIFY(pages->verticalScrollBar()->maximum() > 0);
    problems << pagedScreenProblems(options, options->lbPages());

    const auto check = [&](QWidget* d) {
        if (!showActive(d))
            problems << d->objectName() + QStringLiteral(": not shown");
        problems << screenProblems(d, d->objectName());
        delete d;
    };
    check(new winBaudRate(options, 9600));
    check(new winFontSize(options, 12));
    check(new winKeywordFormats(options, std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERROR\tColor=&hC00000"))));
    options->btnOK()->click();
    QTRY_VERIFY(!options);

    check(new winTCPconfig(m_w));
    check(new winCustomPort(m_w));
    check(new winCaptureFilename(m_w));
    check(new winFileXferConfig(m_w, QStringLiteral("SEND")));
    check(new WinFind(m_w));

    // The chart's dialogs from the chart's menu.
    TestTerminal::switchView(t, 2);
    for (const char* command : {"Chart Properties...", "Trace Properties..."}) {
        QAction item(QString::fromLatin1(command));
        TestTerminal::chart(t).contextMenuAction(&item);
        QPointer<QWidget> d = DialogTerminal::of(m_w)->boundDialog().data();
        QVERIFY2(d, command);
        QVERIFY(showActive(d));
        problems << screenProblems(d, d->objectName());
        delete d.data();
    }

    TestApp::preferencesAction();
    QPointer<WinPrefs> prefs = WinPrefs::current();
    QVERIFY(prefs);
    QVERIFY(showActive(prefs));
    problems << pagedScreenProblems(prefs, prefs->lbPages());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    // Fitted at 18 pt, and wider by 100: the page's boxes widen, OK stays at the right.
    QCOMPARE(prefs->findChild<QScrollArea*>() != nullptr, points == 18);
    const int boxWidth = prefs->GroupMisc()->width(), okRight = prefs->width() - prefs->btnOK()->geometry().right();
    prefs->lbPages()->setCurrentRow(0);
    prefs->resize(prefs->width() + 100, prefs->height());
    QCOMPARE(prefs->GroupMisc()->width(), boxWidth + 100);
    QCOMPARE(prefs->width() - prefs->btnOK()->geometry().right(), okRight);
    QVERIFY(prefs->frameGeometry().bottom() <= prefs->screen()->availableGeometry().bottom());
}

QUILLMAR_TEST_MAIN_ON_SCREEN(tst_SmallScreen, 1366, 768)
#include "tst_SmallScreen.moc"
