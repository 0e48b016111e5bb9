/*
 * Colours grey glyphs and recolours finished bitmaps, one pixel at a time. Asking for a tinted
 * picture only works out sizes and scales; the pixels are made later, in a callback that squares
 * the source if wanted and then tints it. The filters are a separate path over a single bitmap. No
 * state is kept between calls.
 */
#include "controls/IconMaker.h"

#include <QPainter>
#include <algorithm>

namespace IconMaker {

QImage tint(const QImage& glyph, QRgb fill, int offset)
{
    // Opacity for each grey level: with offset 80, grey 0 gives 175, grey 100 gives 75, and 175 or
    // lighter gives 0. Only the upper end is clamped, so offset must not be negative.
    int table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = 255 - std::min(v + offset, 255);
    QRgb byGrey[256];
    for (int v = 0; v < 256; ++v)
        byGrey[v] = qRgba(qRed(fill), qGreen(fill), qBlue(fill), table[v]);

    // Pixel by pixel, without a painter: the painter converts a grey glyph on worker threads,
    // which a busy machine may not run for a long while.
    QImage out(glyph.size(), QImage::Format_ARGB32);
    if (glyph.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < glyph.height(); ++y) {
            const uchar* src = glyph.constScanLine(y);
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < glyph.width(); ++x)
                dst[x] = byGrey[src[x]];
        }
    } else {
        // Transparent parts of a glyph count as white: "nothing drawn".
        const QImage src = glyph.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < src.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const int a = qAlpha(s[x]);
                // Blends one channel over white, where adding 127 rounds the division to the
                // nearest whole number: black at alpha 128 becomes 127, and alpha 0 gives 255
                // whatever the colour.
                const auto onWhite = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                dst[x] = byGrey[qGray(onWhite(qRed(s[x])), onWhite(qGreen(s[x])), onWhite(qBlue(s[x])))];
            }
        }
    }
    out.setDevicePixelRatio(glyph.devicePixelRatio());
    return out;
}

QImage squared(const QImage& image)
{
    const int w = image.width(), h = image.height();
    if (w == h)
        return image;
    QImage sq(h, h, QImage::Format_ARGB32);
    sq.fill(Qt::white);
    {
        // A 10 by 16 source lands at x = 3; a 20 by 16 one lands at x = -2 and loses two columns
        // on each side. The copy's ratio of 1 makes the painter count in pixels, and the block
        // ends the painter before the image is returned.
        QPainter p(&sq);
        QImage src = image;
        src.setDevicePixelRatio(1);
        p.drawImage(QPointF((h - w) / 2.0, 0), src);
    }
    sq.setDevicePixelRatio(image.devicePixelRatio());
    return sq;
}

PicturePtr tinted(const PicturePtr& glyph, QRgb fill, int offset, bool square)
{
    if (!glyph)
        return nullptr;
    // Each representation is coloured when it is first used.
    QList<QSize> sizes;
    QList<qreal> scales;
    for (int i = 0; i < glyph->imageCount(); ++i) {
        const QSize size = glyph->pixelSizeAt(i);
        sizes.append(square ? QSize(size.height(), size.height()) : size);
        scales.append(glyph->scaleAt(i));
    }
    const QSize points = square ? QSize(glyph->height(), glyph->height()) : glyph->size();
    // The callback holds the glyph by shared pointer, so the source outlives the caller's own
    // reference.
    return std::make_shared<const Picture>(points, sizes, scales, [glyph, fill, offset, square](int i) {
        const QImage& source = glyph->imageAt(i);
        return tint(square ? squared(source) : source, fill, offset);
    });
}

namespace {

// Squeezes a channel into the upper half: 0 becomes 127 and 100 becomes 172.
int lowContrast(int c) { return int(c * (117.0 / 255.0) + 127); }
int darkerLowContrast(int c) { return int(c * (117.0 / 255.0) * 0.7 + 127); }

}  // namespace

QRgb filterPixel(Filter filter, QRgb src)
{
    const int r = qRed(src), g = qGreen(src), b = qBlue(src), a = qAlpha(src);
    switch (filter) {
    case Filter::Darker:
        return qRgba(int(r * 0.7), int(g * 0.7), int(b * 0.7), a);
    case Filter::Grayscale: {
        const int v = (r + g + b) / 3;
        return qRgba(v, v, v, a);
    }
    case Filter::LowContrast:
        return qRgba(lowContrast(r), lowContrast(g), lowContrast(b), a);
    case Filter::DarkerGrayscale: {
        // The sum is cut to a whole number before the division: 301 gives 210, then 70.
        const int v = int((r + g + b) * 0.7) / 3;
        return qRgba(v, v, v, a);
    }
    case Filter::DarkerLowContrast:
        return qRgba(darkerLowContrast(r), darkerLowContrast(g), darkerLowContrast(b), a);
    }
    return src;
}

QImage applyFilter(const QImage& src, Filter filter)
{
    // ARGB32 is not premultiplied, so the arithmetic sees the plain channel values.
    QImage in = src.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x)
            d[x] = filterPixel(filter, s[x]);
    }
    out.setDevicePixelRatio(src.devicePixelRatio());
    return out;
}

}  // namespace IconMaker
