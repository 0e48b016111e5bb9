/*
 * Builds the 256 colours in index order, base colours first, then the cube, then the greys. Lookup
 * is by position, so the three loops must append in this order.
 */
#include "formats/AnsiPalette.h"

QList<QColor> ansiPalette()
{
    static constexpr QRgb base[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    // The cube's levels are not evenly spaced: 0, then 95 and steps of 40.
    static constexpr int level[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

    QList<QColor> colors;
    colors.reserve(256);
    for (QRgb rgb : base)
        colors.append(QColor::fromRgb(rgb));
    // Red varies slowest: the index is 16 + 36r + 6g + b, so r=5, g=0, b=0 is 196.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colors.append(QColor(level[r], level[g], level[b]));
    for (int k = 0; k < 24; ++k)
        colors.append(QColor(8 + 10 * k, 8 + 10 * k, 8 + 10 * k));
    return colors;
}
