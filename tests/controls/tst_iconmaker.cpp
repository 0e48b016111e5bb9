// Icon pixel work: opacity of tinted glyphs, squaring of toolbar bitmaps and the five
// recolouring filters.
#include "TestRegistry.h"
#include "controls/IconMaker.h"
#include "controls/IconSet.h"
#include "controls/ToolButtonCanvas.h"

#include <QPainter>
#include <QPixmap>
#include <QTest>

using IconMaker::Filter;

namespace {

// Feeds small generated glyphs through the icon code and compares exact pixels. A flat grey image
// becomes a picture with three scales, which CreateIcon or a tinted function turns into a fill
// colour whose alpha is 255 minus the grey level plus an offset, the sum capped at 255. Results
// are read back through imageAt, best or a QIcon. Further tests check that the shared set returns
// one object for one recipe, and that pixels are made on first need and once per representation.
QImage greyGlyph(int w, int h, int level)
{
    QImage g(w, h, QImage::Format_RGB32);
    g.fill(QColor(level, level, level));
    return g;
}

// Gives 4, 8 and 12 pixel squares with ratios 1, 2 and 3, so that all three cover the same logical
// 4 x 4 area.
PicturePtr glyphPicture(int level)
{
    QList<QImage> images;
    for (int scale = 1; scale <= 3; ++scale) {
        QImage g = greyGlyph(4 * scale, 4 * scale, level);
        g.setDevicePixelRatio(scale);
        images << g;
    }
    return std::make_shared<const Picture>(QSize(4, 4), images);
}

}  // namespace

class tst_IconMaker : public QObject {
    Q_OBJECT
private slots:
    void stateIconOpacity_data();
    void stateIconOpacity();
    void stateIconKeepsEveryScale();
    void noGlyphGivesNoIcon();
    void pictureIconAnswersAsItsPixmaps();
    void representationsAreMadeWhenNeeded();
    void transparentGlyphPartsStayTransparent();
    void everyGlyphFormatTintsAlike();
    void sharedSetMakesEachRecipeOnce();
    void toolbarIconIsSquared_data();
    void toolbarIconIsSquared();
    void filters_data();
    void filters();
    void filterKeepsAlphaAndScale();
};

void tst_IconMaker::stateIconOpacity_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<int>("alpha");

    // The offset is 80 for released light, 60 for released dark and 0 for pressed: black gives 255
    // - 80 = 175, 255 - 60 = 195 and 255.
    QTest::newRow("black, released light") << 0 << false << false << 175;
    QTest::newRow("black, released dark") << 0 << true << false << 195;
    QTest::newRow("black, pressed light") << 0 << false << true << 255;
    QTest::newRow("black, pressed dark") << 0 << true << true << 255;
    // 180 + 80 = 260 is capped at 255, which leaves alpha 0; with 60 the sum is 240 and 15
    // remains.
    QTest::newRow("180 vanishes released light") << 180 << false << false << 0;
    QTest::newRow("180 stays released dark") << 180 << true << false << 15;
    QTest::newRow("180 stays pressed") << 180 << false << true << 75;
    QTest::newRow("white is transparent") << 255 << false << true << 0;
}

void tst_IconMaker::stateIconOpacity()
{
    QFETCH(int, level);
    QFETCH(bool, dark);
    QFETCH(bool, pressed);
    QFETCH(int, alpha);
    const PicturePtr icon = ToolButtonCanvas::CreateIcon(glyphPicture(level), dark, pressed);
    // The glyph is one flat colour, so a single pixel of the 1x image speaks for the whole.
    const QRgb px = icon->imageAt(0).pixel(1, 1);
    QCOMPARE(qAlpha(px), alpha);
    // A premultiplied image cannot hold a colour at alpha 0, so the fill is compared just where
    // something is visible.
    if (alpha > 0)  // the fill colour is kept, white included
        QCOMPARE(qRgb(qRed(px), qGreen(px), qBlue(px)), dark ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
}

void tst_IconMaker::stateIconKeepsEveryScale()
{
    const PicturePtr icon = ToolButtonCanvas::CreateIcon(glyphPicture(0), false, true);
    QCOMPARE(icon->size(), QSize(4, 4));
    QCOMPARE(icon->imageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(icon->imageAt(i).size(), QSize(4, 4) * (i + 1));
        QCOMPARE(icon->imageAt(i).devicePixelRatio(), qreal(i + 1));
    }
}

void tst_IconMaker::noGlyphGivesNoIcon()
{
    QVERIFY(!ToolButtonCanvas::CreateIcon(nullptr, true, true));
}

void tst_IconMaker::transparentGlyphPartsStayTransparent()
{
    QImage g(2, 1, QImage::Format_ARGB32);
    // Its colour bytes are black, so reading them without the alpha would make this pixel opaque.
    // Laid over white it counts as level 255 and stays clear.
    g.setPixel(0, 0, qRgba(0, 0, 0, 0));
    g.setPixel(1, 0, qRgba(0, 0, 0, 255));
    const QImage out = IconMaker::tint(g, qRgb(0, 0, 0), 0);
    QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(out.pixel(1, 0)), 255);
}

