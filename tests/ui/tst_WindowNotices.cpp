// What a screen reader is told of a window as it opens, in the test's own process with
// accessibility on (the events taken where the platform's bridge takes them): a window that
// other work shows (a timer, work a timer queued) gets a node of the notification role that
// shows with it, named "Window opened: <title>" (the title it has now), a message box's text
// as its description; a window shown in answer to a key, by work a key queued for the next
// pass (which is raised, as the key's answer), or shown again later, gets none; nor does any
// window while no assistive technology listens. A script's LoadSetting of a file a window
// shows tells that window's notice "Window asks for attention: <title>", again at each load;
// the same file opened by the user's key tells nothing (the window comes with the keyboard).
// A notice hides once its window is activated. Over a real AT-SPI bus:
// tests/app/tst_KeyboardStaysWithUser.
#include "TestAccessibility.h"
#include "TestApp.h"
#include "TestEvents.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestWidgets.h"
#include "automation/ScriptEngine.h"
#include "platform/AnswerLater.h"
#include "prefs/AppServices.h"
#include "terminal/control/TerminalControl.h"
#include "ui/WindowNotices.h"

#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace WindowNoticesTest {

struct Told {
    QString name;
    QString description;
};
QList<Told> g_told;  // the notification nodes told as shown

void recordNotices(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::ObjectShow)
        return;
    QAccessibleInterface* node = event->accessibleInterface();
    if (node && node->role() == QAccessible::Notification)
        g_told << Told{node->text(QAccessible::Name), node->text(QAccessible::Description)};
}

}  // namespace WindowNoticesTest

using namespace WindowNoticesTest;
using TestWidgets::KeyActor;

class tst_WindowNotices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void windowsToldAsTheyOpen_data();
    void windowsToldAsTheyOpen();
    void fileShownAgainAsksForAttention_data();
    void fileShownAgainAsksForAttention();
    void noticeHidesOnceTheWindowIsActivated_data();
    void noticeHidesOnceTheWindowIsActivated();

private:
    std::unique_ptr<QWidget> m_window;  // the window the user types in
};

void tst_WindowNotices::initTestCase()
{
    TestApp::eventOpen();  // the script engine
    QVERIFY(TestApp::scriptEngine());
}

void tst_WindowNotices::cleanup()
{
    m_window.reset();
    TestApp::closeTerminals();
    g_told.clear();
}

void tst_WindowNotices::windowsToldAsTheyOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QString>("told");  // the notice's name, empty for none
    QTest::newRow("by a timer") << "timer" << true << "Window opened: Send Progress";
    QTest::newRow("a message by a timer") << "message" << true << "Window opened: Quillmar - Warning";
    QTest::newRow("by work a timer queued for the next pass") << "timer queued" << true << "Window opened: Send Progress";
    QTest::newRow("in a key's delivery") << "key" << true << "";
    QTest::newRow("by work a key queued for the next pass") << "key queued" << true << "";
    QTest::newRow("again by a timer, first in a key's delivery") << "again" << true << "";
    QTest::newRow("by a timer, no reader listening") << "timer" << false << "";
}

void tst_WindowNotices::windowsToldAsTheyOpen()
{
    QFETCH(QString, how);
    QFETCH(bool, reader);
    QFETCH(QString, told);
    std::optional<TestAccessibility> accessibility;
    if (reader) {
        accessibility.emplace(&recordNotices);
        QVERIFY(accessibility->isOn());
    }
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 100);
    auto* actor = new KeyActor(m_window.get());
    actor->resize(100, 50);
    std::unique_ptr<QWidget> shown;
    if (how == u"message") {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillmar - Warning"),
                                    QStringLiteral("The connection was lost."));
        box->setInformativeText(QStringLiteral("The peer went away."));
        box->setModal(false);
        shown.reset(box);
    } else {
        shown = std::make_unique<QWidget>();
        shown->setWindowTitle(QStringLiteral("Send Progress"));
        shown->resize(100, 50);
    }
    TestWidgets::RaiseCounter counter;
    shown->installEventFilter(&counter);
    const auto showIt = [&] { shown->show(); };
    if (how == u"key")
        actor->act = showIt;
    else if (how == u"key queued")
        actor->act = [&] { AnswerLater::post(shown.get(), showIt); };
    else
        actor->act = [] {};
    m_window->show();
    actor->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (how == u"again") {
        actor->act = showIt;
        QTest::keyClick(actor, Qt::Key_A);
        QVERIFY(shown->isVisible());
        shown->hide();
        actor->act = [] {};
        QVERIFY(drainEventLoop());
        g_told.clear();
    }

    // The test's own window, shown by the test: told, and no part of the row.
    QVERIFY(drainEventLoop());
    g_told.clear();
    counter.raises = 0;
    QTest::keyClick(actor, Qt::Key_A);
    if (how == u"timer" || how == u"message" || how == u"again")
        QTimer::singleShot(0, shown.get(), showIt);
    else if (how == u"timer queued")
        QTimer::singleShot(0, shown.get(), [&] { AnswerLater::post(shown.get(), showIt); });
    QVERIFY(QTest::qWaitFor([&] { return shown->isVisible(); }, 5000));
    QVERIFY(drainEventLoop());

    QStringList names;
    for (const Told& t : std::as_const(g_told))
        names << t.name;
    QCOMPARE(names, told.isEmpty() ? QStringList() : QStringList{told});
    if (how == u"message")
        QCOMPARE(g_told.value(0).description, QStringLiteral("The connection was lost. The peer went away."));
    if (how == u"key queued")
        QVERIFY2(counter.raises > 0, "work a key queued showed a window that was not raised");
    if (!reader)
        QVERIFY(!shown->findChild<QWidget*>(QStringLiteral("qm_window_notice")));
    // A window named after it showed (a terminal once its file is read): the notice follows.
    if (how == u"timer" && reader) {
        shown->setWindowTitle(QStringLiteral("third.QuillmarSettings"));
        auto* notice = shown->findChild<QWidget*>(QStringLiteral("qm_window_notice"));
        QVERIFY(notice);
        QCOMPARE(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name),
                 QStringLiteral("Window opened: third.QuillmarSettings"));
    }
}

