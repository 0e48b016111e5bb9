#include "automation/TerminalStore.h"

#include "terminal/window/winTerm.h"

TerminalStore::TerminalStore(QObject* parent) : QObject(parent) {}

int TerminalStore::Add(winTerm* w)
{
    for (int id = 0; id < MaxWindows; ++id)
        if (m_windows[id] == w)
            return id;  // already registered
    for (int id = 0; id < MaxWindows; ++id) {
        if (m_windows[id])
            continue;
        m_windows[id] = w;  // a QPointer: the ID is free again once the window is gone
        return id;
    }
    return -1;
}

void TerminalStore::Remove(winTerm* w)
{
    for (auto& slot : m_windows)
        if (slot == w)
            slot = nullptr;
}

winTerm* TerminalStore::LookupWindow(int id) const
{
    return id >= 0 && id < MaxWindows ? m_windows[id].data() : nullptr;
}
