// The program on a small screen (1366 x 768 at a scale of 1.5) under a window manager that
// frames and places windows itself (twm, on an X server of the test's own): the first
// window's whole frame is on the screen wherever twm put it, and three files handed over at
// once by a later copy open in windows whose frames are on the screen too, each a step from
// the others and each with its title bar in view. At scales 1 and 1.5, every kind of window
// the program shows, opened by keys (the help and About windows, a message box, the options,
// preferences, find and transfer dialogs, the send-string window and its progress window),
// lies wholly on the screen, its frame included, wherever the program or twm put it.
#include "TestRegistry.h"
#include "QuillmarProcess.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"
#include "prefs/PreferencesNew.h"

#include <QDir>
#include <QTest>

class tst_UnderWindowManager : public QObject {
    Q_OBJECT
private slots:
    void windowsFitTheSmallScreen();
    void everyWindowOnTheScreen_data();
    void everyWindowOnTheScreen();
};

namespace {

const QRect kScreen(0, 0, 1366, 768);
// A cascade step of 28 at a scale of 1.5, less a pixel for rounding.
constexpr int kStep = 41;

struct Placed {
    QString name;
    QRect client;
    QRect frame;
};

QString describe(const QList<Placed>& windows)
{
    QStringList out;
    for (const Placed& w : windows)
        out << QStringLiteral("%1: client %2,%3 %4x%5, frame %6,%7 %8x%9")
                   .arg(w.name)
                   .arg(w.client.x())
                   .arg(w.client.y())
                   .arg(w.client.width())
                   .arg(w.client.height())
                   .arg(w.frame.x())
                   .arg(w.frame.y())
                   .arg(w.frame.width())
                   .arg(w.frame.height());
    return out.join(QStringLiteral("; "));
}

// The pixels of the middle line of the window's title bar (between the frame's top and the
// client area) that no window opened after it covers.
int titleBarInView(const QList<Placed>& windows, qsizetype index)
{
    const Placed& w = windows.at(index);
    const int y = (w.frame.top() + w.client.top()) / 2;
    int seen = 0;
    for (int x = w.frame.left(); x <= w.frame.right(); ++x) {
        bool covered = false;
        for (qsizetype later = index + 1; later < windows.size() && !covered; ++later)
            covered = windows.at(later).frame.contains(x, y);
        seen += covered ? 0 : 1;
    }
    return seen;
}

}  // namespace

void tst_UnderWindowManager::windowsFitTheSmallScreen()
{
    const QStringList missing = XvfbDisplay::missingTools(true);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    XvfbDisplay x(kScreen.size());
    QVERIFY2(x.start(), x.error().constData());
    QVERIFY2(x.startWindowManager(), x.error().constData());

    // Where the named windows are once the desktop and the program have done placing them:
    // the same twice running, every frame on the screen.
    const auto settled = [&](const QStringList& names, QList<Placed>& placed) {
        QList<Placed> last;
        return QTest::qWaitFor([&] {
            QList<Placed> now;
            for (const QString& name : names) {
                const quint32 id = x.windowNamed(name);
                now << Placed{name, id ? x.clientOf(id) : QRect(), id ? x.frameOf(id) : QRect()};
            }
            const bool same = !last.isEmpty() && std::equal(now.cbegin(), now.cend(), last.cbegin(), [](const Placed& a, const Placed& b) {
                return a.client == b.client && a.frame == b.frame;
            });
            placed = last = now;
            return same && std::all_of(now.cbegin(), now.cend(), [](const Placed& w) { return kScreen.contains(w.frame); });
        }, 15000);
    };

    TempPrefs prefs;
    const auto onDisplay = [&](QuillmarProcess& app) {
        app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setEnv(QStringLiteral("DISPLAY"), x.display());
        app.setEnv(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    };
    QuillmarProcess first;
    onDisplay(first);
    QVERIFY(first.start());
    QVERIFY2(first.waitForOutput("window shown: \"Untitled_0\""), first.output().constData());
    QList<Placed> placed;
    QVERIFY2(settled({QStringLiteral("Untitled_0")}, placed), qPrintable(describe(placed) + QLatin1Char('\n') + first.output()));
    // The frame is twm's own: a title bar above the client area.
    QVERIFY2(placed.first().frame.top() < placed.first().client.top(), qPrintable(describe(placed)));

    QStringList files;
    QStringList names;
    for (const char* name : {"one", "two", "three"}) {
        names << QLatin1String(name) + QStringLiteral(".QuillmarSettings");
        files << QDir::home().filePath(names.last());
        TestFiles::writeBytes(files.last(), "BaudRate = 9600\n");
    }
    QuillmarProcess later;
    onDisplay(later);
    QVERIFY(later.start(files));
    QVERIFY2(later.waitForExit(), later.output().constData());
    for (const QString& file : files)
        QVERIFY2(first.waitForOutput("opened \"" + QFile::encodeName(file) + '"'), first.output().constData());
    QVERIFY2(settled(names, placed), qPrintable(describe(placed)));
    for (qsizetype i = 0; i < placed.size(); ++i) {
        for (qsizetype j = i + 1; j < placed.size(); ++j) {
            const QPoint d = placed.at(i).client.topLeft() - placed.at(j).client.topLeft();
            QVERIFY2(qAbs(d.x()) >= kStep || qAbs(d.y()) >= kStep, qPrintable(describe(placed)));
        }
        QVERIFY2(titleBarInView(placed, i) >= kStep, qPrintable(describe(placed)));
    }
}

void tst_UnderWindowManager::everyWindowOnTheScreen_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("scale 1") << QStringLiteral("1");
    QTest::newRow("scale 1.5") << QStringLiteral("1.5");
}

