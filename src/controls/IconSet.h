// IconSet: the program's one set of coloured icons. A glyph coloured by one recipe (fill
// colour, brightening, squared or not) is made at its first request; every later request,
// from any window, gets the same picture, and that picture's QIcon is made once too. So a
// new window colours nothing, and an appearance's icons are coloured only once that
// appearance is in use.
//
//   PicturePtr icon = IconSet::tinted(Resources::_x_icon_new(), qRgb(0, 0, 0), 80, true);
//
// The set keeps each glyph it was given alive, so a glyph's address names it for the run.
#pragma once

#include "controls/Picture.h"

#include <QRgb>

namespace IconSet {

// IconMaker::tinted, made once per glyph and recipe. Null for a null glyph.
PicturePtr tinted(const PicturePtr& glyph, QRgb fill, int offset, bool square);

// How many coloured pictures the set holds (tests and benchmarks).
int size();

}  // namespace IconSet
