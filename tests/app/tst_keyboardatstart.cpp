// The program on a real X server without a window manager: its first window takes the
// keyboard, so a shortcut typed at once reaches it. Xvfb is the server and xdotool types.
#include "TestRegistry.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"
#include "XvfbServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class tst_KeyboardAtStart : public QObject {
    Q_OBJECT
private slots:
    void firstWindowTakesTheKeyboard();

private:
    QByteArray xdotool(const QString& display, const QStringList& arguments);
};

QByteArray tst_KeyboardAtStart::xdotool(const QString& display, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

void tst_KeyboardAtStart::firstWindowTakesTheKeyboard()
{
    for (const char* tool : {"Xvfb", "xdotool"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 "scripts/install-deps installs Xvfb and xdotool");

    XvfbServer server;
    QVERIFY2(server.start(), server.error().constData());
    const QString display = server.display();

    TempPrefs prefs;
    QuillmarProcess app;
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setEnv(QStringLiteral("DISPLAY"), display);
    QVERIFY(app.start());
    QVERIFY2(app.waitForOutput("window shown: \"Untitled_0\""), app.output().constData());

    // The pointer off the window, so only the keyboard focus can route the keys to it.
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")});
    bool opened = false;
    for (int tries = 0; tries < 20 && !opened; ++tries) {
        xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+i")});
        opened = QTest::qWaitFor([&] {
            return !xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                      QStringLiteral("Connection Options")})
                        .isEmpty();
        }, 500);
    }
    QVERIFY2(opened, "Ctrl+I opened no options window");

    app.process().terminate();
    app.waitForExit();
}

QUILLMAR_TEST_GUILESS_MAIN(tst_KeyboardAtStart)
#include "tst_keyboardatstart.moc"
