// The program on a real X server without a window manager: its first window takes the
// keyboard, so a shortcut typed at once reaches it. Xvfb is the server and xdotool types.
#include "TestRegistry.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"
#include "XvfbDisplay.h"

#include <QTest>

class tst_KeyboardAtStart : public QObject {
    Q_OBJECT
private slots:
    void firstWindowTakesTheKeyboard();
};

void tst_KeyboardAtStart::firstWindowTakesTheKeyboard()
{
    const QStringList missing = XvfbDisplay::missingTools(false);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    XvfbDisplay x;
    QVERIFY(x.start());

    TempPrefs prefs;
    QuillmarProcess app;
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setEnv(QStringLiteral("DISPLAY"), x.display());
    QVERIFY(app.start());
    QVERIFY2(app.waitForOutput("window shown: \"Untitled_0\""), app.output().constData());

    // The pointer off the window, so only the keyboard focus can route the keys to it.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")});
    bool opened = false;
    for (int tries = 0; tries < 20 && !opened; ++tries) {
        x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+i")});
        opened = QTest::qWaitFor([&] {
            return !x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--name"), QStringLiteral("Connection Options")})
                        .isEmpty();
        }, 500);
    }
    QVERIFY2(opened, "Ctrl+I opened no options window");

    app.process().terminate();
    app.waitForExit();
}

QUILLMAR_TEST_GUILESS_MAIN(tst_KeyboardAtStart)
#include "tst_keyboardatstart.moc"
