// TerminalStore: the automation's view of the terminal windows and their window IDs (0 to
// 255): the application's window registry (ui/WindowRegistry.h) read in registration order,
// with no list of its own. Automation commands find windows here by ID, by index or by
// name; a terminal that found every ID taken is not counted. A window's name is its title
// without the unsaved mark: every "*" removed, then trimmed.
#pragma once

#include <QString>

class QWidget;
class WindowRegistry;
class winTerm;

class TerminalStore {
public:
    static constexpr int MaxWindows = 256;

    explicit TerminalStore(WindowRegistry& windows);

    WindowRegistry& windows() const { return m_windows; }

    qint64 LookupID(const winTerm* w) const;  // -1: none
    qint64 Count() const;
    // The ID and the name of the window at an index; -1 and "" outside 0..Count()-1.
    qint64 ID(qint64 index) const;
    QString WindowName(qint64 index) const;
    winTerm* LookupWindow(qint64 id) const;
    qint64 IndexOfID(qint64 id) const;  // -1: none
    // The first window, in registration order, whose name equals `name` (letter case
    // ignored; `name` is used as given).
    winTerm* LookupWindow(const QString& name) const;

    static QString windowNameOf(const QWidget* w);

private:
    WindowRegistry& m_windows;
};
