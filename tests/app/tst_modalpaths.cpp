// A message box runs an event loop of its own, in which anything can happen to the window it
// speaks for: here the window is closed (and so deleted) while the real box is on screen.
// The code after the box must notice, whatever question it was. A chooser (file, colour,
// font) whose parent is deleted while it runs goes with it and answers nothing.
#include "PtyPair.h"
#include "app/App.h"
#include "ui/WindowRegistry.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "system/SerialPortList.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>
#include <QTimer>

class tst_ModalPaths : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowClosedWhileAsking_data();
    void windowClosedWhileAsking();
    void chooserOutlivedByItsParent_data();
    void chooserOutlivedByItsParent();

private:
    std::unique_ptr<Prompter> m_scripted;
};

void tst_ModalPaths::init()
{
    // Qt's own message boxes, with their event loops.
    m_scripted = seams().setPrompter(std::make_unique<RealPrompter>());
    App::instance()->SuppressDialogs = false;
}

void tst_ModalPaths::cleanup()
{
    seams().setPrompter(std::move(m_scripted));
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
}

void tst_ModalPaths::windowClosedWhileAsking_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("loading asks about the port") << "load";
    QTest::newRow("connecting asks about the port") << "connect";
    QTest::newRow("an error is shown for the window") << "error";
}

void tst_ModalPaths::windowClosedWhileAsking()
{
    QFETCH(QString, when);
    App* app = App::instance();
    PtyPair pty;  // a listed port, so the port questions are asked
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    {
        QFile ini(dir.filePath(QStringLiteral("ports.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QFile::encodeName(pty.pathA()) + '\n');
        QFile settings(dir.filePath(QStringLiteral("absent.QuillmarSettings")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("Port = /dev/ttyQuillmarAbsent0\n");
    }
    app->serialPortList().locations = {dir.path(), dir.path()};
    app->GetSerialPorts(false, true);

    // As soon as a box is up, the window it belongs to is closed.
    QPointer<QWidget> window;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget() && window) {
            closer.stop();
            window->close();
        }
    });
    closer.start();

    if (when == "load") {
        // The window is made and loaded in one call; it is gone when the call returns.
        QTimer::singleShot(0, this, [&] {
            const QList<TerminalControl*> now = TerminalControl::openTerminals();
            if (!now.isEmpty())
                window = now.last()->widget();
        });
        QCOMPARE(app->ReadFolderItem(dir.filePath(QStringLiteral("absent.QuillmarSettings")), false), nullptr);
    } else {
        TerminalControl* terminal = app->NewTerminal();
        QVERIFY(terminal);
        window = terminal->widget();
        terminal->settings<ConnectionSettings>().PortName = QStringLiteral("/dev/ttyQuillmarAbsent0");
        if (when == "connect")
            terminal->connectPort();
        else
            app->ErrorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Broken."), QString(),
                              terminal, false, 3);
    }
    QTRY_VERIFY(!window);
    QVERIFY(TerminalControl::openTerminals().isEmpty());
}

void tst_ModalPaths::chooserOutlivedByItsParent_data()
{
    QTest::addColumn<QString>("chooser");
    QTest::newRow("file") << "file";
    QTest::newRow("colour") << "colour";
    QTest::newRow("font") << "font";
}

void tst_ModalPaths::chooserOutlivedByItsParent()
{
    QFETCH(QString, chooser);
    QPointer<QWidget> parent = new QWidget;
    parent->show();
    // As soon as the chooser is up, its parent is deleted.
    QTimer deleter;
    deleter.setInterval(10);
    connect(&deleter, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget() && parent) {
            deleter.stop();
            delete parent.data();
        }
    });
    deleter.start();
    Prompter& p = seams().prompter();
    bool answered = true;
    if (chooser == u"file") {
        Prompter::FileRequest r;
        r.title = QStringLiteral("Open");
        r.parent = parent;
        answered = !p.openFile(r).isEmpty();
    } else if (chooser == u"colour") {
        answered = p.selectColor(Qt::red, QStringLiteral("Colour"), parent).has_value();
    } else {
        answered = p.selectFont(QFont(), QStringLiteral("Font"), parent).has_value();
    }
    QVERIFY(!parent);
    QVERIFY(!answered);
    QVERIFY(!QApplication::activeModalWidget());
}

QUILLMAR_TEST_MAIN(tst_ModalPaths)
#include "tst_modalpaths.moc"
