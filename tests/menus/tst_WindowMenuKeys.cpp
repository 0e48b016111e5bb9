// The Window menu used by keys only, on a real X server under a window manager (twm): two
// terminal windows, each connected to a TCP peer on 127.0.0.1. Alt+W opens the menu, the
// arrow keys reach the other window's entry and Return chooses it; what is typed next goes
// to the chosen window's peer, without a Tab or a click first. Also when that window was
// left while its menu bar had the keyboard (Alt pressed alone, then Ctrl+` to the other
// window): chosen again, its view takes the keys, not the menu bar.
#include "QuillmarProcess.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QTest>
#include <memory>

class tst_WindowMenuKeys : public QObject {
    Q_OBJECT
private slots:
    void chosenWindowTakesTheKeys();
};

void tst_WindowMenuKeys::chosenWindowTakesTheKeys()
{
    const QStringList missing = XvfbDisplay::missingTools(true);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    XvfbDisplay x(QSize(1366, 768));
    QVERIFY2(x.start(), x.error().constData());
    QVERIFY2(x.startWindowManager(), x.error().constData());

    TempPrefs prefs;
    const std::unique_ptr<TcpPeer> peers[2] = {TcpPeer::listen(), TcpPeer::listen()};
    const QString names[2] = {QStringLiteral("left.QuillmarSettings"), QStringLiteral("right.QuillmarSettings")};
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        files << QDir::home().filePath(names[i]);
        TestFiles::writeBytes(files.last(),
                              QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n").arg(peers[i]->port()).toUtf8());
    }
    QuillmarProcess app;
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setEnv(QStringLiteral("DISPLAY"), x.display());
    QVERIFY(app.start(files));
    for (const auto& peer : peers)
        QVERIFY2(app.waitWhileWorking([&] { return peer->isConnected(); }), app.output().constData());
    quint32 ids[2] = {};
    for (int i = 0; i < 2; ++i)
        QVERIFY2(QTest::qWaitFor([&] { return (ids[i] = x.windowNamed(names[i])) != 0; }, 10000), app.output().constData());
    QVERIFY(QTest::qWaitFor([&] { return !x.frameOf(ids[0]).isEmpty() && !x.frameOf(ids[1]).isEmpty(); }, 10000));

    const auto xdotool = [&](const QStringList& arguments) { return x.run(QStringLiteral("xdotool"), arguments); };
    // The pointer where no window is: twm gives the keyboard to a window the pointer enters,
    // so only the program moves it between its windows.
    QPoint away;
    for (const QPoint& corner : {QPoint(1360, 760), QPoint(5, 760), QPoint(1360, 5), QPoint(5, 5)})
        if (away.isNull() && !x.frameOf(ids[0]).contains(corner) && !x.frameOf(ids[1]).contains(corner))
            away = corner;
    QVERIFY2(!away.isNull(), "no corner of the screen is free of windows");
    xdotool({QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});

    const auto hasKeyboard = [&](int window) {
        return QTest::qWaitFor([&] { return xdotool({QStringLiteral("getwindowfocus")}).trimmed().toUInt() == ids[window]; },
                               10000);
    };
    // Types text and checks that it reaches the window's peer alone.
    const auto typedReaches = [&](const QByteArray& text, int window) {
        xdotool({QStringLiteral("type"), QString::fromLatin1(text)});
        const bool arrived = peers[window]->waitForBytes(text.size(), 10000);
        const QByteArray got = peers[window]->take();
        const QByteArray other = peers[1 - window]->take();
        if (arrived && got == text && other.isEmpty())
            return true;
        qWarning("typed \"%s\": %s got \"%s\", %s got \"%s\"", text.constData(), qPrintable(names[window]), got.constData(),
                 qPrintable(names[1 - window]), other.constData());
        return false;
    };
    // The menu lists the front window first, after its cycle item: the other window is the
    // second entry.
    const auto chooseOtherByKeys = [&](int other) {
        xdotool({QStringLiteral("key"), QStringLiteral("alt+w"), QStringLiteral("Down"), QStringLiteral("Down"),
                 QStringLiteral("Return")});
        return hasKeyboard(other);
    };

    // The right window has the keyboard, as after a click on its title.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(ids[1])});
    QVERIFY(hasKeyboard(1));
    QVERIFY(typedReaches("r0", 1));

    // Back and forth by the Window menu.
    QVERIFY(chooseOtherByKeys(0));
    QVERIFY(typedReaches("l1", 0));
    QVERIFY(chooseOtherByKeys(1));
    QVERIFY(typedReaches("r2", 1));

    // Alt alone puts the right window's menu bar in charge of the keys; Ctrl+` leaves it so.
    xdotool({QStringLiteral("key"), QStringLiteral("alt")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+grave")});
    QVERIFY(hasKeyboard(0));
    QVERIFY(typedReaches("l3", 0));
    // Chosen again by the Window menu, the right window's view takes the keys.
    QVERIFY(chooseOtherByKeys(1));
    QVERIFY(typedReaches("r4", 1));

    app.process().terminate();
    QVERIFY(app.waitForExit());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_WindowMenuKeys)
#include "tst_WindowMenuKeys.moc"
