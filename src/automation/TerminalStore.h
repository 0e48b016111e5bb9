// TerminalStore: the registry of open terminal windows and their window IDs (0 to 255).
// A window gets the lowest free ID when it opens and gives it back when it is destroyed;
// automation commands find a window by its ID.
#pragma once

#include "terminal/window/WindowIdRegistry.h"

#include <QObject>
#include <QPointer>
#include <array>

class TerminalStore : public QObject, public WindowIdRegistry {
    Q_OBJECT
public:
    static constexpr int MaxWindows = 256;

    explicit TerminalStore(QObject* parent = nullptr);

    // The window's new ID, or -1 when all 256 are taken. The ID is freed when the window
    // is destroyed.
    int Add(winTerm* w) override;
    void Remove(winTerm* w) override;
    winTerm* LookupWindow(int id) const override;

private:
    std::array<QPointer<winTerm>, MaxWindows> m_windows{};
};
