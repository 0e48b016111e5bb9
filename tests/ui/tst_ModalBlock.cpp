// Which modal window keeps the keys from a window, as the toolkit blocks them, and a window
// brought to the front while one blocks it (the Window menu, Ctrl+`, a script, its file
// opened again): the modal window comes over it and takes the keyboard, the blocked window
// is never activated. Offscreen, in the test's own process; under a window manager the
// same is driven by keys and clicks in tst_ModalOverBlockedWindow.
#include "TestMain.h"
#include "platform/ModalBlock.h"
#include "ui/Globals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class tst_ModalBlock : public QObject {
    Q_OBJECT
private slots:
    void blockingModal_data();
    void blockingModal();
    void broughtToFrontBehindItsModal();
};

namespace {

// Windows "a" and "b", and modal dialogs opened over them as the row says.
struct Windows {
    std::unique_ptr<QWidget> a{new QWidget}, b{new QWidget};
    QList<QPointer<QDialog>> dialogs;  // the newest last
    ~Windows()
    {
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            delete it->data();
    }
    QDialog* open(QWidget* over, Qt::WindowModality modality)
    {
        auto* d = new QDialog(over);
        d->setWindowModality(modality);
        d->show();
        dialogs << d;
        return d;
    }
    QWidget* byName(const QString& name)
    {
        if (name == u"a")
            return a.get();
        if (name == u"b")
            return b.get();
        return name.isEmpty() ? nullptr : dialogs.value(name.mid(1).toInt());  // "d0", "d1"
    }
};

}  // namespace

void tst_ModalBlock::blockingModal_data()
{
    QTest::addColumn<QString>("opened");   // dialogs in order: "w:b" window-modal over b, "app:-" application-modal
    QTest::addColumn<QString>("window");   // whose blocker is asked
    QTest::addColumn<QString>("blocker");  // empty: none
    QTest::newRow("nothing modal") << "" << "b" << "";
    QTest::newRow("window-modal over b, b") << "w:b" << "b" << "d0";
    QTest::newRow("window-modal over b, a goes on") << "w:b" << "a" << "";
    QTest::newRow("window-modal over b, the dialog itself") << "w:b" << "d0" << "";
    QTest::newRow("a dialog opened over the modal one") << "w:b w:d0" << "d0" << "d1";
    QTest::newRow("a dialog opened over the modal one, b") << "w:b w:d0" << "b" << "d1";
    QTest::newRow("application-modal, a") << "app:-" << "a" << "d0";
    QTest::newRow("application-modal over b, b") << "app:b" << "b" << "d0";
    QTest::newRow("two over b, the newer") << "w:b w:b" << "b" << "d1";
}

void tst_ModalBlock::blockingModal()
{
    QFETCH(QString, opened);
    QFETCH(QString, window);
    QFETCH(QString, blocker);
    Windows w;
    w.a->show();
    w.b->show();
    for (const QString& step : opened.split(u' ', Qt::SkipEmptyParts)) {
        const QString over = step.section(u':', 1);
        w.open(over == u"-" ? nullptr : w.byName(over), step.startsWith(u"app") ? Qt::ApplicationModal : Qt::WindowModal);
    }
    QCOMPARE(ModalBlock::blocker(w.byName(window)), w.byName(blocker));
}

void tst_ModalBlock::broughtToFrontBehindItsModal()
{
    Windows w;
    w.a->show();
    w.b->show();
    w.a->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.a.get()));
    QDialog* warning = w.open(w.b.get(), Qt::WindowModal);
    w.a->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.a.get()));
    QSignalSpy activations(qApp, &QGuiApplication::focusWindowChanged);
    Globals::BringToFront(w.b.get());
    QVERIFY(QTest::qWaitForWindowActive(warning));
    for (const QList<QVariant>& activated : activations)
        QVERIFY(activated.value(0).value<QWindow*>() != w.b->windowHandle());
    // Not blocked: the window itself.
    warning->close();
    Globals::BringToFront(w.b.get());
    QVERIFY(QTest::qWaitForWindowActive(w.b.get()));
}

QUILLMAR_TEST_MAIN(tst_ModalBlock)
#include "tst_ModalBlock.moc"
