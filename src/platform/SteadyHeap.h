// The allocator's policy for the whole program. Blocks up to a few megabytes (what a socket
// reads ahead and reads into, a piece read from a connection, a serial reader's blocks) come
// from the heap, and the memory they give back stays there for the next ones, up to what many
// floods at once hold. With glibc's defaults such blocks were mapped fresh and given back at
// once, or the heap was cut back as soon as they went: every byte a flood brought in was
// written into memory the kernel first had to fault in and clear, several times the cost of
// the copy (sixteen TCP floods on one core: passes of the event loop of 100 to 300 ms).
//
//   useSteadyHeap();  // first thing in main, before anything is allocated
#pragma once

#include <QtGlobal>

// Blocks from this size on are mapped on their own and given back whole.
inline constexpr qint64 kSteadyHeapMapFromBytes = 4 << 20;
// Free memory at the heap's end that is kept for later blocks.
inline constexpr qint64 kSteadyHeapKeptBytes = 32 << 20;

void useSteadyHeap();
