#include "platform/X11Focus.h"

#include "platform/ModalBlock.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <dlfcn.h>
#include <xcb/xcb.h>

namespace {

// What the filter asks of libxcb, which Qt's X11 platform has loaded: looked up, not linked,
// so the program runs where there is no X11.
struct Xcb {
    decltype(&xcb_get_input_focus) getInputFocus = nullptr;
    decltype(&xcb_get_input_focus_reply) getInputFocusReply = nullptr;
    decltype(&xcb_set_input_focus) setInputFocus = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_query_extension) queryExtension = nullptr;
    decltype(&xcb_query_extension_reply) queryExtensionReply = nullptr;
    decltype(&xcb_send_event) sendEvent = nullptr;
    decltype(&xcb_flush) flush = nullptr;
};

// The start of an XInput 2 device event, as the protocol lays it out (Qt takes the mouse's
// buttons through XInput 2).
struct XInputDeviceEvent {
    quint8 responseType;
    quint8 extension;
    quint16 sequence;
    quint32 length;
    quint16 eventType;
    quint16 deviceId;
    quint32 time;
    quint32 detail;
    quint32 root;
    quint32 event;
};
constexpr quint16 kXInputButtonPress = 4;

const Xcb* xcb()
{
    static const Xcb loaded = [] {
        Xcb x;
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!library)
            return x;
        x.getInputFocus = reinterpret_cast<decltype(x.getInputFocus)>(dlsym(library, "xcb_get_input_focus"));
        x.getInputFocusReply = reinterpret_cast<decltype(x.getInputFocusReply)>(dlsym(library, "xcb_get_input_focus_reply"));
        x.setInputFocus = reinterpret_cast<decltype(x.setInputFocus)>(dlsym(library, "xcb_set_input_focus"));
        x.changeProperty = reinterpret_cast<decltype(x.changeProperty)>(dlsym(library, "xcb_change_property"));
        x.internAtom = reinterpret_cast<decltype(x.internAtom)>(dlsym(library, "xcb_intern_atom"));
        x.internAtomReply = reinterpret_cast<decltype(x.internAtomReply)>(dlsym(library, "xcb_intern_atom_reply"));
        x.queryExtension = reinterpret_cast<decltype(x.queryExtension)>(dlsym(library, "xcb_query_extension"));
        x.queryExtensionReply = reinterpret_cast<decltype(x.queryExtensionReply)>(dlsym(library, "xcb_query_extension_reply"));
        x.sendEvent = reinterpret_cast<decltype(x.sendEvent)>(dlsym(library, "xcb_send_event"));
        x.flush = reinterpret_cast<decltype(x.flush)>(dlsym(library, "xcb_flush"));
        if (!x.getInputFocus || !x.getInputFocusReply || !x.setInputFocus || !x.changeProperty || !x.internAtom
            || !x.internAtomReply || !x.queryExtension || !x.queryExtensionReply || !x.sendEvent || !x.flush)
            x = Xcb{};
        return x;
    }();
    return loaded.flush ? &loaded : nullptr;
}

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

X11Focus* g_installed = nullptr;

// The program's top-level window of that X window; null for another program's.
QWidget* windowOf(quint32 id)
{
    QWidget* w = id ? QWidget::find(WId(id)) : nullptr;
    return w && w->isWindow() ? w : nullptr;
}

// A focus the window itself was given (not one passing through it, nor a grab's); with
// `followingPointer`, also the keys going to the window under the pointer as the focus
// follows it (the desktop's focus is the pointer's root window then).
bool givenFocus(const xcb_focus_in_event_t* e, bool followingPointer = false)
{
    if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB)
        return false;
    return e->detail == XCB_NOTIFY_DETAIL_ANCESTOR || e->detail == XCB_NOTIFY_DETAIL_INFERIOR
        || e->detail == XCB_NOTIFY_DETAIL_NONLINEAR || (followingPointer && e->detail == XCB_NOTIFY_DETAIL_POINTER);
}

}  // namespace

X11Focus* X11Focus::install(QObject* parent)
{
    if (g_installed || QGuiApplication::platformName() != QLatin1String("xcb") || !xcb() || !connection())
        return nullptr;
    return new X11Focus(parent);
}

X11Focus::X11Focus(QObject* parent) : QObject(parent)
{
    xcb_connection_t* c = connection();
    static const char kMark[] = "_QUILLMAR_MAPPED";
    if (auto* reply = xcb()->internAtomReply(c, xcb()->internAtom(c, 0, sizeof kMark - 1, kMark), nullptr)) {
        m_markAtom = reply->atom;
        std::free(reply);
    }
    static const char kInput[] = "XInputExtension";
    if (auto* reply = xcb()->queryExtensionReply(c, xcb()->queryExtension(c, sizeof kInput - 1, kInput), nullptr)) {
        if (reply->present)
            m_inputOpcode = reply->major_opcode;
        std::free(reply);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    g_installed = this;
}

X11Focus::~X11Focus()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    if (g_installed == this)
        g_installed = nullptr;
}

void X11Focus::keepFromMapping(QWindow* window)
{
    if (g_installed && window && g_installed->m_markAtom)
        g_installed->m_kept.insert(quint32(window->winId()), Kept{});
}

void X11Focus::chosen(QWindow* window)
{
    if (g_installed && window && window->handle())
        g_installed->m_kept.remove(quint32(window->winId()));
}