namespace WindowNoticesTest {

QStringList toldNames()
{
    QStringList names;
    for (const Told& t : std::as_const(g_told))
        names << t.name;
    return names;
}

// A terminal shown for a settings file, as a script's LoadSetting opens it; its own notice
// told and forgotten.
TerminalControl* terminalFor(const QString& file)
{
    TestFiles::writeBytes(file, "Port = NULL\n");
    const qint64 id = TestApp::scriptEngine()->LoadSetting(file);
    TerminalControl* t = AppServices::current()->GetWindowFromID(int(id));
    if (!t || !QTest::qWaitForWindowExposed(t->widget()) || !drainEventLoop())
        return nullptr;
    g_told.clear();
    return t;
}

QWidget* noticeOf(const QWidget* window)
{
    return window->findChild<QWidget*>(QStringLiteral("qm_window_notice"), Qt::FindDirectChildrenOnly);
}

}  // namespace WindowNoticesTest

// Where the notice comes from: App::ReadFolderItem, reached by a script's LoadSetting of a file
// a window already shows, or by the user's key opening it.
void tst_WindowNotices::fileShownAgainAsksForAttention_data()
{
    QTest::addColumn<QString>("asker");
    QTest::addColumn<int>("told");  // notices "Window asks for attention" after two loads
    QTest::newRow("a script's LoadSetting") << "script" << 2;
    QTest::newRow("the user's key opening the file") << "user" << 0;
}

void tst_WindowNotices::fileShownAgainAsksForAttention()
{
    QFETCH(QString, asker);
    QFETCH(int, told);
    TestAccessibility accessibility(&recordNotices);
    QVERIFY(accessibility.isOn());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.QuillmarSettings"));
    TerminalControl* shown = terminalFor(file);
    QVERIFY(shown);
    m_window = std::make_unique<QWidget>();
    auto* actor = new KeyActor(m_window.get());
    QList<TerminalControl*> found;
    actor->act = [&] { found << AppServices::current()->ReadFolderItem(file, false); };
    for (int i = 0; i < 2; ++i) {
        if (asker == u"script")
            found << AppServices::current()->GetWindowFromID(int(TestApp::scriptEngine()->LoadSetting(file)));
        else
            QTest::keyClick(actor, Qt::Key_A);
    }
    QCOMPARE(found, QList<TerminalControl*>({shown, shown}));
    QVERIFY(drainEventLoop());
    QStringList expected;
    for (int i = 0; i < told; ++i)
        expected << QStringLiteral("Window asks for attention: other.QuillmarSettings");
    QCOMPARE(toldNames(), expected);
}

void tst_WindowNotices::noticeHidesOnceTheWindowIsActivated_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("opened by a timer") << "opened";
    QTest::newRow("asks for attention") << "attention";
}

void tst_WindowNotices::noticeHidesOnceTheWindowIsActivated()
{
    QFETCH(QString, kind);
    TestAccessibility accessibility(&recordNotices);
    QVERIFY(accessibility.isOn());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.QuillmarSettings"));
    // The window the user works in has the keyboard meanwhile.
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(drainEventLoop());
    g_told.clear();  // the test's own window's
    QPointer<QWidget> window;
    std::unique_ptr<QWidget> opened;
    if (kind == u"opened") {
        opened = std::make_unique<QWidget>();
        opened->setWindowTitle(QStringLiteral("Send Progress"));
        opened->resize(100, 50);
        QTimer::singleShot(0, opened.get(), [&] { opened->show(); });
        QVERIFY(QTest::qWaitFor([&] { return opened->isVisible(); }, 5000));
        window = opened.get();
    } else {
        TerminalControl* shown = terminalFor(file);
        QVERIFY(shown);
        window = shown->widget();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(TestApp::scriptEngine()->LoadSetting(file) >= 0);
    }
    QVERIFY(drainEventLoop());
    // Told as it showed; still on screen unless the platform activated the window as it
    // showed it (the offscreen one does).
    QCOMPARE(toldNames().size(), 1);
    QWidget* notice = noticeOf(window);
    QVERIFY(notice);
    QCOMPARE(notice->isVisible(), !window->isActiveWindow());

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(!notice->isVisible());
}

QUILLMAR_TEST_MAIN(tst_WindowNotices)
#include "tst_WindowNotices.moc"
