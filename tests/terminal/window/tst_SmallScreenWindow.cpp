// A new terminal window on a small screen (1366 x 768 at a scale of 1.5: 911 x 512): its
// frame, a title bar included, fits the available area, and the whole status bar lies in the
// window.
#include "TestMain.h"
#include "TestTerminal.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "controls/ToolButtonCanvas.h"
#include "platform/WindowPlacement.h"
#include "terminal/control/TerminalControl.h"

#include <QLabel>
#include <QScreen>

class tst_SmallScreenWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newWindowFitsTheScreen();
};

void tst_SmallScreenWindow::initTestCase()
{
    if (QGuiApplication::primaryScreen()->availableGeometry().size() != QSize(911, 512))
        QSKIP("runs on the offscreen platform's 911 x 512 screen");
}

void tst_SmallScreenWindow::newWindowFitsTheScreen()
{
    TestTerminal window;
    TerminalControl* t = window.control();
    QWidget* w = window.widget();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect area = w->screen()->availableGeometry();

    // What the window asks of the screen, its frame allowed for: a title bar of about two
    // lines of its font.
    const QMargins frame = frameAllowance(w);
    QVERIFY(frame.top() >= 2 * w->fontMetrics().height());
    const QSize asked = w->size().grownBy(frame);
    QVERIFY2(asked.height() <= area.height() && asked.width() <= area.width(),
             qPrintable(QStringLiteral("%1 x %2").arg(asked.width()).arg(asked.height())));

    // The status bar lies whole in the window, below the text view.
    const int viewBottom = TestTerminal::textField(t)->geometry().bottom();
    QList<QWidget*> status;
    status << TestTerminal::statusPopup(t) << TestTerminal::txLight(t) << TestTerminal::rxLight(t);
    for (int i = 0; i < 3; ++i)
        status << TestTerminal::statusLabel(t, i);
    for (QWidget* s : status) {
        QVERIFY(s);
        if (s->isHidden())
            continue;
        QVERIFY2(w->rect().contains(QRect(s->mapTo(w, QPoint(0, 0)), s->size())), qPrintable(s->objectName()));
        QVERIFY(s->y() > viewBottom);
    }
    QVERIFY(TestTerminal::statusLabel(t, 0)->isVisible());
}

QUILLMAR_TEST_MAIN_ON_SCREEN(tst_SmallScreenWindow, 911, 512)
#include "tst_SmallScreenWindow.moc"
