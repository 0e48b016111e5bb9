// WindowIdRegistry: where a terminal window takes its window ID (0 to 255) as it opens and
// gives it back when it is destroyed. The creator of a window hands it one (the
// application's TerminalStore); a window made without one (tests, benchmarks) uses a
// registry of its own kind shared by all such windows.
#pragma once

class winTerm;

class WindowIdRegistry {
public:
    virtual ~WindowIdRegistry() = default;
    // The window's ID (the same one when asked again), or -1 when all 256 are taken.
    virtual int Add(winTerm* w) = 0;
    virtual void Remove(winTerm* w) = 0;
    virtual winTerm* LookupWindow(int id) const = 0;
};
