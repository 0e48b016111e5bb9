// WindowList: the bookkeeping of the window registry (ui/WindowRegistry.h) without any
// widget, so anything with an address can stand in for a window in a test. One entry per
// known window, from its first registration or raise until it is forgotten, says whether it
// is a terminal, the terminal's window ID and when the window last came to the front.
//
// Terminals are kept in the order they registered. Each gets a window ID (0 to 255): the
// largest registered ID + 1; once 255 is taken, the lowest free ID; with 256 held, none
// (-1), and the window is a terminal all the same. A terminal's index is its position
// among the terminals that hold an ID, so it moves down when an earlier one leaves; its ID
// never changes. The front-to-back order holds the windows raised (shown or activated) and
// not lowered (hidden) since.
//
//   WindowList<Item> list;
//   const qint64 id = list.addTerminal(&a);  // 0
//   list.raise(&dialog);                     // front: dialog, then nothing else yet
#pragma once

#include <QList>
#include <algorithm>

template <typename T>
class WindowList {
public:
    static constexpr qint64 MaxIds = 256;

    // ---- Terminals, in the order they registered ----

    // Registers the item as a terminal and returns its ID, -1 when none is free. A terminal
    // asked again keeps its ID (one without an ID takes one if it is free now); a window
    // known until now as another kind moves to the end of the registration order.
    qint64 addTerminal(T* item)
    {
        if (!item)
            return -1;
        qsizetype i = indexOf(item);
        if (i >= 0 && m_entries[i].terminal) {
            if (m_entries[i].id < 0)
                m_entries[i].id = freeId();
            return m_entries[i].id;
        }
        Entry entry{item, true, freeId(), 0};
        if (i >= 0) {
            entry.place = m_entries[i].place;
            m_entries.removeAt(i);
        }
        m_entries.append(entry);
        return entry.id;
    }
    // The item is another window from now on and its ID is free.
    void removeTerminal(const T* item)
    {
        if (const qsizetype i = indexOf(item); i >= 0) {
            m_entries[i].terminal = false;
            m_entries[i].id = -1;
        }
    }
    bool isTerminal(const T* item) const
    {
        const qsizetype i = indexOf(item);
        return i >= 0 && m_entries[i].terminal;
    }
    // Every terminal, with or without an ID.
    QList<T*> terminals() const
    {
        QList<T*> out;
        for (const Entry& e : m_entries)
            if (e.terminal)
                out << e.item;
        return out;
    }

    // ---- Window IDs: the terminals that hold one ----

    qint64 count() const
    {
        return std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry& e) { return e.id >= 0; });
    }
    qint64 idOf(const T* item) const  // -1: no terminal or no ID
    {
        const qsizetype i = indexOf(item);
        return i < 0 ? -1 : m_entries[i].id;
    }
    qint64 idAt(qint64 index) const  // -1 outside 0..count()-1
    {
        const Entry* e = heldAt(index);
        return e ? e->id : -1;
    }
    T* itemAt(qint64 index) const  // nullptr outside 0..count()-1
    {
        const Entry* e = heldAt(index);
        return e ? e->item : nullptr;
    }
    qint64 indexOfId(qint64 id) const  // -1: no terminal holds it
    {
        if (id < 0)
            return -1;
        qint64 index = 0;
        for (const Entry& e : m_entries) {
            if (e.id == id)
                return index;
            if (e.id >= 0)
                ++index;
        }
        return -1;
    }
    T* itemWithId(qint64 id) const { return itemAt(indexOfId(id)); }

    // ---- Front to back ----

    // Puts the item in front; an item not known yet becomes another window.
    void raise(T* item)
    {
        if (!item)
            return;
        if (const qsizetype i = indexOf(item); i >= 0)
            m_entries[i].place = ++m_front;
        else
            m_entries.append(Entry{item, false, -1, ++m_front});
    }
    // Takes the item out of the order; it stays known (a terminal stays registered).
    void lower(const T* item)
    {
        if (const qsizetype i = indexOf(item); i >= 0)
            m_entries[i].place = 0;
    }
    // The item is gone, whatever its kind; its ID is free.
    void forget(const T* item)
    {
        if (const qsizetype i = indexOf(item); i >= 0)
            m_entries.removeAt(i);
    }
    bool contains(const T* item) const { return indexOf(item) >= 0; }
    // The items in the order, the front one first.
    QList<T*> frontToBack() const
    {
        QList<const Entry*> raised;
        for (const Entry& e : m_entries)
            if (e.place)
                raised << &e;
        std::sort(raised.begin(), raised.end(), [](const Entry* a, const Entry* b) { return a->place > b->place; });
        QList<T*> out;
        for (const Entry* e : raised)
            out << e->item;
        return out;
    }

private:
    struct Entry {
        T* item;
        bool terminal;
        qint64 id;          // -1: none (another window, or a terminal that found all IDs taken)
        long long place;    // larger is further front; 0: not in the order
    };

    qsizetype indexOf(const T* item) const
    {
        if (!item)
            return -1;
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].item == item)
                return i;
        return -1;
    }
    const Entry* heldAt(qint64 index) const
    {
        if (index < 0)
            return nullptr;
        for (const Entry& e : m_entries)
            if (e.id >= 0 && index-- == 0)
                return &e;
        return nullptr;
    }
    qint64 freeId() const
    {
        QList<qint64> held;
        for (const Entry& e : m_entries)
            if (e.id >= 0)
                held << e.id;
        if (held.size() >= MaxIds)
            return -1;
        const qint64 max = held.isEmpty() ? -1 : *std::max_element(held.cbegin(), held.cend());
        if (max < MaxIds - 1)
            return max + 1;
        for (qint64 id = 0; id < MaxIds; ++id)
            if (!held.contains(id))
                return id;
        return -1;
    }

    QList<Entry> m_entries;  // in the order the items became known; terminals as they registered
    long long m_front = 0;  // the last place given in front
};
