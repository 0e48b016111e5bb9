// In-process start-up: the first window opens untitled and the seams are the test doubles.
#include "TestMain.h"
#include "terminal/window/winTerm.h"

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void firstWindowIsUntitled();
};

void tst_Startup::firstWindowIsUntitled()
{
    QVERIFY(TestSeams::prompter());
    App::instance()->Start();
    winTerm* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<winTerm*>(top))
            w = t;
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("Untitled_0"));
    QCOMPARE(w->content()->size(), QSize(700, 480));
    QPointer<winTerm> guard(w);
    w->close();
    QTRY_VERIFY(guard.isNull());
}

QUILLMAR_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
