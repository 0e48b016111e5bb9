/*
 * Measures contrast from relative luminance and moves a text colour toward white or black until it
 * is high enough. The background's luminance is passed in ready-made, so a whole palette is
 * adjusted with one computation of it. Apart from that, default text colours are exchanged for the
 * desktop's in a dark appearance.
 */
#include "formats/ReadableColour.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

double channel(double c)
{
    // Undoes the sRGB curve, since the luminance weights apply to linear light.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t), from.alphaF());
}

}  // namespace

namespace {

double ratioOfLuminances(double la, double lb)
{
    // The 0.05 keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
    // Argument order does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// readableOn with the background's luminance worked out once.
QColor readableOnLuminance(const QColor& fg, double bgLuminance, double minRatio)
{
    if (ratioOfLuminances(luminance(fg), bgLuminance) >= minRatio)
        return fg;
    // Toward whichever end contrasts more with the background.
    const QColor end = ratioOfLuminances(luminance(QColor(Qt::white)), bgLuminance)
                               >= ratioOfLuminances(luminance(QColor(Qt::black)), bgLuminance)
                           ? QColor(Qt::white)
                           : QColor(Qt::black);
    // Bisection: lo is a share that fails and hi one that passes, so the result is taken from hi.
    // If even the end colour misses minRatio, hi stays 1 and the end colour is returned.
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        (ratioOfLuminances(luminance(mixed(fg, end, mid)), bgLuminance) >= minRatio ? hi : lo) = mid;
    }
    return mixed(fg, end, hi).toRgb();
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    return ratioOfLuminances(luminance(a), luminance(b));
}

QColor readableOn(const QColor& fg, const QColor& bg, double minRatio)
{
    return readableOnLuminance(fg, luminance(bg), minRatio);
}

QList<QColor> readablePalette(const QList<QColor>& colours, const QColor& bg, double minRatio)
{
    const double bgLuminance = luminance(bg);
    QList<QColor> out;
    out.reserve(colours.size());
    for (const QColor& c : colours)
        out.append(readableOnLuminance(c, bgLuminance, minRatio));
    return out;
}

TextColours shownTextColours(const QColor& text, const QColor& background, const QPalette& desktop, bool dark)
{
    // Alpha is compared too, and both colours must be the defaults; changing one keeps both as
    // set.
    const bool defaults = text.rgba() == qRgb(0, 0, 0) && background.rgba() == qRgb(255, 255, 255);
    if (dark && defaults)
        return {desktop.color(QPalette::Text), desktop.color(QPalette::Base)};
    return {text, background};
}
