#include "automation/TerminalStore.h"

#include "terminal/window/winTerm.h"

TerminalStore::TerminalStore(QObject* parent) : QObject(parent) {}

winTerm* TerminalStore::LookupWindow(const QString& name) const
{
    for (qint64 i = 0; i < m_windows.count(); ++i)
        if (winTerm* w = m_windows.itemAt(i); windowNameOf(w).compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QString TerminalStore::windowNameOf(const winTerm* w)
{
    return w ? w->windowTitle().remove(u'*').trimmed() : QString();
}
