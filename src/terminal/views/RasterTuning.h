// The raster view's tuning: every bound on the work and memory of its text, in one place.
//
//   text.append(bytes.first(RasterTuning::PieceBytes));
#pragma once

#include <QtGlobal>

namespace RasterTuning {

// Received bytes fed to the text at a time: the finest step in which the text's front is
// dropped as the buffer drops its own, and after which a draw looks at its time (a piece may
// make 256 Ki characters: 256 blanks a TAB).
inline constexpr qint64 PieceBytes = 1024;
// Received bytes copied from the buffer at a time: few copies, while a draw whose time ends
// within them has copied at most this much in vain.
inline constexpr qint64 ReadBytes = 16 * 1024;
// How long a draw converts (one piece at least); the rest at the next.
inline constexpr qint64 FeedUs = 8000;
// The piece of the buffer's end a text is first made from: the lines that fit mostly lie in
// it, so a first draw or a flood of short lines shows at once. It grows four times at a time
// while the lines that fit are not whole in it.
inline constexpr qint64 FirstTailBytes = 16 * 1024;
// The most of the buffer's end a text is made from, and the most a text may fall behind the
// buffer before it is made again: a line longer than this shows from here.
inline constexpr qint64 MaxTailBytes = 4 * 1024 * 1024;
// A text this far behind the buffer whose newest line began in its last FirstTailBytes is
// made again from the buffer's end rather than fed what came (a flood of short lines, whose
// text would mostly be dropped as soon as made).
inline constexpr qint64 RemakeBehindBytes = 4 * FirstTailBytes;
// Characters a text holds at most, whatever its lines: a longer line keeps its end.
inline constexpr qsizetype MaxChars = 4 * 1024 * 1024;
// Characters in a block of the text's store: appending and dropping the front move no
// characters, and dropped blocks are used again, so a text of a steady size allocates
// (and first touches) no memory.
inline constexpr qsizetype BlockChars = 64 * 1024;

} // namespace RasterTuning
