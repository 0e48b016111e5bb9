// TerminalStore: the registry of open terminal windows and their window IDs (0 to 255), in
// registration order (see WindowIdList for how IDs are handed out). A window registers as
// it opens and leaves as it closes or is destroyed; automation commands find windows here
// by ID, by index or by name. A window's name is its title without the unsaved mark: every
// "*" removed, then trimmed.
#pragma once

#include "automation/WindowIdList.h"
#include "terminal/window/WindowIdRegistry.h"

#include <QObject>
#include <QString>

class TerminalStore : public QObject, public WindowIdRegistry {
    Q_OBJECT
public:
    static constexpr int MaxWindows = 256;

    explicit TerminalStore(QObject* parent = nullptr);

    // The window's new ID, or -1 when none is free; the window is then not registered.
    qint64 AddWindow(winTerm* w) { return m_windows.add(w); }
    void RemoveWindow(winTerm* w) { m_windows.remove(w); }
    qint64 LookupID(const winTerm* w) const { return m_windows.idOf(w); }  // -1: none
    qint64 Count() const { return m_windows.count(); }
    // The ID and the name of the window at an index; -1 and "" outside 0..Count()-1.
    qint64 ID(qint64 index) const { return m_windows.idAt(index); }
    QString WindowName(qint64 index) const { return windowNameOf(m_windows.itemAt(index)); }
    winTerm* LookupWindow(qint64 id) const { return m_windows.itemWithId(id); }
    qint64 IndexOfID(qint64 id) const { return m_windows.indexOfId(id); }  // -1: none
    // The first window, in registration order, whose name equals `name` (letter case
    // ignored; `name` is used as given).
    winTerm* LookupWindow(const QString& name) const;

    static QString windowNameOf(const winTerm* w);

    // WindowIdRegistry
    int Add(winTerm* w) override { return int(AddWindow(w)); }
    void Remove(winTerm* w) override { RemoveWindow(w); }
    winTerm* LookupWindow(int id) const override { return LookupWindow(qint64(id)); }

private:
    WindowIdList<winTerm> m_windows;
};
