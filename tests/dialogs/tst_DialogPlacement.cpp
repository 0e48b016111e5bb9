// The dialogs a terminal window opens over itself, with the window at the top of the screen:
// placed over the window as their rule says, then kept wholly inside the screen's available
// area with room for their frame, a title bar included (the rule alone would put them up to
// 49 pixels above the screen; the frame not allowed for, the title bar above it).
#include "TestWidgets.h"
#include "TestMain.h"
#include "chart/Figure.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "TestTerminal.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/views/TerminalViews.h"
#include "dialogs/DialogTerminal.h"
#include "platform/WindowPlacement.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"
#include "windows/AboutWindow.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QScreen>

class tst_DialogPlacement : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogsOfAWindowAtTheTopStayOnScreen_data();
    void dialogsOfAWindowAtTheTopStayOnScreen();
    void centredWindowsCentreTheirFrame_data();
    void centredWindowsCentreTheirFrame();

private:
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
};

void tst_DialogPlacement::init()
{
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    const QRect area = m_window->screen()->availableGeometry();
    m_window->move(area.left() + 40, area.top());
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_DialogPlacement::cleanup()
{
    AppPrefs::current()->SuppressDialogs = true;
    delete m_window.data();
    AppPrefs::current()->SuppressDialogs = false;
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_DialogPlacement::dialogsOfAWindowAtTheTopStayOnScreen_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char* name : {"options", "macro manager", "chart properties", "find", "hex find", "TCP configuration",
                             "custom baud rate"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_DialogPlacement::dialogsOfAWindowAtTheTopStayOnScreen()
{
    QFETCH(QString, dialog);
    TerminalControl* t = m_w;
    QWidget* w = m_window;
    DialogTerminal* dialogs = DialogTerminal::of(w);
    QRect placed;
    int expectedTop = w->screen()->availableGeometry().top();
    // The frame the program asks for: the client area with room for a title bar of about
    // two lines of the dialog's font around it.
    const auto asked = [](const QWidget* d) {
        const QMargins frame = frameAllowance(d);
        return frame.top() >= 2 * d->fontMetrics().height() ? d->geometry().marginsAdded(frame) : QRect();
    };
    const auto capture = [&placed, asked](QDialog& d) {
        placed = asked(&d);
        return int(QDialog::Rejected);
    };
    const auto bound = [dialogs, asked] {
        return dialogs->boundDialog() ? asked(dialogs->boundDialog()) : QRect();
    };

    if (dialog == "options") {
        TestTerminal::openOptions(t, false);
        placed = bound();
    } else if (dialog == "macro manager") {
        TestTerminal::menuAction(t, "MacrosManageMacros");
        placed = bound();
    } else if (dialog == "chart properties") {
        TestTerminal::views(t).switchViewerMode(2);
        QAction item(QStringLiteral("Chart Properties..."));
        TestTerminal::chart(t).contextMenuAction(&item);
        placed = bound();
    } else if (dialog == "find" || dialog == "hex find") {
        TestTerminal::views(t).switchViewerMode(dialog == "find" ? 0 : 1);
        TestSeams::prompter()->answerModal(capture);
        TestTerminal::menuAction(t, "FindFind");
    } else if (dialog == "TCP configuration") {
        TestSeams::prompter()->answerMenu(QStringLiteral("Port/TCP Connection..."));
        TestSeams::prompter()->answerModal(capture);
        TestTerminal::commands(t).showQuickMenu(QPoint());
    } else if (dialog == "custom baud rate") {
        TestTerminal::openOptions(t, false);
        auto* options = qobject_cast<WinConnOptions*>(dialogs->boundDialog().data());
        QVERIFY(options);
        expectedTop = options->geometry().top() + 15;  // over the options dialog
        TestSeams::prompter()->answerModal(capture);
        auto* box = options->findChild<QComboBox*>(QStringLiteral("PopBaudrate"));
        TestWidgets::chooseRow(box, box->findText(QStringLiteral("Custom...")));
        QVERIFY(QTest::qWaitFor([] { return TestSeams::prompter()->allAnswersUsed(); }, 5000));
    }

    QVERIFY(TestSeams::prompter()->allAnswersUsed());
    QVERIFY(placed.isValid());
    const QRect area = w->screen()->availableGeometry();
    QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                   .arg(placed.x())
                                                   .arg(placed.y())
                                                   .arg(placed.width())
                                                   .arg(placed.height())));
    // Still over the window: centred on it, as near its top as the screen allows.
    QCOMPARE(placed.top(), expectedTop);
    if (placed.left() > area.left() && placed.right() < area.right())
        QVERIFY(qAbs(placed.center().x() - w->geometry().center().x()) <= 2);
}

// A window centred on the screen (About) or over its terminal (Send String): the middle of
// its frame, the title bar the program allows for included, lies on that centre, not the
// middle of its client area (which put the window half a title bar low).
void tst_DialogPlacement::centredWindowsCentreTheirFrame_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("About") << QStringLiteral("AppleAbout");
    QTest::newRow("Send String") << QStringLiteral("ConnectionSendString");
}

void tst_DialogPlacement::centredWindowsCentreTheirFrame()
{
    QFETCH(QString, item);
    QWidget* w = m_window;
    // The terminal lower down, so that neither window needs moving to stay on the screen.
    const QRect area = w->screen()->availableGeometry();
    w->move(area.left() + 40, area.top() + 60);
    const bool about = item == QLatin1String("AppleAbout");
    if (about)
        TestTerminal::menuItem(m_w, "AppleAbout")->trigger();  // the application's command
    else
        QVERIFY(TestTerminal::menuAction(m_w, "ConnectionSendString"));
    const QPointer<QWidget> opened =
        about ? AboutWindow::current() : TestTerminal::transmitQueue(m_w)->state().SendStringWindows.value(0).data();
    QVERIFY(opened && opened->isVisible());
    const QPoint centre = about ? area.center() : w->frameGeometry().center();
    const QRect frame = opened->geometry().marginsAdded(frameAllowance(opened));
    QVERIFY(frame.top() < opened->geometry().top());
    const QPoint off = frame.center() - centre;
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(QStringLiteral("%1,%2 off").arg(off.x()).arg(off.y())));
    opened->close();
    QTRY_VERIFY(!opened);
}

QUILLMAR_TEST_MAIN(tst_DialogPlacement)
#include "tst_DialogPlacement.moc"