bool X11Focus::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (e->event == e->window)
            mapped(e->window);
        return false;
    }
    case XCB_UNMAP_NOTIFY:
        m_kept.remove(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        return false;
    case XCB_DESTROY_NOTIFY:
        m_kept.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return false;
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // The mark came after the platform's request: a focus given the window from now on is
        // no longer the platform's.
        if (e->atom == m_markAtom && m_kept.value(e->window).stage == Kept::Mapped)
            m_kept.remove(e->window);
        return false;
    }
    case XCB_FOCUS_IN: {
        const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        return (givenFocus(e) && focusIn(e->event)) || (givenFocus(e, true) && redirectFromBlocked(e->event));
    }
    case XCB_FOCUS_OUT: {
        const auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (m_kept.value(e->event).stage == Kept::HandingBack)
            m_kept.remove(e->event);  // the focus went back
        return false;
    }
    case XCB_BUTTON_PRESS:
        pressed(reinterpret_cast<const xcb_button_press_event_t*>(event)->event);
        return false;
    case XCB_GE_GENERIC: {
        const auto* e = reinterpret_cast<const XInputDeviceEvent*>(event);
        if (m_inputOpcode && e->extension == m_inputOpcode && e->eventType == kXInputButtonPress)
            pressed(e->event);
        return false;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
        const auto kept = m_kept.constFind(e->event);
        if (kept == m_kept.cend() || kept->stage != Kept::HandingBack)
            return false;
        // Typed for the window that had the keyboard before the focus went back: the
        // platform delivers it there, shortcuts first; another program's window is sent it.
        e->event = kept->before;
        e->child = XCB_NONE;
        if (windowOf(kept->before))
            return false;
        if (kept->before > XCB_INPUT_FOCUS_POINTER_ROOT) {
            xcb_connection_t* c = connection();
            const quint32 mask = (event->response_type & ~0x80) == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_key_press_event_t sent = *e;
            sent.response_type = event->response_type & ~0x80;
            xcb()->sendEvent(c, 0, kept->before, mask, reinterpret_cast<const char*>(&sent));
            xcb()->flush(c);
        }
        return true;
    }
    default: return false;
    }
}

void X11Focus::mapped(quint32 window)
{
    const auto kept = m_kept.find(window);
    if (kept == m_kept.end() || kept->stage != Kept::Shown)
        return;
    xcb_connection_t* c = connection();
    xcb_get_input_focus_reply_t* reply = xcb()->getInputFocusReply(c, xcb()->getInputFocus(c), nullptr);
    if (!reply || reply->focus == window) {
        // It has the keyboard already: a window switcher or the pointer was first.
        m_kept.erase(kept);
        std::free(reply);
        return;
    }
    kept->stage = Kept::Mapped;
    kept->before = reply->focus;
    kept->revertTo = reply->revert_to;
    std::free(reply);
    // Qt asks for the window's activation as it handles the map, right after this filter: a
    // mark asked for after that comes after the focus event the request brings.
    QMetaObject::invokeMethod(
        this,
        [this, window] {
            if (m_kept.value(window).stage == Kept::Shown)
                return;
            xcb_connection_t* c = connection();
            xcb()->changeProperty(c, XCB_PROP_MODE_REPLACE, window, m_markAtom, XCB_ATOM_CARDINAL, 32, 0, nullptr);
            xcb()->flush(c);
        },
        Qt::QueuedConnection);
}

bool X11Focus::focusIn(quint32 window)
{
    const auto kept = m_kept.find(window);
    if (kept == m_kept.end() || kept->stage != Kept::Mapped)
        return false;
    QWidget* shown = windowOf(window);
    QWidget* before = windowOf(kept->before);
    // The pointer on it (the desktop gives the window under the pointer the keyboard, or the
    // user clicked it), or a window it blocks had the keyboard (it cannot take keys back):
    // the keyboard stays with the window.
    const bool pointerOn = shown && shown->frameGeometry().contains(QCursor::pos(shown->screen()));
    if (!shown || pointerOn || (before && ModalBlock::blocks(shown, before))) {
        m_kept.erase(kept);
        return false;
    }
    kept->stage = Kept::HandingBack;
    xcb_connection_t* c = connection();
    xcb()->setInputFocus(c, kept->revertTo, kept->before, XCB_CURRENT_TIME);
    xcb()->flush(c);
    return true;  // the toolkit never activates it
}

void X11Focus::pressed(quint32 window)
{
    // A click in the window is the user's choice of it; a click in a window a modal window
    // blocks, which the toolkit drops, brings that modal window.
    m_kept.remove(window);
    redirectFromBlocked(window);
}

bool X11Focus::redirectFromBlocked(quint32 window)
{
    QWidget* blocked = windowOf(window);
    QWidget* modal = blocked ? ModalBlock::blocker(blocked) : nullptr;
    if (!modal)
        return false;
    const quint32 id = quint32(modal->winId());
    m_kept.remove(id);
    modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    modal->raise();
    modal->activateWindow();
    // The toolkit's request carries the time of the last event it saw, older than the
    // desktop's focus change just made, so the server would refuse it.
    xcb_connection_t* c = connection();
    xcb()->setInputFocus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb()->flush(c);
    return true;
}