void tst_UnderWindowManager::everyWindowOnTheScreen()
{
    QFETCH(QString, scale);
    const QStringList missing = XvfbDisplay::missingTools(true);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    XvfbDisplay x(kScreen.size());
    QVERIFY2(x.start(), x.error().constData());
    QVERIFY2(x.startWindowManager(), x.error().constData());

    TempPrefs prefs;
    {
        // Help in the program's own window; an update check that fails at once.
        PreferencesNew pref(QStringLiteral("Quillmar"));
        pref.Put(QStringLiteral("Pref_AllowNotifications"), false);
        pref.Put(QStringLiteral("Pref_HelpUseBrowser"), false);
        pref.Put(QStringLiteral("Pref_UpdateServer"), QStringLiteral("http://127.0.0.1:%1/").arg(freeLocalPort()));
        QVERIFY(pref.WriteFile());
    }
    // A window on a TCP peer that sends slowly, so its progress window stays a while.
    const std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    const QString name = QStringLiteral("paced.QuillmarSettings");
    const QString file = QDir::home().filePath(name);
    TestFiles::writeBytes(file, QStringLiteral("Port = TCP:127.0.0.1:%1\nTXPacketSize = 1\nTXCharDelayEnabled = True\n"
                                               "TXCharDelay = 200000\n")
                                    .arg(peer->port())
                                    .toUtf8());
    QuillmarProcess app;
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setEnv(QStringLiteral("DISPLAY"), x.display());
    app.setEnv(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QVERIFY(app.start({file}));
    QVERIFY2(app.waitForOutput("opened \"" + QFile::encodeName(file) + '"'), app.output().constData());

    // Keys typed into a window, as xdotool's commands ("key ctrl+i"); Alt is held a moment
    // before a menu's letter.
    const auto type = [&](const QString& window, const QStringList& commands) {
        quint32 id = 0;
        if (!QTest::qWaitFor([&] { return (id = x.windowNamed(window)) != 0; }, 10000))
            return false;
        x.run(QStringLiteral("xdotool"), QStringList{"windowfocus", "--sync", QString::number(id)} + commands);
        return true;
    };
    const QStringList menuKey{"keydown", "alt", "sleep", "0.1", "key", "h", "keyup", "alt", "sleep", "0.3", "key"};
    struct Step {
        QString window;
        QString into;         // the window the keys are typed into
        QStringList opening;  // xdotool commands
        QStringList closing;  // typed into the window once checked; none: it stays open
    };
    const QString terminal = name;
    const QString sendString = QStringLiteral("Send String (%1)").arg(name);
    const QList<Step> steps{
        {terminal, terminal, {}, {}},
        {QStringLiteral("Quillmar Help"), terminal, menuKey + QStringList{"Return"}, {}},
        {QStringLiteral("About Quillmar"), terminal, menuKey + QStringList{"Up", "Return"}, {}},
        {QStringLiteral("Quillmar"), terminal, menuKey + QStringList{"Down", "Return"}, {"key", "Return"}},
        {QStringLiteral("Connection Options (%1)").arg(name), terminal, {"key", "ctrl+i"}, {"key", "Escape"}},
        {QStringLiteral("Preferences"), terminal, {"key", "ctrl+comma"}, {"key", "Escape"}},
        {QStringLiteral("Find... (%1)").arg(name), terminal, {"key", "ctrl+f"}, {"key", "Escape"}},
        {QStringLiteral("File Transfer (%1)").arg(name), terminal, {"key", "ctrl+shift+t"}, {"key", "Escape"}},
        {sendString, terminal, {"key", "ctrl+t"}, {}},
        {QStringLiteral("Send Progress... (%1)").arg(name), sendString, {"type", "--delay", "10", QString(40, u'x')}, {}},
    };
    // The connection first: the transfer and the send need it.
    QVERIFY(type(terminal, {"key", "ctrl+k"}));
    QVERIFY2(peer->waitForConnection(10000), app.output().constData());

    QStringList offScreen;
    for (const Step& step : steps) {
        if (!step.opening.isEmpty())
            QVERIFY2(type(step.into, step.opening), qPrintable(step.into));
        if (step.opening.value(0) == u"type")  // then sent
            QVERIFY2(type(step.into, {"key", "shift+Return"}), qPrintable(step.into));
        QList<Placed> placed;
        if (!QTest::qWaitFor([&] { return x.windowNamed(step.window) != 0; }, 15000)) {
            offScreen << step.window + QStringLiteral(": not shown");
            continue;
        }
        // Where it is once the program and twm are done placing it.
        QList<Placed> last;
        const bool inside = QTest::qWaitFor([&] {
            const quint32 id = x.windowNamed(step.window);
            const QList<Placed> now{Placed{step.window, id ? x.clientOf(id) : QRect(), id ? x.frameOf(id) : QRect()}};
            const bool same = !last.isEmpty() && last.first().client == now.first().client
                              && last.first().frame == now.first().frame;
            placed = last = now;
            return same && kScreen.contains(now.first().frame);
        }, 5000);
        if (!inside)
            offScreen << describe(placed);
        if (!step.closing.isEmpty()) {
            QVERIFY(type(step.window, step.closing));
            QVERIFY2(QTest::qWaitFor([&] { return x.windowNamed(step.window) == 0; }, 10000), qPrintable(step.window));
        }
    }
    QVERIFY2(offScreen.isEmpty(), qPrintable(offScreen.join(u'\n')));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_UnderWindowManager)
#include "tst_UnderWindowManager.moc"
