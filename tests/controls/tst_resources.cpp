// Named pictures, sounds and pages: every one exists (pictures at three scales), getters
// hand out one shared object, and the caches follow their retry rules.
#include "BuildPaths.h"
#include "TestMain.h"
#include "controls/Resources.h"

#include <QTemporaryDir>

// Checks the named resource getters against the real files, then builds probe objects over
// temporary folders to see what a picture, a sound and a page do after a failed lookup. The search
// folder list is global state: the probe tests point it at a temporary folder, and passing an
// empty list afterwards lets later tests find the standard folders again. A probe is asked again
// after its file appears, which separates the kind that retries from the kinds that keep their
// first miss.
class tst_Resources : public QObject {
    Q_OBJECT
private slots:
    void everyPictureHasThreeScales();
    void filesKeepTheirMixedCase();
    void soundsAreWavesAndPlayThroughTheSeam();
    void pagesCarryTheServerFields();
    void missingPictureIsRetriedUntilItLoads();
    void missingSoundStaysMissing();
    void missingPageIsEmpty();
    void pictureWithOnlyOneScale();
    void searchFoldersFallBackToSource();

private:
    void writePng(const QString& path, int size);
};

namespace {

// Pairs a getter with its name as text, because a function pointer alone could not tell a failure
// message which picture is broken.
struct Getter {
    QString name;
    PicturePtr (*picture)();
};
// For LEDgreenON this yields the name "LEDgreenON" and the address of Resources::_x_LEDgreenON;
// the trailing comma lets the expansions follow one another inside the list braces.
#define PICTURE_GETTER(n) Getter{QStringLiteral(#n), &Resources::_x_##n},
const QList<Getter> kPictures{QUILLMAR_PICTURES(PICTURE_GETTER)};
#undef PICTURE_GETTER

}  // namespace

void tst_Resources::writePng(const QString& path, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
}

void tst_Resources::everyPictureHasThreeScales()
{
    // Guards the loop below: without this, an empty or shortened table would still pass.
    QCOMPARE(kPictures.size(), Resources::pictureNames().size());
    for (const Getter& g : kPictures) {
        const PicturePtr pic = g.picture();
        QVERIFY2(pic, qPrintable(g.name));
        QCOMPARE(pic->imageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pic->imageAt(i).devicePixelRatio(), qreal(i + 1));
            // For a 16x16 picture the three images must measure 16, 32 and 48 pixels a side, while
            // size() stays at 16x16.
            QCOMPARE(pic->imageAt(i).size(), pic->size() * (i + 1));
        }
        QCOMPARE(g.picture().get(), pic.get());  // the very same object
    }
    QCOMPARE(Resources::_x_LEDgreenON()->size(), QSize(16, 16));
}

void tst_Resources::filesKeepTheirMixedCase()
{
    const QString path = Resources::locate(QStringLiteral("LEDgreenON.png"));
    QVERIFY(!path.isEmpty());
    QVERIFY(path.endsWith(QLatin1String("/LEDgreenON.png")));
    // On a file system that ignores case a plain existence check would accept this name, so the
    // lookup itself has to respect case.
    QVERIFY(Resources::locate(QStringLiteral("ledgreenon.png")).isEmpty());
    QVERIFY(!Resources::locate(QStringLiteral("LEDgreenON@3x.png")).isEmpty());
}

