// The allocator's policy for the whole program. Blocks up to a few megabytes (what a socket
// reads ahead and reads into, a piece read from a connection, a serial reader's blocks) come
// from the heap, and the memory they give back stays there for the next ones while the
// program reads: with glibc's defaults such blocks were mapped fresh and given back at once,
// or the heap was cut back as soon as they went, and every byte a flood brought in was
// written into memory the kernel first had to fault in and clear, several times the cost of
// the copy (sixteen TCP floods on one core: passes of the event loop of 100 to 300 ms).
//
// What is kept while the program reads: up to kSteadyHeapKeptBytes of free memory at the
// top of each of the allocator's arenas, and the free memory between blocks still in use.
// The GUI thread allocates from the main arena; a thread that allocates beside others (each
// busy serial reader) gets an arena of its own, which keeps its free top for as long as the
// process lives, after its window closed (twenty pty windows flooded and closed kept about
// 50 MB), and which malloc_trim does not cut back: only a free of a large block from that
// arena does, while the threshold is low. So such a thread marks its arena with a block of
// its own (steadyHeapMarkArena, kept in a SteadyHeapMark the GUI thread watches). Sharing one
// arena with the GUI thread instead made the readers and the GUI thread wait for each other's
// allocations: twenty flooded ptys were read more slowly and less evenly. Once the reading
// is over the free memory goes back to the system: when a period of kSteadyHeapLookMs passes
// with less than kSteadyHeapQuietUs of reading in it, and either the resident memory grew
// by kSteadyHeapGrownBytes since it last went back or a window went (and with it what it
// held), every arena gives back its free memory: the marks are freed with the threshold at
// 0 for the moment, then malloc_trim. A flood goes on in memory it used before; the next
// flood meets fresh memory, as the first did.
//
//   useSteadyHeap();          // first thing in main, before anything is allocated
//   steadyHeapRead(costUs);   // each read of a connection (PassBudget::charge)
//   steadyHeapReleased();     // a window went
//   steadyHeapWatch(&mark);   // a reader made (GUI thread); on its thread, before a block:
//   if (!mark.load()) mark = steadyHeapMarkArena();
//   steadyHeapThreadGone(&mark);  // its thread ended (GUI thread)
#pragma once

#include <QtGlobal>
#include <atomic>

// A thread's mark of its arena: the keeper takes it (and frees it) when it gives the memory
// back; the thread marks again when it next allocates.
using SteadyHeapMark = std::atomic<void*>;

// Blocks from this size on are mapped on their own and given back whole.
inline constexpr qint64 kSteadyHeapMapFromBytes = 4 << 20;
// Free memory at an arena's top that is kept for later blocks while the program reads.
inline constexpr qint64 kSteadyHeapKeptBytes = 32 << 20;
// The period over which reading is looked at once there was some, and how little of it
// (the wall time of the reads in the period) is quiet: a hundredth of it.
inline constexpr int kSteadyHeapLookMs = 1000;
inline constexpr qint64 kSteadyHeapQuietUs = 10000;
// Growth of the resident memory since it last went back after which it is worth giving
// back again: a trickle of lines is read in memory the heap holds anyway.
inline constexpr qint64 kSteadyHeapGrownBytes = 8 << 20;

void useSteadyHeap();
// GUI thread, after a read of a connection that took costUs, its stages with it. Nothing
// without useSteadyHeap.
void steadyHeapRead(qint64 costUs);
// GUI thread, when a window goes: the free memory goes back once the program is quiet.
// Nothing without useSteadyHeap.
void steadyHeapReleased();

// A mark's block; large enough that its free has its arena cut its top back.
inline constexpr qint64 kSteadyHeapMarkBytes = 64 << 10;
// On the thread whose arena it marks: a block of kSteadyHeapMarkBytes; null without
// useSteadyHeap.
void* steadyHeapMarkArena();
// GUI thread: the mark of a thread that lives, and its end (its mark goes with the memory,
// once the program is quiet).
void steadyHeapWatch(SteadyHeapMark* mark);
void steadyHeapThreadGone(SteadyHeapMark* mark);
