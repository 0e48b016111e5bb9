// The ANSI palette's spot values and its size after repeated generation.
#include "TestMain.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "formats/AnsiPalette.h"

// Checks the 256-colour palette against fixed spot values and against the formulas for its cube
// and grey ramp. The last test runs the application's own generator and expects the same list in
// the shared AppPrefs object.
class tst_AnsiPalette : public QObject {
    Q_OBJECT
private slots:
    void spotValues_data();
    void spotValues();
    void cubeAndGreysFollowTheirFormulas();
    void generatingTwiceKeeps256();
};

void tst_AnsiPalette::spotValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QRgb>("rgb");
    const QList<QPair<int, QRgb>> rows{
        {0, 0x000000}, {1, 0x800000}, {7, 0xC0C0C0}, {8, 0x808080}, {9, 0xFF0000}, {14, 0x00FFFF},
        {15, 0xFFFFFF}, {16, 0x000000}, {17, 0x00005F}, {21, 0x0000FF}, {46, 0x00FF00},
        {52, 0x5F0000}, {59, 0x5F5F5F}, {196, 0xFF0000}, {231, 0xFFFFFF}, {232, 0x080808},
        {244, 0x808080}, {255, 0xEEEEEE},
    };
    for (const auto& [index, rgb] : rows)
        QTest::addRow("%d", index) << index << rgb;
}

void tst_AnsiPalette::spotValues()
{
    QFETCH(int, index);
    QFETCH(QRgb, rgb);
    const QColor c = ansiPalette().at(index);
    // The rows hold no alpha bits, but rgb() sets the top byte to 0xFF, so it is masked off and
    // alpha is checked separately.
    QCOMPARE(c.rgb() & 0xFFFFFF, rgb);
    QCOMPARE(c.alpha(), 255);
}

void tst_AnsiPalette::cubeAndGreysFollowTheirFormulas()
{
    const QList<QColor> p = ansiPalette();
    QCOMPARE(p.size(), 256);
    const int level[6] = {0, 95, 135, 175, 215, 255};
    // Red moves the index by 36, green by 6 and blue by 1: 16 + 36 * 5 = 196 is pure red.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                QCOMPARE(p.at(16 + 36 * r + 6 * g + b), QColor(level[r], level[g], level[b]));
    // For k = 12, index 244, the grey is 8 + 120 = 128.
    for (int k = 0; k < 24; ++k)
        QCOMPARE(p.at(232 + k), QColor(8 + 10 * k, 8 + 10 * k, 8 + 10 * k));
}

void tst_AnsiPalette::generatingTwiceKeeps256()
{
    AppPrefs* app = AppPrefs::current();
    // The list must start empty, or the size below would prove nothing about the generator.
    QVERIFY(app->ANSIcolors.isEmpty());
    TestApp::generateANSIcolors();
    // A second run that appended would leave 512 entries.
    TestApp::generateANSIcolors();
    QCOMPARE(app->ANSIcolors.size(), 256);
    QCOMPARE(app->ANSIcolors, ansiPalette());
}

QUILLMAR_TEST_MAIN(tst_AnsiPalette)
#include "tst_AnsiPalette.moc"
