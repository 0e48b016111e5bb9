// ANSI colours in tests: a styling context with the standard palette, black text and a blue
// local echo.
#pragma once

#include "formats/AnsiPalette.h"
#include "terminal/receive/AnsiStyler.h"

inline AnsiStyleContext testAnsiContext()
{
    static const QList<QColor> palette = ansiPalette();
    AnsiStyleContext ctx;
    ctx.defaultColor = Qt::black;
    ctx.localEchoColor = Qt::blue;
    ctx.palette = &palette;
    return ctx;
}