void tst_Resources::soundsAreWavesAndPlayThroughTheSeam()
{
    const QList<SoundPtr (*)()> getters{&Resources::_x_SendTextDone, &Resources::_x_TerminalBeep,
                                         &Resources::_x_telemetry};
    // The getters above are listed by hand; this count fails when a sound is added without being
    // tested here.
    QCOMPARE(getters.size(), Resources::soundNames().size());
    for (auto getter : getters) {
        const SoundPtr s = getter();
        QVERIFY(s);
        QCOMPARE(getter().get(), s.get());
        QFile f(s->path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray wav = f.readAll();
        QVERIFY(wav.startsWith("RIFF"));
        // Bytes 4 to 7 hold the chunk size, which varies by file, so the check skips them.
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QVERIFY(wav.size() > 1000);  // holds samples, not just a header
    }
    Resources::_x_TerminalBeep()->play();
    // Comparing the whole list shows that play() ran once and that fetching the sounds played
    // nothing.
    QCOMPARE(TestSeams::soundPlayer()->played, QStringList{Resources::_x_TerminalBeep()->path()});
}

void tst_Resources::pagesCarryTheServerFields()
{
    const QString form = Resources::_x_qm_form();
    QVERIFY(form.contains(QLatin1String("method=\"post\"")));
    // The server reads fields from the first WINID on, so WINID must come first.
    const qsizetype winid = form.indexOf(QLatin1String("name=\"WINID\""));
    QVERIFY(winid > 0);
    // indexOf gives -1 for a missing field, which is also not greater than winid, so this covers
    // both presence and order.
    QVERIFY(form.indexOf(QLatin1String("name=\"CMD\"")) > winid);
    QVERIFY(form.indexOf(QLatin1String("name=\"DATA\"")) > winid);
    QVERIFY(Resources::_x_qm_success().contains(QLatin1String("<response>")));
    QVERIFY(Resources::_x_qm_error().contains(QLatin1String("<error>")));
    for (const QString& page : {form, Resources::_x_qm_success(), Resources::_x_qm_error()})
        QVERIFY(page.contains(QLatin1String("<version>")) && page.contains(QLatin1String("<platform>")));
}

void tst_Resources::missingPictureIsRetriedUntilItLoads()
{
    QTemporaryDir dir;
    Resources::setSearchFolders({dir.path()});
    Resources::PictureResource probe(QStringLiteral("Probe"));
    // The miss must not be remembered, since the same probe has to succeed once the files exist.
    QVERIFY(!probe.get());
    writePng(dir.filePath("Probe.png"), 8);
    writePng(dir.filePath("Probe@2x.png"), 16);
    writePng(dir.filePath("Probe@3x.png"), 24);
    const PicturePtr loaded = probe.get();
    // Reset before the checks, because a failing QVERIFY leaves the function at once and would
    // keep the folder set for later tests.
    Resources::setSearchFolders({});
    QVERIFY(loaded);
    QCOMPARE(loaded->imageCount(), 3);
    // The temporary folder is no longer searched here, so the same pointer can only come from what
    // the probe kept.
    QCOMPARE(probe.get().get(), loaded.get());
}

void tst_Resources::missingSoundStaysMissing()
{
    QTemporaryDir dir;
    Resources::setSearchFolders({dir.path()});
    Resources::SoundResource probe(QStringLiteral("Probe"));
    QVERIFY(!probe.get());
    QVERIFY(QFile::copy(Resources::_x_TerminalBeep()->path(), dir.filePath("Probe.wav")));
    QVERIFY(!probe.get());  // looked for once per run
    // A new object under the same name finds the file, so the remembered miss belongs to the
    // object and not to the name.
    Resources::SoundResource fresh(QStringLiteral("Probe"));
    QVERIFY(fresh.get());
    Resources::setSearchFolders({});
}

void tst_Resources::missingPageIsEmpty()
{
    QTemporaryDir dir;
    Resources::setSearchFolders({dir.path()});
    Resources::PageResource probe(QStringLiteral("Probe"));
    QVERIFY(probe.get().isEmpty());
    QFile f(dir.filePath("Probe.html"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
    f.close();
    // The file exists by now, yet the probe still answers with the empty text of its first lookup.
    QVERIFY(probe.get().isEmpty());
    Resources::setSearchFolders({});
}

void tst_Resources::pictureWithOnlyOneScale()
{
    QTemporaryDir dir;
    Resources::setSearchFolders({dir.path()});
    writePng(dir.filePath("Single.png"), 10);
    Resources::PictureResource single(QStringLiteral("Single"));
    const PicturePtr pic = single.get();
    Resources::setSearchFolders({});
    QVERIFY(pic);
    QCOMPARE(pic->imageCount(), 1);
    QCOMPARE(pic->size(), QSize(10, 10));
    // Asking for three times the scale falls back to the only image there is, whose ratio is 1.
    QCOMPARE(pic->best(3.0).devicePixelRatio(), 1.0);
}

void tst_Resources::searchFoldersFallBackToSource()
{
    // Pages live in the source tree, generated pictures in the build tree.
    const QStringList folders = Resources::searchFolders();
    QVERIFY(folders.contains(QStringLiteral(QUILLMAR_SOURCE_RESOURCES)));
    QVERIFY(folders.indexOf(QStringLiteral(QUILLMAR_BUILD_RESOURCES))
            < folders.indexOf(QStringLiteral(QUILLMAR_SOURCE_RESOURCES)));
    // Finding the page here shows that the lookup goes on to a later folder when an earlier one
    // lacks the file.
    QVERIFY(Resources::locate(QStringLiteral("qm_form.html")).startsWith(QStringLiteral(QUILLMAR_SOURCE_RESOURCES)));
}

QUILLMAR_TEST_MAIN(tst_Resources)
#include "tst_resources.moc"
