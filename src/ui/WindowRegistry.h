// WindowRegistry: the program's one list of its windows. It knows every top-level window
// (popups and tool tips aside), whether it is a terminal window, a terminal's window ID
// (0 to 255) and the order of the open windows from front to back. The desktop does not
// tell the stacking order, so the order is kept from the windows' own events: a window comes
// to the front when it is shown or activated and leaves the order when it is hidden (a
// minimized one too); a destroyed window is forgotten. Open windows out of the order follow
// the others in the order their native windows were made (Globals::Windows). A terminal
// window registers itself as it opens, taking its ID, and leaves as it closes or is
// destroyed; hidden, it stays registered. IDs and indexes follow WindowList
// (ui/WindowList.h), which keeps the entries.
//
// The application makes the one registry before any window and keeps it for the run;
// code below the application finds it through current() (AppServices::windowRegistry()).
// A program without the application object (a benchmark) gets one made on first use.
//
//   WindowRegistry& windows = *WindowRegistry::current();
//   const QList<QWidget*> open = windows.frontToBack();   // [0] is the front one
//   windows.bringToFront(open.last());
//   for (winTerm* t : WindowRegistry::openTerminals<winTerm>()) ...
#pragma once

#include "ui/WindowList.h"

#include <QList>
#include <QObject>
#include <QWidget>

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxIds = WindowList<QWidget>::MaxIds;

    // Watches the application's window events from now on.
    explicit WindowRegistry(QObject* parent = nullptr);
    ~WindowRegistry() override;

    // The application's registry; nullptr only without a QCoreApplication.
    static WindowRegistry* current();

    // ---- Terminal windows, in the order they registered ----

    // Registers the window as a terminal and returns its ID, or -1 when all are taken (it
    // is a terminal window all the same). Asked again, the same ID.
    int addTerminal(QWidget* window);
    // The window is no terminal from now on; its ID is free.
    void removeTerminal(const QWidget* window);
    bool isTerminal(const QWidget* window) const { return m_list.isTerminal(window); }
    QList<QWidget*> terminals() const { return m_list.terminals(); }
    template <typename Window>
    QList<Window*> terminalsOf() const;
    // terminalsOf() of the application's registry; none without one.
    template <typename Window>
    static QList<Window*> openTerminals();
    // The terminals whose keep-on-top setting is on (RegisteredTerminal::keptOnTop).
    QList<QWidget*> terminalsKeptOnTop() const;

    // ---- Window IDs: the terminals that hold one, in the order they registered ----

    qint64 idCount() const { return m_list.count(); }
    qint64 idOf(const QWidget* window) const { return m_list.idOf(window); }       // -1: none
    qint64 idAt(qint64 index) const { return m_list.idAt(index); }                 // -1: no such index
    QWidget* terminalAt(qint64 index) const { return m_list.itemAt(index); }       // nullptr: no such index
    qint64 indexOfId(qint64 id) const { return m_list.indexOfId(id); }             // -1: none
    QWidget* windowWithId(qint64 id) const { return m_list.itemWithId(id); }       // nullptr: none

    // ---- The open windows ----

    // The open windows (those Globals::Windows lists), the front one first.
    QList<QWidget*> frontToBack() const;
    // Shows, raises and activates the window and puts it first; nothing for nullptr.
    void bringToFront(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes sure the window is forgotten when it is destroyed.
    void watch(QWidget* window);

    WindowList<QWidget> m_list;
};

template <typename Window>
QList<Window*> WindowRegistry::terminalsOf() const
{
    QList<Window*> out;
    for (QWidget* w : terminals())
        if (auto* t = qobject_cast<Window*>(w))
            out << t;
    return out;
}

template <typename Window>
QList<Window*> WindowRegistry::openTerminals()
{
    const WindowRegistry* windows = current();
    return windows ? windows->terminalsOf<Window>() : QList<Window*>();
}
