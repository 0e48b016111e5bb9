// Every table-built dialog on a 1366 x 768 screen at a 14 pt and an 18 pt system font: its
// frame, with room for a title bar, lies within the screen's available area, OK, Cancel and
// Help show whole, and every control of every page scrolls into view when it takes the
// focus. The preferences window, fitted, still widens with its pages.
#include "TestMain.h"
#include "TableDialogs.h"
#include "platform/WindowPlacement.h"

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

// The frame within the available area, the buttons whole, each control of the page shown
// whole once it has the focus.
QStringList screenProblems(QWidget* window, const QString& what)
{
    QStringList problems;
    const QRect area = window->screen()->availableGeometry();
    if (!area.contains(window->frameGeometry()))
        problems << QStringLiteral("%1: frame %2 outside %3").arg(what, describe(window->frameGeometry()), describe(area));
    // The frame the program asked for, with room for a title bar of about two lines.
    const QMargins frame = frameAllowance(window);
    if (frame.top() < 2 * window->fontMetrics().height() || !area.contains(window->geometry().marginsAdded(frame)))
        problems << QStringLiteral("%1: no room for the title bar above %2 in %3").arg(what, describe(window->geometry()), describe(area));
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
    m_w = TableDialogs::makeTerminal();
    m_w->move(40, 30);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w));
}

void tst_SmallScreen::cleanup()
{
    QVERIFY(TableDialogs::closeAll(m_w));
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
    QStringList problems;
    bool optionsScroll = false, prefsScroll = false;
    QVERIFY(TableDialogs::visit(m_w, [&](QWidget* d, QListWidget* pages) {
        problems << (pages ? TableDialogs::eachPage(d, pages, [d](const QString& what) { return screenProblems(d, what); })
                       : screenProblems(d, d->objectName()));
        auto* scroller = d->findChild<QScrollArea*>();
        const bool scrolls = scroller && scroller->verticalScrollBar()->maximum() > 0;
        if (auto* options = qobject_cast<WinConnOptions*>(d))
            optionsScroll = scrolls && scroller->isAncestorOf(options->cvSettings(0));
        auto* prefs = qobject_cast<WinPrefs*>(d);
        if (!prefs)
            return;
        prefsScroll = scrolls;
        // Wider by 100: the page's boxes widen, OK stays at the right, the frame on the screen.
        const int boxWidth = prefs->GroupMisc()->width(), okRight = prefs->width() - prefs->btnOK()->geometry().right();
        prefs->lbPages()->setCurrentRow(0);
        prefs->resize(prefs->width() + 100, prefs->height());
        if (prefs->GroupMisc()->width() != boxWidth + 100 || prefs->width() - prefs->btnOK()->geometry().right() != okRight
            || prefs->frameGeometry().bottom() > prefs->screen()->availableGeometry().bottom())
            problems << QStringLiteral("WinPrefs does not widen with its pages");
    }));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // Taller than the screen as built: the options pages scroll at both sizes, the
    // preferences at 18 pt.
    QVERIFY(optionsScroll);
    QCOMPARE(prefsScroll, points == 18);
}

QUILLMAR_TEST_MAIN_ON_SCREEN(tst_SmallScreen, 1366, 768)
#include "tst_SmallScreen.moc"
