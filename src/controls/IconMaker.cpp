#include "controls/IconMaker.h"

#include <QPainter>
#include <algorithm>

namespace IconMaker {

QImage tint(const QImage& glyph, QRgb fill, int offset)
{
    // Flatten onto white so that transparent parts of a glyph count as "nothing drawn".
    QImage grey(glyph.size(), QImage::Format_RGB32);
    grey.fill(Qt::white);
    {
        QPainter p(&grey);
        QImage g = glyph;
        g.setDevicePixelRatio(1);
        p.drawImage(0, 0, g);
    }
    int table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = std::min(v + offset, 255);

    QImage out(glyph.size(), QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < grey.width(); ++x)
            dst[x] = qRgba(qRed(fill), qGreen(fill), qBlue(fill), 255 - table[qGray(src[x])]);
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
    QList<QImage> images;
    for (int i = 0; i < glyph->imageCount(); ++i) {
        const QImage& source = glyph->imageAt(i);
        images.append(tint(square ? squared(source) : source, fill, offset));
    }
    const QSize points = square ? QSize(glyph->height(), glyph->height()) : glyph->size();
    return std::make_shared<const Picture>(points, images);
}

namespace {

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
