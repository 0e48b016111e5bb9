// Work the user asked for outside a key or a click: the window of a file a later copy of the
// program hands over (a real later copy, started with the file) and a window that a task
// kept for after the first window shows take the keyboard, as the windows of the program's
// start do (tst_keyboardatstart); a window that other work opens (a timer) does not.
// Offscreen every window shown is active, so the raise is what tells; that a raised window
// has the keyboard under a window manager is tst_MenusOpenWindowsByKeys'.
#include "QuillmarProcess.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "terminal/control/TerminalControl.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The top-level windows raised while it lives (each raise reaches its window as a z-order
// change).
class RaisedWindows : public QObject {
public:
    RaisedWindows() { qApp->installEventFilter(this); }
    ~RaisedWindows() override { qApp->removeEventFilter(this); }
    bool contains(const QWidget* window) const { return m_raised.contains(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            m_raised << static_cast<QWidget*>(watched);
        return false;
    }

private:
    QList<const QWidget*> m_raised;
};

TerminalControl* windowOf(const QString& file)
{
    for (TerminalControl* t : TerminalControl::openTerminals())
        if (QDir::cleanPath(t->document()) == QDir::cleanPath(file))
            return t;
    return nullptr;
}

}  // namespace

class tst_UsersRequests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void windowsTakeTheKeyboard_data();
    void windowsTakeTheKeyboard();

private:
    QTemporaryDir m_dir;
};

void tst_UsersRequests::initTestCase()
{
    App* app = App::instance();
    app->Event_Open();
    QVERIFY(app->isFirstInstance());
    app->Event_NewDocument();  // the first window: from now on kept tasks run at once
    QCOMPARE(TerminalControl::openTerminals().size(), 1);
}

void tst_UsersRequests::cleanup()
{
    App::instance()->SuppressDialogs = true;
    for (TerminalControl* t : TerminalControl::openTerminals())
        if (!t->document().isEmpty())
            delete t->widget();
    App::instance()->SuppressDialogs = false;
}

void tst_UsersRequests::windowsTakeTheKeyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("raised");
    QTest::newRow("a file a later copy hands over") << "later copy" << true;
    QTest::newRow("a task kept for after the first window") << "kept task" << true;
    QTest::newRow("a file a timer opens") << "timer" << false;
}

void tst_UsersRequests::windowsTakeTheKeyboard()
{
    QFETCH(QString, how);
    QFETCH(bool, raised);
    App* app = App::instance();
    const QString file = m_dir.filePath(QString(how).replace(u' ', u'-') + QStringLiteral(".QuillmarSettings"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("BaudRate = 9600\n");
    f.close();

    RaisedWindows raises;
    QuillmarProcess later;
    if (how == u"later copy") {
        QVERIFY(later.start({file}));
        QVERIFY2(later.waitForExit(), later.output().constData());
    } else if (how == u"kept task") {
        app->runAfterFirstWindow([app, file] { app->Event_OpenDocument(file); });
    } else {
        QTimer::singleShot(0, app, [app, file] { app->Event_OpenDocument(file); });
    }
    QVERIFY(QTest::qWaitFor([&] { return windowOf(file); }, 10000));
    QPointer<QWidget> window = windowOf(file)->widget();
    QVERIFY(QTest::qWaitFor([&] { return !window || window->isVisible(); }, 5000));
    QVERIFY(window);
    QCOMPARE(raises.contains(window), raised);
}

QUILLMAR_TEST_MAIN(tst_UsersRequests)
#include "tst_UsersRequests.moc"
