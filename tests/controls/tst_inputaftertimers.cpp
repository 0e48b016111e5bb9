// No click or key is lost to a control's own timing: the next input comes 0, 50 or 250 ms
// after the previous action ended, an action that returned at once or one that ran a modal
// dialog or a menu (their own nested loops), and it is taken every time. The bevel button
// takes a quick second click (which the desktop delivers as a double click), a numeric field
// keeps every key typed before its deferred select-all after the focus came, and a list's
// action row acts when picked in the list opened right after a key or the wheel moved it.
// "Later" is waited on the clock after the action returned; 0 is the next input at once.
#include "TestRegistry.h"
#include "TestWidgets.h"
#include "controls/ActionRows.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace InputAfterTimers {

using TestWidgets::platformClick;

// A modal dialog over `parent`, closed by a timer: a real nested loop.
void runModalDialog(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.resize(120, 60);
    QTimer::singleShot(30, &dialog, &QDialog::accept);
    dialog.exec();
}

// The wait after the previous action: none at all for 0.
void waitOnTheClock(int ms)
{
    if (ms > 0)
        QTest::qWait(ms);
}

void addRows(const QStringList& previous)
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<int>("waitMs");
    for (const QString& p : previous)
        for (int ms : {0, 50, 250})
            QTest::newRow(qPrintable(QStringLiteral("%1, then %2 ms").arg(p).arg(ms))) << p << ms;
}

// A window shown and active, for widgets that take the keyboard.
bool showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

}  // namespace InputAfterTimers

using namespace InputAfterTimers;

class tst_InputAfterTimers : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void bevelButtonTakesEveryClick_data();
    void bevelButtonTakesEveryClick();
    void fieldKeepsEveryKey_data();
    void fieldKeepsEveryKey();
    void actionRowActsOnEveryChoice_data();
    void actionRowActsOnEveryChoice();

private:
    QPointer<QWidget> m_host;
};

void tst_InputAfterTimers::cleanup()
{
    delete m_host.data();
}

// Push buttons of the dialogs (Add..., Delete): a second click soon after the first, or after
// the first one's dialog or another button's menu closed, acts again.
void tst_InputAfterTimers::bevelButtonTakesEveryClick_data()
{
    addRows({QStringLiteral("a click"), QStringLiteral("a click that ran a modal dialog"),
             QStringLiteral("a menu button's menu")});
}

void tst_InputAfterTimers::bevelButtonTakesEveryClick()
{
    QFETCH(QString, previous);
    QFETCH(int, waitMs);
    m_host = new QWidget;
    m_host->resize(220, 60);
    auto* button = new NewBevelButton(m_host);
    button->setGeometry(10, 10, 80, 22);
    auto* menuButton = new NewBevelButton(m_host);
    menuButton->setGeometry(110, 10, 80, 22);
    menuButton->setMenuStyle(1);
    menuButton->Menu()->addAction(QStringLiteral("One"));
    const bool dialog = previous.contains(QLatin1String("dialog"));
    int actions = 0;
    connect(button, &NewBevelButton::Action, this, [&] {
        ++actions;
        if (dialog && actions == 1)
            runModalDialog(m_host);
    });
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
    const QPoint middle(40, 11);

    if (previous.contains(QLatin1String("menu"))) {
        // The menu runs in the press and is closed by a timer.
        QTimer::singleShot(30, menuButton, [menuButton] { menuButton->Menu()->close(); });
        platformClick(menuButton->mCanvas(), middle);
        QCOMPARE(actions, 0);
    } else {
        platformClick(button->mCanvas(), middle);
        QCOMPARE(actions, 1);
    }
    const int before = actions;
    waitOnTheClock(waitMs);
    platformClick(button->mCanvas(), middle);
    QVERIFY2(actions == before + 1,
             qPrintable(QStringLiteral("the click after %1 raised %2 actions, not 1").arg(previous).arg(actions - before)));
    QVERIFY(!button->Value());
}

// The field selects its text when it gets the focus, again once the click that gave it has
// placed the caret: what is typed at once replaces the whole text, and nothing typed is lost
// to the second select-all.
void tst_InputAfterTimers::fieldKeepsEveryKey_data()
{
    addRows({QStringLiteral("a click into the field"), QStringLiteral("Tab into the field"),
             QStringLiteral("a modal dialog closed over the field")});
}

