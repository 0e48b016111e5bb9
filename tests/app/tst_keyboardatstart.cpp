// The program on a real X server, without a window manager and under twm (its focus follows
// the pointer, which rests off the windows): its first window takes the keyboard, so a
// shortcut typed at once reaches it, and the window that shortcut opens takes it in turn.
// Also while twm maps each window's frame only a while after the window (as on a loaded
// machine), when the server refuses the focus to a window that is mapped but not viewable
// yet. Xvfb is the server and xdotool types.
#include "LateFrames.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QFile>
#include <QTest>

class tst_KeyboardAtStart : public QObject {
    Q_OBJECT
private slots:
    void firstWindowTakesTheKeyboard_data();
    void firstWindowTakesTheKeyboard();
};

void tst_KeyboardAtStart::firstWindowTakesTheKeyboard_data()
{
    QTest::addColumn<bool>("twm");
    QTest::addColumn<int>("frameLateMs");
    QTest::addColumn<bool>("onTop");
    QTest::newRow("no window manager") << false << 0 << false;
    QTest::newRow("twm") << true << 0 << false;
    QTest::newRow("twm, frames mapped late") << true << 300 << false;
    // Kept on top, the terminal is shown in an X window made anew.
    QTest::newRow("twm, frames mapped late, kept on top") << true << 300 << true;
}

void tst_KeyboardAtStart::firstWindowTakesTheKeyboard()
{
    QFETCH(bool, twm);
    QFETCH(int, frameLateMs);
    QFETCH(bool, onTop);
    const QStringList missing = XvfbDisplay::missingTools(twm);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    XvfbDisplay x;
    QVERIFY(x.start());
    LateFrames late;
    if (frameLateMs > 0) {
        if (!late.build(frameLateMs))
            QSKIP(late.error().constData());
        x.setManagerEnv(QStringLiteral("LD_PRELOAD"), late.library());
    }
    if (twm)
        QVERIFY2(x.startWindowManager(XvfbDisplay::Manager::Twm), x.error().constData());
    // The pointer off the windows, so only the keyboard focus can route the keys.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")});

    TempPrefs prefs;
    QuillmarProcess app;
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setEnv(QStringLiteral("DISPLAY"), x.display());
    QStringList files;
    if (onTop) {
        files << prefs.root() + QStringLiteral("/onTop.QuillmarSettings");
        QFile settings(files.first());
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("KeepOnTop = true\n") > 0);
    }
    QVERIFY(app.start(files));
    const QString title = onTop ? QStringLiteral("onTop.QuillmarSettings") : QStringLiteral("Untitled_0");
    QVERIFY2(app.waitWhileWorking([&] { return x.windowNamed(title) != 0; }, title), app.output().constData());

    // The options window's title names the terminal after it.
    const auto optionsWindow = [&] {
        return x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^Connection Options")})
            .trimmed()
            .toUInt();
    };
    quint32 options = 0;
    for (int tries = 0; tries < 20 && !options; ++tries) {
        x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+i")});
        (void)QTest::qWaitFor([&] { return (options = optionsWindow()) != 0; }, 500);
    }
    QVERIFY2(options, "Ctrl+I opened no options window");
    const auto focus = [&] {
        return x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toUInt();
    };
    QVERIFY2(app.waitWhileWorking([&] { return focus() == options; }, QStringLiteral("the keyboard in the options window")),
             qPrintable(QStringLiteral("the keyboard is in X window %1").arg(focus())));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(app.waitWhileWorking([&] { return optionsWindow() == 0; },
                                  QStringLiteral("the options window closed by Escape")),
             "Escape did not close the options window");

    app.process().terminate();
    app.waitForExit();
}

QUILLMAR_TEST_GUILESS_MAIN(tst_KeyboardAtStart)
#include "tst_keyboardatstart.moc"