void tst_IconMaker::everyGlyphFormatTintsAlike()
{
    // The program's pictures load as 8-bit grey; a glyph of any other form, half-transparent
    // pixels over white included, must give the same opacity.
    QImage grey(4, 1, QImage::Format_Grayscale8);
    QImage rgb(4, 1, QImage::Format_RGB32);
    const int levels[] = {0, 90, 180, 255};
    for (int x = 0; x < 4; ++x) {
        grey.setPixel(x, 0, qRgb(levels[x], levels[x], levels[x]));
        rgb.setPixel(x, 0, qRgb(levels[x], levels[x], levels[x]));
    }
    QImage halfBlack(1, 1, QImage::Format_ARGB32);
    halfBlack.setPixel(0, 0, qRgba(0, 0, 0, 128));  // over white: grey 127
    // These are the offsets of the pressed, released dark and released light states.
    for (int offset : {0, 60, 80}) {
        const QImage a = IconMaker::tint(grey, qRgb(255, 255, 255), offset);
        const QImage b = IconMaker::tint(rgb, qRgb(255, 255, 255), offset);
        for (int x = 0; x < 4; ++x) {
            // For level 90 and offset 80 this is 255 - 170 = 85; for 180 and 80 the cap gives 0.
            QCOMPARE(qAlpha(a.pixel(x, 0)), 255 - qMin(levels[x] + offset, 255));
            QCOMPARE(a.pixel(x, 0), b.pixel(x, 0));
        }
        // The half-transparent black counts as 127, so the three offsets give alpha 128, 68 and
        // 48.
        QCOMPARE(qAlpha(IconMaker::tint(halfBlack, qRgb(0, 0, 0), offset).pixel(0, 0)), 255 - qMin(127 + offset, 255));
    }
}

void tst_IconMaker::sharedSetMakesEachRecipeOnce()
{
    const PicturePtr glyph = glyphPicture(0);
    const PicturePtr light = IconSet::tinted(glyph, qRgb(0, 0, 0), 80, true);
    // Shared pointers compare by address, so this asks for the very same picture, not for an equal
    // one.
    QCOMPARE(IconSet::tinted(glyph, qRgb(0, 0, 0), 80, true), light);
    QVERIFY(IconSet::tinted(glyph, qRgb(255, 255, 255), 60, true) != light);
    QVERIFY(IconSet::tinted(glyph, qRgb(0, 0, 0), 0, true) != light);
    // This glyph has equal pixels but is another object: the set tells glyphs apart by identity,
    // not by content.
    QVERIFY(IconSet::tinted(glyphPicture(0), qRgb(0, 0, 0), 80, true) != light);  // another glyph
    QVERIFY(!IconSet::tinted(nullptr, qRgb(0, 0, 0), 80, true));
    // Same pixels as a picture made afresh.
    const PicturePtr fresh = IconMaker::tinted(glyph, qRgb(0, 0, 0), 80, true);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(light->imageAt(i), fresh->imageAt(i));
    // One icon, its pixmaps made once, for every caller.
    QCOMPARE(light->toIcon().cacheKey(), light->toIcon().cacheKey());
    QCOMPARE(light->toIcon().availableSizes().size(), 3);
}

