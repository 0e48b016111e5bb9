// KeyOrder: keys in the order they were typed while the accessibility bridge holds them.
//
// With a screen reader listening, Qt's accessibility bridge holds every key press and release
// until the reader has seen it (a D-Bus round trip) and then posts it again, while Qt has
// already tried the key's shortcuts (ShortcutOverride, then the shortcut map) the moment it
// came in. A key typed quickly after another therefore met the shortcuts before the one
// typed first reached its widget: Alt+letter opened its menu, then the Alt press came back
// and closed it; and the key that comes back is tried against the shortcuts a second time,
// so a pop-up list took Return as a choice twice. While keys come back later, their first
// try is declined and the shortcuts meet each key once, in order, when it comes back (Qt
// tries them again for every key posted to a widget). A key that reaches its widget at once
// after all goes through the shortcuts then, as a posted key would.
//
// App::notify hands every event through:
//   return m_keyOrder.notify(receiver, event, [this](QObject* r, QEvent* e) { return QApplication::notify(r, e); });
#pragma once

#include <functional>

class QEvent;
class QObject;

class KeyOrder {
public:
    using Deliver = std::function<bool(QObject* receiver, QEvent* event)>;

    // Delivers the event through `deliver`, or declines it as above.
    bool notify(QObject* receiver, QEvent* event, const Deliver& deliver);

private:
    // The last key that came in from the window system was held before it reached a widget.
    bool m_held = false;
    bool m_overrideDeclined = false;  // the shortcuts of the key coming in are still to be tried
    const QEvent* m_incoming = nullptr;  // the key being delivered to its window, compared only
    bool m_reached = false;              // that key reached a widget
};
