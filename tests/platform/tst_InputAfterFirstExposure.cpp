// A window is kept on its screen once it is first on screen (its frame checked from the next
// pass after the first exposure, again while the desktop still fits it). Keys typed into it
// 0, 50 or 250 ms after its show are all taken, in order, and the window ends inside the
// screen's available area, where the check put it.
#include "TestMain.h"

#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

class tst_InputAfterFirstExposure : public QObject {
    Q_OBJECT
private slots:
    void keysTakenWhileTheWindowIsKeptOnScreen_data();
    void keysTakenWhileTheWindowIsKeptOnScreen();
};

void tst_InputAfterFirstExposure::keysTakenWhileTheWindowIsKeptOnScreen_data()
{
    QTest::addColumn<int>("waitMs");
    for (int ms : {0, 50, 250})
        QTest::addRow("%d ms", ms) << ms;
}

void tst_InputAfterFirstExposure::keysTakenWhileTheWindowIsKeptOnScreen()
{
    QFETCH(int, waitMs);
    QWidget window;
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Its bottom-right corner past the screen's, as a desktop may place it.
    window.setGeometry(area.right() - 200, area.bottom() - 150, 400, 300);
    window.show();
    window.activateWindow();
    field->setFocus();
    if (waitMs > 0)
        QTest::qWait(waitMs);
    QTest::keyClicks(field, QStringLiteral("typed"));
    QTest::keyClicks(field, QStringLiteral(" on"));
    QVERIFY(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 5000));
    QCOMPARE(field->text(), QStringLiteral("typed on"));
}

QUILLMAR_TEST_MAIN_ON_SCREEN(tst_InputAfterFirstExposure, 1366, 768)
#include "tst_InputAfterFirstExposure.moc"