// The icon of a picture makes its representations as requests need them, and answers as an
// icon holding every representation's pixmap.
void tst_IconMaker::pictureIconAnswersAsItsPixmaps()
{
    QList<QImage> glyphs;
    for (int scale = 1; scale <= 3; ++scale) {
        // Wider than high, so that squaring changes the result; on a square glyph both passes of
        // the loop below would test the same thing.
        QImage g(6 * scale, 4 * scale, QImage::Format_RGB32);
        g.fill(Qt::white);
        // Even columns get level 40, 80 or 120 by scale and odd ones stay white. With offset 60
        // the stripes have alpha 155, 115 or 75, so a pixmap taken from the wrong scale shows.
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); x += 2)
                g.setPixel(x, y, qRgb(40 * scale, 40 * scale, 40 * scale));
        g.setDevicePixelRatio(scale);
        glyphs << g;
    }
    const auto glyph = std::make_shared<const Picture>(QSize(6, 4), glyphs);
    for (const bool square : {false, true}) {
        const PicturePtr lazy = IconMaker::tinted(glyph, qRgb(10, 20, 30), 60, square);
        // A second picture is needed because imageAt makes the pixels; reading them from the first
        // would leave nothing for its icon to make on request.
        const PicturePtr full = IconMaker::tinted(glyph, qRgb(10, 20, 30), 60, square);
        QIcon every;
        for (int i = 0; i < full->imageCount(); ++i)
            every.addPixmap(QPixmap::fromImage(full->imageAt(i)));
        const QIcon icon = lazy->toIcon();
        QCOMPARE(icon.isNull(), false);
        QCOMPARE(icon.availableSizes(), every.availableSizes());
        // The sides run from below the smallest representation, through exact and in-between
        // widths, to beyond the largest, where choosing and scaling differ.
        for (const int side : {2, 4, 6, 7, 12, 13, 18, 24, 40})
            for (const qreal dpr : {1.0, 1.5, 2.0, 3.0})
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    // Integer division gives 2 x 2, 6 x 5 or 12 x 9, so the request often has
                    // another aspect ratio than the glyph.
                    const QSize size(side, side * 2 / 3 + 1);
                    const QPixmap a = icon.pixmap(size, dpr, mode);
                    const QPixmap b = every.pixmap(size, dpr, mode);
                    const QByteArray what = QByteArray::number(side) + " at " + QByteArray::number(dpr);
                    QVERIFY2(a.toImage() == b.toImage(), what);
                    QVERIFY2(a.devicePixelRatio() == b.devicePixelRatio(), what);
                    QVERIFY2(icon.actualSize(size, mode) == every.actualSize(size, mode), what);
                }
        // Painted the same.
        QImage painted(30, 30, QImage::Format_ARGB32), expected(30, 30, QImage::Format_ARGB32);
        for (QImage* target : {&painted, &expected}) {
            // A new QImage has undefined pixels; without the fill the comparison would also depend
            // on what lay in memory around the icon.
            target->fill(Qt::white);
            QPainter p(target);
            (target == &painted ? icon : every).paint(&p, QRect(3, 5, 20, 17));
        }
        QCOMPARE(painted, expected);
    }
}

void tst_IconMaker::representationsAreMadeWhenNeeded()
{
    // Records the index of each image made. The maker below holds a reference to it, so it has to
    // outlive the picture.
    QList<int> made;
    const auto picture = std::make_shared<const Picture>(
        QSize(4, 4), QList<QSize>{{4, 4}, {8, 8}, {12, 12}}, QList<qreal>{1, 2, 3}, [&made](int i) {
            made << i;
            return greyGlyph(4 * (i + 1), 4 * (i + 1), 0);
        });
    const PicturePtr tinted = IconMaker::tinted(picture, qRgb(0, 0, 0), 80, true);
    QCOMPARE(tinted->imageCount(), 3);
    QCOMPARE(tinted->pixelSizeAt(2), QSize(12, 12));
    // Count and pixel sizes are answered from the lists given to the constructor; tinting has not
    // yet asked for a source image.
    QVERIFY(made.isEmpty());
    const QIcon icon = tinted->toIcon();
    QCOMPARE(icon.availableSizes().size(), 3);
    QVERIFY(made.isEmpty());
    QCOMPARE(icon.pixmap(QSize(4, 4), 1.0).size(), QSize(4, 4));
    // At ratio 1 the 4 x 4 image alone is enough, so the larger two stay unmade.
    QCOMPARE(made, QList<int>{0});
    QCOMPARE(tinted->best(2.0).size(), QSize(8, 8));
    // The maker's images carry ratio 1, so this 2.0 comes from the picture's description. The
    // repeated call must not make the image again.
    QCOMPARE(tinted->best(2.0).devicePixelRatio(), 2.0);
    QCOMPARE(made, (QList<int>{0, 1}));
    QCOMPARE(icon.pixmap(QSize(4, 4), 3.0).size(), QSize(12, 12));  // above 1x: every scale
    // Indexes 0 and 1 were made before, so a request that needs all scales adds just 2.
    QCOMPARE(made, (QList<int>{0, 1, 2}));
    tinted->imageAt(2);
    QCOMPARE(made.size(), 3);  // each once
}

