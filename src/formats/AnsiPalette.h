// The 256-colour palette of ANSI colour escapes: 16 base colours, the 6 x 6 x 6 cube and 24
// greys, in the xterm order. The receive pipeline reads App::ANSIcolors by index (30-37 ->
// 0-7, 90-97 -> 8-15, 38;5;n -> n); App::GenerateANSIcolors fills it from ansiPalette().
#pragma once

#include <QColor>
#include <QList>

// Always 256 opaque colours.
QList<QColor> ansiPalette();
