// The dialogs a terminal window opens over itself, with the window at the top of the screen:
// placed over the window as their rule says, then kept wholly inside the screen's available
// area (the rule alone would put them up to 49 pixels above the screen).
#include "TestMain.h"
#include "chart/Figure.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "prefs/AppPrefs.h"
#include "terminal/window/winTerm.h"

#include <QComboBox>
#include <QScreen>

class tst_DialogPlacement : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogsOfAWindowAtTheTopStayOnScreen_data();
    void dialogsOfAWindowAtTheTopStayOnScreen();

private:
    QPointer<winTerm> m_w;
};

void tst_DialogPlacement::init()
{
    TestSeams::reset();
    m_w = new winTerm;
    const QRect area = m_w->screen()->availableGeometry();
    m_w->move(area.left() + 40, area.top());
    QVERIFY(QTest::qWaitForWindowExposed(m_w));
}

void tst_DialogPlacement::cleanup()
{
    AppPrefs::current()->SuppressDialogs = true;
    delete m_w.data();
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
    winTerm* w = m_w;
    QRect placed;
    int expectedTop = w->screen()->availableGeometry().top();
    const auto capture = [&placed](QDialog& d) {
        placed = d.frameGeometry();
        return int(QDialog::Rejected);
    };
    const auto bound = [w] { return w->CurrentModalWindow ? w->CurrentModalWindow->frameGeometry() : QRect(); };

    if (dialog == "options") {
        w->DoOptions(false);
        placed = bound();
    } else if (dialog == "macro manager") {
        w->_MacrosManageMacros_Action();
        placed = bound();
    } else if (dialog == "chart properties") {
        w->SwitchViewerMode(2);
        QAction item(QStringLiteral("Chart Properties..."));
        w->figData_ContextualMenuAction(w->figData(), &item);
        placed = bound();
    } else if (dialog == "find" || dialog == "hex find") {
        w->SwitchViewerMode(dialog == "find" ? 0 : 1);
        TestSeams::prompter()->answerModal(capture);
        w->_FindFind_Action();
    } else if (dialog == "TCP configuration") {
        TestSeams::prompter()->answerMenu(QStringLiteral("Port/TCP Connection..."));
        TestSeams::prompter()->answerModal(capture);
        w->ShowQuickMenu(QPoint());
    } else if (dialog == "custom baud rate") {
        w->DoOptions(false);
        auto* options = qobject_cast<WinConnOptions*>(w->CurrentModalWindow.data());
        QVERIFY(options);
        expectedTop = options->geometry().top() + 15;  // over the options dialog
        TestSeams::prompter()->answerModal(capture);
        auto* box = options->findChild<QComboBox*>(QStringLiteral("PopBaudrate"));
        box->setCurrentIndex(box->findText(QStringLiteral("Custom...")));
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

QUILLMAR_TEST_MAIN(tst_DialogPlacement)
#include "tst_DialogPlacement.moc"