void tst_IconMaker::toolbarIconIsSquared_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("blackColumn");  // a column the source covers after squaring
    QTest::addColumn<int>("whiteColumn");  // a column of the added margin, -1 for none

    // The side of the square is the source height: 48 - 40 = 8 columns too many, cut as 4 left and
    // 4 right.
    QTest::newRow("48 x 40 loses 4 at each side") << QSize(48, 40) << 0 << -1;
    // Here 48 - 40 = 8 columns are missing: 0 to 3 become margin and column 4 is the first of the
    // source.
    QTest::newRow("40 x 48 gets 4 at each side") << QSize(40, 48) << 4 << 3;
    QTest::newRow("square stays") << QSize(10, 10) << 0 << -1;
}

void tst_IconMaker::toolbarIconIsSquared()
{
    QFETCH(QSize, source);
    QFETCH(int, blackColumn);
    QFETCH(int, whiteColumn);
    const QImage sq = IconMaker::squared(greyGlyph(source.width(), source.height(), 0));
    QCOMPARE(sq.size(), QSize(source.height(), source.height()));
    QCOMPARE(qGray(sq.pixel(blackColumn, 0)), 0);
    // The mirrored column checks the centring: for width 48, column 4 pairs with 43, the last
    // source column, and margin column 3 with 44.
    QCOMPARE(qGray(sq.pixel(sq.width() - 1 - blackColumn, 0)), 0);
    if (whiteColumn >= 0) {
        QCOMPARE(qGray(sq.pixel(whiteColumn, 0)), 255);
        QCOMPARE(qGray(sq.pixel(sq.width() - 1 - whiteColumn, 0)), 255);
    }
}

void tst_IconMaker::filters_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");

    // The expected values are 0.7 of the input, cut down: 178.5 gives 178, 0.7 gives 0 and 100
    // gives 70.
    QTest::newRow("darker 255, 1, 100") << Filter::Darker << qRgb(255, 1, 100) << qRgb(178, 0, 70);
    QTest::newRow("low contrast 0, 1, 128") << Filter::LowContrast << qRgb(0, 1, 128) << qRgb(127, 127, 185);
    QTest::newRow("low contrast 255") << Filter::LowContrast << qRgb(255, 255, 255) << qRgb(244, 244, 244);
    // Black stays at 127 as in plain low contrast; just the upper end drops, from 244 to 208.
    QTest::newRow("darker low contrast 255") << Filter::DarkerLowContrast << qRgb(255, 0, 255)
                                             << qRgb(208, 127, 208);
    // The plain mean, 61 / 3 cut to 20. The weights of qGray would give 18, so it cannot stand in
    // here.
    QTest::newRow("grayscale 10, 20, 31") << Filter::Grayscale << qRgb(10, 20, 31) << qRgb(20, 20, 20);
    QTest::newRow("darker grayscale white") << Filter::DarkerGrayscale << qRgb(255, 255, 255)
                                            << qRgb(178, 178, 178);
}

void tst_IconMaker::filters()
{
    QFETCH(Filter, filter);
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    QCOMPARE(IconMaker::filterPixel(filter, in), out);
}

void tst_IconMaker::filterKeepsAlphaAndScale()
{
    QImage rep(6, 6, QImage::Format_ARGB32);
    // Alpha 40 is far from both ends, so a filter that drops the alpha or darkens it along with
    // the colour is noticed.
    rep.fill(qRgba(255, 255, 255, 40));
    rep.setDevicePixelRatio(2);
    const PicturePtr source = std::make_shared<const Picture>(QSize(3, 3), QList<QImage>{rep});
    ToolButtonCanvas button;
    const PicturePtr darker = button.MakeDarker(source);
    QCOMPARE(darker->size(), QSize(3, 3));
    // White turns to 178 just as an opaque white would, and the alpha is still 40.
    QCOMPARE(darker->imageAt(0).pixel(2, 2), qRgba(178, 178, 178, 40));
    // A missing picture gives a missing result, so callers can pass on an absent icon unchecked.
    QVERIFY(!button.MakeGrayscale(nullptr));
}

QUILLMAR_TEST_GUI_MAIN(tst_IconMaker)
#include "tst_iconmaker.moc"
