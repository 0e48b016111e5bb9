// The program on a real X server: what is selected in the plain view is what another
// program pastes from the X11 primary selection later, after a click in the view has ended
// the selection and more text has arrived. Xvfb is the server, xdotool the mouse, xclip the
// other program and a TCP peer on 127.0.0.1 the port.
#include "QuillmarProcess.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

class tst_PrimarySelection : public QObject {
    Q_OBJECT
private slots:
    void holdsWhatWasSelected_data();
    void holdsWhatWasSelected();
};

void tst_PrimarySelection::holdsWhatWasSelected_data()
{
    // xdotool's steps in the window (%1), from the client area's top left; %2 is the height
    // of its middle, where the view shows one of the lines that fill it.
    QTest::addColumn<QStringList>("select");
    QTest::addColumn<QByteArray>("selected");
    QTest::newRow("a word by a double click")
        << QStringList{"mousemove", "--window", "%1", "40", "%2", "click", "--repeat", "2", "--delay", "80", "1"}
        << QByteArray("firstwordlongenough");
    QTest::newRow("a line by a drag")
        << QStringList{"mousemove", "--window", "%1", "1", "%2", "mousedown", "1", "mousemove", "--window", "%1", "60", "%2",
                       "mousemove", "--window", "%1", "600", "%2", "mouseup", "1"}
        << QByteArray("firstwordlongenough and more");
}

void tst_PrimarySelection::holdsWhatWasSelected()
{
    QFETCH(QStringList, select);
    QFETCH(QByteArray, selected);
    QStringList missing = XvfbDisplay::missingTools(false);
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        missing << QStringLiteral("xclip");
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    XvfbDisplay x;
    QVERIFY2(x.start(), x.error().constData());

    TempPrefs prefs;
    auto peer = TcpPeer::listen();
    const QString settings = QDir::home().filePath(QStringLiteral("peer.QuillmarSettings"));
    TestFiles::writeBytes(settings, "Port = TCP:127.0.0.1:" + QByteArray::number(peer->port()) + "\nAutoConnect = True\n");
    QuillmarProcess app;
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setEnv(QStringLiteral("DISPLAY"), x.display());
    QVERIFY(app.start({settings}));
    QVERIFY2(app.waitForOutput("opened \"" + QFile::encodeName(settings) + '"'), app.output().constData());
    QVERIFY(peer->waitForConnection(10000));
    quint32 id = 0;
    QVERIFY(QTest::qWaitFor([&] { return (id = x.windowNamed(QStringLiteral("peer.QuillmarSettings"))) != 0; }, 10000));
    const QString window = QString::number(id);
    const QString middle = QString::number(x.clientOf(id).height() / 2);
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += "firstwordlongenough and more\r\n";
    peer->send(lines);

    const auto primary = [&] {
        return x.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
    };
    select.replaceInStrings(QStringLiteral("%1"), window);
    // The text is drawn once a selection gives it. Then a selection of another line (the
    // same text), which nothing reads before the click ends it.
    QVERIFY2(QTest::qWaitFor([&] {
                 x.run(QStringLiteral("xdotool"), QStringList(select).replaceInStrings(QStringLiteral("%2"), middle));
                 return primary() == selected;
             }, 20000),
             primary().constData());
    const QString below = QString::number(middle.toInt() + 20);
    x.run(QStringLiteral("xdotool"), QStringList(select).replaceInStrings(QStringLiteral("%2"), below));

    // A click on a line above ends the selection; then more text arrives.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("40"),
                                      QString::number(middle.toInt() - 40), QStringLiteral("click"), QStringLiteral("1")});
    peer->send("later text\r\n");
    QTest::qWait(500);
    QCOMPARE(primary(), selected);

    app.process().terminate();
    app.waitForExit();
}

QUILLMAR_TEST_GUILESS_MAIN(tst_PrimarySelection)
#include "tst_primaryselection.moc"
