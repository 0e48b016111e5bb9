// WindowIdList: the window IDs (0 to 255) of registered items, kept in registration order.
// An item's position is its index, which moves down when an earlier item leaves; its ID
// never changes. A new item gets the largest registered ID + 1; once 255 is taken, the
// lowest free ID. The TerminalStore keeps its windows in one; anything with an address
// can stand in for a window in a test.
#pragma once

#include <QList>
#include <algorithm>

template <typename T>
class WindowIdList {
public:
    static constexpr qint64 MaxItems = 256;

    // The new ID, or -1 when none is free (the item is then not registered). An item
    // already registered keeps its ID.
    qint64 add(T* item)
    {
        if (!item)
            return -1;
        if (const qint64 known = idOf(item); known >= 0)
            return known;
        if (m_items.size() >= MaxItems)
            return -1;
        const qint64 max = maxId();
        const qint64 id = max < MaxItems - 1 ? max + 1 : minFreeId();
        if (id < 0)
            return -1;
        m_items.append(item);
        m_ids.append(id);
        return id;
    }
    void remove(const T* item)
    {
        const qsizetype i = m_items.indexOf(item);
        if (!item || i < 0)
            return;
        m_items.removeAt(i);
        m_ids.removeAt(i);
    }

    qint64 count() const { return m_items.size(); }
    qint64 idOf(const T* item) const
    {
        const qsizetype i = item ? m_items.indexOf(item) : -1;
        return i < 0 ? -1 : m_ids[i];
    }
    qint64 idAt(qint64 index) const { return index >= 0 && index < m_ids.size() ? m_ids[index] : -1; }
    T* itemAt(qint64 index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }
    qint64 indexOfId(qint64 id) const { return m_ids.indexOf(id); }
    T* itemWithId(qint64 id) const { return itemAt(indexOfId(id)); }

private:
    qint64 maxId() const { return m_ids.isEmpty() ? -1 : *std::max_element(m_ids.cbegin(), m_ids.cend()); }
    qint64 minFreeId() const
    {
        for (qint64 id = 0; id < MaxItems; ++id)
            if (!m_ids.contains(id))
                return id;
        return -1;
    }

    QList<T*> m_items;
    QList<qint64> m_ids;
};