void tst_InputAfterTimers::fieldKeepsEveryKey()
{
    QFETCH(QString, previous);
    QFETCH(int, waitMs);
    m_host = new QWidget;
    auto* layout = new QVBoxLayout(m_host);
    auto* before = new QPushButton(QStringLiteral("Before"), m_host);
    auto* field = new NumberField(m_host);
    auto* opener = new QPushButton(QStringLiteral("Open"), m_host);
    opener->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(opener);
    field->setText(QStringLiteral("123"));
    connect(opener, &QPushButton::clicked, this, [this] { runModalDialog(m_host); });
    QVERIFY(showActive(m_host));

    // The first keys come at once after the focus came back, or waitMs later.
    bool typed = false;
    const auto typeFirst = [&] {
        typed = true;
        QTest::keyClicks(field, QStringLiteral("45"));
    };
    if (previous.startsWith(QLatin1String("a click"))) {
        platformClick(field, QPoint(2, field->height() / 2));
        QVERIFY(field->hasFocus());
    } else if (previous.startsWith(QLatin1String("Tab"))) {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(field->hasFocus());
    } else {
        field->setFocus();
        QVERIFY(field->hasFocus());
        QTest::qWait(20);
        // Typed as the focus comes back, in the same pass as the focus itself.
        QMetaObject::Connection back;
        if (waitMs == 0)
            back = connect(qApp, &QApplication::focusChanged, this, [&](QWidget*, QWidget* now) {
                if (now == field && !typed)
                    typeFirst();
            });
        platformClick(opener, QPoint(5, 5));
        // The desktop gives the window the keyboard again once the dialog has gone.
        m_host->activateWindow();
        QVERIFY2(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000), "the focus did not come back to the field");
        disconnect(back);
    }
    if (!typed) {
        waitOnTheClock(waitMs);
        typeFirst();
    }
    // What the focus left to do has run; the next key goes on from there.
    QTest::qWait(50);
    QTest::keyClick(field, Qt::Key_6);
    QVERIFY2(field->text() == QStringLiteral("456"),
             qPrintable(QStringLiteral("typed 45, then 6 after %1: the field holds %2").arg(previous, field->text())));
}

// A list's action row ("Custom...") acts when it is picked in the opened list, also when the
// list is opened and the row picked right after a key or the wheel moved the closed list, or
// after the row's own dialog.
void tst_InputAfterTimers::actionRowActsOnEveryChoice_data()
{
    addRows({QStringLiteral("a key moved the list"), QStringLiteral("the wheel moved the list"),
             QStringLiteral("the row chosen ran a modal dialog")});
}

void tst_InputAfterTimers::actionRowActsOnEveryChoice()
{
    QFETCH(QString, previous);
    QFETCH(int, waitMs);
    m_host = new QWidget;
    auto* layout = new QVBoxLayout(m_host);
    auto* list = new QComboBox(m_host);
    layout->addWidget(list);
    list->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("Custom...")});
    const bool dialog = previous.contains(QLatin1String("dialog"));
    int acted = 0;
    bool acting = false;
    ActionRows::bind(list, [](int row) { return row == 2; }, [&](int) {
        ++acted;
        acting = true;
        if (dialog)
            runModalDialog(m_host);
        list->setCurrentIndex(0);  // as after the dialog's Cancel
        acting = false;
    });
    QVERIFY(showActive(m_host));
    list->setFocus();

    // Opens the list with F4 and takes "Custom..." in it with Return, as quickly as keys come.
    const auto pickCustom = [list] {
        QTest::keyClick(list, Qt::Key_F4);
        QAbstractItemView* rows = list->view();
        rows->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(rows, Qt::Key_Return);
    };
    if (previous.startsWith(QLatin1String("a key"))) {
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex(), 1);
    } else if (previous.startsWith(QLatin1String("the wheel"))) {
        TestWidgets::wheel(list, list->rect().center(), QPoint(0, -1));
        QCOMPARE(list->currentIndex(), 1);
    } else {
        pickCustom();
        QVERIFY2(QTest::qWaitFor([&] { return acted == 1 && !acting; }, 10000), "the first choice did not act");
    }
    const int before = acted;
    waitOnTheClock(waitMs);
    pickCustom();
    QVERIFY2(QTest::qWaitFor([&] { return acted > before && !acting; }, 10000),
             qPrintable(QStringLiteral("\"Custom...\" picked after %1 did not act (list on row %2)")
                            .arg(previous)
                            .arg(list->currentIndex())));
    QCOMPARE(acted, before + 1);
}

QUILLMAR_TEST_GUI_MAIN(tst_InputAfterTimers)
#include "tst_inputaftertimers.moc"
