// Colours made readable on their background: enough contrast, moved the right way, and left
// alone when they already read well.
#include "TestMain.h"
#include "formats/AnsiPalette.h"
#include "formats/ReadableColour.h"

#include <QPalette>

// Checks that text colours are shifted until they stand out from their background, and no further
// than that. contrastRatio is tested first, because the later tests use it to judge the results of
// readableOn and readablePalette. The last test covers the choice between the colours in the
// settings and those of the desktop palette.
class tst_ReadableColour : public QObject {
    Q_OBJECT
private slots:
    void contrastEnds();
    void madeReadable_data();
    void madeReadable();
    void wholePaletteOnBothBackgrounds();
    void defaultsFollowADarkDesktop();
};

void tst_ReadableColour::contrastEnds()
{
    // Rounded because the ratio is a floating-point result.
    QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white)), 21);
    QCOMPARE(contrastRatio(QColor(0x80, 0, 0), QColor(0x80, 0, 0)), 1.0);
}

void tst_ReadableColour::madeReadable_data()
{
    QTest::addColumn<QColor>("fg");
    QTest::addColumn<QColor>("bg");
    QTest::addColumn<bool>("unchanged");
    // Read only in rows where unchanged is false; in the others its value has no effect.
    QTest::addColumn<bool>("lighter");
    // Black cannot get darker, so contrast can only be gained by going lighter.
    QTest::newRow("black on dark grey") << QColor(Qt::black) << QColor(0x2A, 0x2A, 0x2A) << false << true;
    QTest::newRow("navy on black") << QColor(0, 0, 0x80) << QColor(Qt::black) << false << true;
    QTest::newRow("yellow on white") << QColor(0xFF, 0xFF, 0) << QColor(Qt::white) << false << false;
    // Nothing is lighter than white, so the text has to cross over to the dark side of its
    // background.
    QTest::newRow("white on near white") << QColor(Qt::white) << QColor(0xEE, 0xEE, 0xEE) << false << false;
    QTest::newRow("dark red on white") << QColor(0x80, 0, 0) << QColor(Qt::white) << true << false;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << true << false;
}

void tst_ReadableColour::madeReadable()
{
    QFETCH(QColor, fg);
    QFETCH(QColor, bg);
    QFETCH(bool, unchanged);
    QFETCH(bool, lighter);
    const QColor out = readableOn(fg, bg);
    QVERIFY2(contrastRatio(out, bg) >= 3.0, qPrintable(out.name()));
    if (unchanged) {
        QCOMPARE(out.rgb(), fg.rgb());
        // The upper bound below would fail here: white on black is left alone at about 21.
        return;
    }
    QCOMPARE(out.lightness() > fg.lightness(), lighter);
    // No further than needed: the colour keeps most of its own character.
    QVERIFY(contrastRatio(out, bg) < 3.3);
}

void tst_ReadableColour::wholePaletteOnBothBackgrounds()
{
    for (const QColor bg : {QColor(Qt::white), QColor(0x1E, 0x1E, 0x1E)}) {
        // The size must stay 256 so that a colour index still points at its own entry.
        const QList<QColor> readable = readablePalette(ansiPalette(), bg);
        QCOMPARE(readable.size(), 256);
        for (const QColor& c : readable)
            QVERIFY2(contrastRatio(c, bg) >= 3.0, qPrintable(c.name() + " on " + bg.name()));
    }
}

void tst_ReadableColour::defaultsFollowADarkDesktop()
{
    QPalette dark;
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    const QColor black(0, 0, 0), white(0xFF, 0xFF, 0xFF), green(0, 0x80, 0);
    // Black on white counts as the default pair, so with the dark flag set both colours come from
    // the palette's Text and Base.
    TextColours shown = shownTextColours(black, white, dark, true);
    QCOMPARE(shown.text, QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(shown.background, QColor(0x1E, 0x1E, 0x1E));
    // Light desktops and the user's own colours keep the settings.
    shown = shownTextColours(black, white, dark, false);
    // The palette is still the dark one, so it is the flag that decides.
    QCOMPARE(shown.background, white);
    // One changed colour is enough to keep both: the background stays white although it is the
    // default.
    shown = shownTextColours(green, white, dark, true);
    QCOMPARE(shown.text, green);
    QCOMPARE(shown.background, white);
}

QUILLMAR_TEST_GUI_MAIN(tst_ReadableColour)
#include "tst_ReadableColour.moc"
