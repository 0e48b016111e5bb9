/*
 * Answers each lookup straight from the window registry, so results follow windows as they open
 * and close, and an index is good only until the registry changes. Lookups that return a winTerm
 * cast the registered widget, and give null when it is of another class.
 */
#include "automation/TerminalStore.h"

#include "terminal/window/winTerm.h"
#include "ui/WindowRegistry.h"

TerminalStore::TerminalStore(WindowRegistry& windows) : m_windows(windows) {}

qint64 TerminalStore::LookupID(const winTerm* w) const
{
    return m_windows.idOf(w);
}

qint64 TerminalStore::Count() const
{
    return m_windows.idCount();
}

qint64 TerminalStore::ID(qint64 index) const
{
    return m_windows.idAt(index);
}

QString TerminalStore::WindowName(qint64 index) const
{
    return windowNameOf(m_windows.terminalAt(index));
}

winTerm* TerminalStore::LookupWindow(qint64 id) const
{
    return qobject_cast<winTerm*>(m_windows.windowWithId(id));
}

qint64 TerminalStore::IndexOfID(qint64 id) const
{
    return m_windows.indexOfId(id);
}

winTerm* TerminalStore::LookupWindow(const QString& name) const
{
    // Several windows may share a name; the lowest index wins, and a match that is no winTerm ends
    // the search with null.
    for (qint64 i = 0; i < m_windows.idCount(); ++i) {
        QWidget* w = m_windows.terminalAt(i);
        if (windowNameOf(w).compare(name, Qt::CaseInsensitive) == 0)
            return qobject_cast<winTerm*>(w);
    }
    return nullptr;
}

QString TerminalStore::windowNameOf(const QWidget* w)
{
    return w ? w->windowTitle().remove(u'*').trimmed() : QString();
}
