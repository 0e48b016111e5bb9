// IconMaker: the pixel work behind the tool-button and toolbar icons. A glyph (black on
// white, grey for partial cover) becomes a single-colour picture whose opacity at each pixel
// is (255 - min(g + offset, 255)) / 255 for the glyph's grey level g, one representation per
// representation of the glyph. Everything happens in memory on QImage.
//
// The five recolouring filters of the tool button are here too, with their per-channel
// arithmetic in plain functions that tests call directly.
#pragma once

#include "controls/Picture.h"

#include <QImage>
#include <QRgb>

namespace IconMaker {

// One representation: fill colour everywhere, opacity from the brightened grey level. The
// glyph's own transparency is taken as white (nothing drawn). Keeps the device pixel ratio.
QImage tint(const QImage& glyph, QRgb fill, int offset);

// A bitmap made square on a white ground, h x h, with the source drawn at x = (h - w) / 2.
// A square bitmap is returned unchanged.
QImage squared(const QImage& image);

// Every representation tinted (each when first used), squared first when `square` is set.
// The result's size in points is the glyph's own size, or its height both ways when
// squared. Null for null.
PicturePtr tinted(const PicturePtr& glyph, QRgb fill, int offset, bool square);

enum class Filter { Darker, Grayscale, LowContrast, DarkerGrayscale, DarkerLowContrast };

// The new red, green and blue of one pixel; the alpha of src is kept.
QRgb filterPixel(Filter filter, QRgb src);
// A filtered copy of one bitmap, same size, alpha and device pixel ratio.
QImage applyFilter(const QImage& src, Filter filter);

}  // namespace IconMaker
