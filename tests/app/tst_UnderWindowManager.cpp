// The program on a small screen (1366 x 768 at a scale of 1.5) under a window manager that
// frames and places windows itself (twm, on an X server of the test's own): the first
// window's whole frame is on the screen wherever twm put it, and three files handed over at
// once by a later copy open in windows whose frames are on the screen too, each a step from
// the others and each with its title bar in view.
#include "TestRegistry.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QTest>

class tst_UnderWindowManager : public QObject {
    Q_OBJECT
private slots:
    void windowsFitTheSmallScreen();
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

QUILLMAR_TEST_GUILESS_MAIN(tst_UnderWindowManager)
#include "tst_UnderWindowManager.moc"
