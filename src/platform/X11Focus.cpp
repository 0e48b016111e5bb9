#include "platform/X11Focus.h"

#include "platform/ModalBlock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>
#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

namespace {

// What the filter asks of libxcb, which Qt's X11 platform has loaded: looked up, not linked,
// so the program runs where there is no X11.
struct Xcb {
    decltype(&xcb_set_input_focus) setInputFocus = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) getPropertyValue = nullptr;
    decltype(&xcb_get_property_value_length) getPropertyValueLength = nullptr;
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

// _NET_ACTIVE_WINDOW's and _NET_WM_STATE's source indication: a pager, or another tool of the
// user's direct requests (an application's own request is 1).
constexpr quint32 kSourceUser = 2;
constexpr quint32 kStateAdd = 1;

template <class F>
void look(void* library, F& f, const char* name)
{
    f = reinterpret_cast<F>(dlsym(library, name));
}

const Xcb* xcb()
{
    static const Xcb loaded = [] {
        Xcb x;
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!library)
            return x;
        look(library, x.setInputFocus, "xcb_set_input_focus");
        look(library, x.internAtom, "xcb_intern_atom");
        look(library, x.internAtomReply, "xcb_intern_atom_reply");
        look(library, x.getProperty, "xcb_get_property");
        look(library, x.getPropertyReply, "xcb_get_property_reply");
        look(library, x.getPropertyValue, "xcb_get_property_value");
        look(library, x.getPropertyValueLength, "xcb_get_property_value_length");
        look(library, x.queryExtension, "xcb_query_extension");
        look(library, x.queryExtensionReply, "xcb_query_extension_reply");
        look(library, x.sendEvent, "xcb_send_event");
        look(library, x.flush, "xcb_flush");
        if (!x.setInputFocus || !x.internAtom || !x.internAtomReply || !x.getProperty || !x.getPropertyReply
            || !x.getPropertyValue || !x.getPropertyValueLength || !x.queryExtension || !x.queryExtensionReply
            || !x.sendEvent || !x.flush)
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
    if (!id)
        return nullptr;
    if (QWidget* w = QWidget::find(WId(id)); w && w->isWindow())
        return w;
    // A window whose X window was made anew (a change of its flags: kept on top) is known to
    // the toolkit by its old one.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (QWindow* native = top->windowHandle(); native && native->handle() && native->winId() == id)
            return top;
    return nullptr;
}

// A focus the window itself was given (not one passing through it, nor a grab's), also the
// keys going to the window under the pointer as the focus follows it (the desktop's focus is
// the pointer's root window then).
bool givenFocus(const xcb_focus_in_event_t* e)
{
    if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB)
        return false;
    return e->detail == XCB_NOTIFY_DETAIL_ANCESTOR || e->detail == XCB_NOTIFY_DETAIL_INFERIOR
        || e->detail == XCB_NOTIFY_DETAIL_NONLINEAR || e->detail == XCB_NOTIFY_DETAIL_POINTER;
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = connection();
    xcb_atom_t a = XCB_ATOM_NONE;
    if (auto* reply = xcb()->internAtomReply(c, xcb()->internAtom(c, 0, quint16(qstrlen(name)), name), nullptr)) {
        a = reply->atom;
        std::free(reply);
    }
    return a;
}

// The 32-bit values of a property of the window; empty when it has none (or is gone).
QList<quint32> property32(quint32 window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_connection_t* c = connection();
    QList<quint32> values;
    if (auto* reply = xcb()->getPropertyReply(c, xcb()->getProperty(c, 0, window, property, type, 0, 4096), nullptr)) {
        if (reply->format == 32) {
            const auto* v = static_cast<const quint32*>(xcb()->getPropertyValue(reply));
            for (int i = 0, n = xcb()->getPropertyValueLength(reply) / 4; i < n; ++i)
                values << v[i];
        }
        std::free(reply);
    }
    return values;
}

quint32 rootOf(QWindow* window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return native && screen ? quint32(quintptr(native->nativeResourceForScreen("rootwindow", screen))) : 0;
}

// Whether a window manager that follows the desktop's rules runs and takes _NET_ACTIVE_WINDOW:
// its check window names itself (a manager that ended leaves its root properties behind).
bool managerActivates(quint32 root)
{
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const quint32 manager = property32(root, check, XCB_ATOM_WINDOW).value(0);
    if (!manager || property32(manager, check, XCB_ATOM_WINDOW).value(0) != manager)
        return false;
    return property32(root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(atom("_NET_ACTIVE_WINDOW"));
}

void sendToRoot(quint32 root, quint32 window, xcb_atom_t type, std::initializer_list<quint32> data)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = type;
    int i = 0;
    for (quint32 d : data)
        e.data.data32[i++] = d;
    xcb_connection_t* c = connection();
    xcb()->sendEvent(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                     reinterpret_cast<const char*>(&e));
    xcb()->flush(c);
}

// Makes a window mapped without modality modal again, once the platform has mapped it
// (the widget's ShowToParent follows the platform's show), to the toolkit and to the window
// manager.
class ModalAfterMap final : public QObject {
public:
    ModalAfterMap(QWidget* window, Qt::WindowModality modality) : QObject(window), m_modality(modality)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || (event->type() != QEvent::ShowToParent && event->type() != QEvent::Hide))
            return false;
        auto* window = static_cast<QWidget*>(watched);
        window->removeEventFilter(this);
        deleteLater();
        QWindow* native = window->windowHandle();
        if (!native || native->modality() != Qt::NonModal)
            return false;
        native->setModality(m_modality);
        if (event->type() == QEvent::Hide || !native->isVisible())
            return false;
        QGuiApplicationPrivate::showModalWindow(native);
        if (const quint32 root = rootOf(native))
            sendToRoot(root, quint32(native->winId()), atom("_NET_WM_STATE"),
                       {kStateAdd, atom("_NET_WM_STATE_MODAL"), 0, kSourceUser, 0});
        return false;
    }

private:
    Qt::WindowModality m_modality;
};

void activateNow(QWindow* window, quint32 time)
{
    const quint32 id = quint32(window->winId());
    const quint32 root = rootOf(window);
    if (root && managerActivates(root)) {
        QWindow* focus = QGuiApplication::focusWindow();
        sendToRoot(root, id, atom("_NET_ACTIVE_WINDOW"), {kSourceUser, time, focus ? quint32(focus->winId()) : 0, 0, 0});
        return;
    }
    // No manager to ask (none, or one without the desktop's rules): the focus is set at the
    // request's time, which the server refuses only after a later focus change.
    xcb_connection_t* c = connection();
    xcb()->setInputFocus(c, XCB_INPUT_FOCUS_PARENT, id, time);
    xcb()->flush(c);
}

// Activates a window once it is on screen (exposed).
class ActivateWhenExposed final : public QObject {
public:
    ActivateWhenExposed(QWindow* window, quint32 time) : QObject(window), m_time(time) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(parent());
        if (watched != window)
            return false;
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            deleteLater();
            if (g_installed)
                activateNow(window, m_time);
        } else if (event->type() == QEvent::Hide) {
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    quint32 m_time;
};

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
    static const char kInput[] = "XInputExtension";
    if (auto* reply = xcb()->queryExtensionReply(c, xcb()->queryExtension(c, sizeof kInput - 1, kInput), nullptr)) {
        if (reply->present)
            m_inputOpcode = reply->major_opcode;
        std::free(reply);
    }
    m_activeWindowAtom = atom("_NET_ACTIVE_WINDOW");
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

void X11Focus::mapWithoutActivation(QWidget* modal)
{
    QWindow* native = modal ? modal->windowHandle() : nullptr;
    if (!g_installed || !native || !modal->isModal() || native->modality() == Qt::NonModal)
        return;
    // The platform asks for the activation of the application's newest modal window as it
    // maps it: not modal (nor in the toolkit's list of modal windows) until it has.
    const Qt::WindowModality modality = native->modality();
    native->setModality(Qt::NonModal);
    new ModalAfterMap(modal, modality);
}

quint32 X11Focus::serverTime()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!g_installed || !native || !screen)
        return 0;
    return quint32(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
}

quint32 X11Focus::startupTime(const QByteArray& startupId)
{
    // The launcher's convention: the time of the click or key that started the program ends
    // the id.
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const quint32 time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

bool X11Focus::activate(QWindow* window, quint32 time)
{
    if (!g_installed || !window)
        return false;
    if (!time)
        time = serverTime();
    if (window->isExposed())
        activateNow(window, time);
    else
        new ActivateWhenExposed(window, time);
    return true;
}

bool X11Focus::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case 0: {  // an error
        // The window was mapped but its frame not yet: asked again as it shows.
        const auto* e = reinterpret_cast<const xcb_generic_error_t*>(event);
        if (e->error_code == XCB_MATCH && e->major_code == XCB_SET_INPUT_FOCUS && windowOf(e->resource_id))
            m_refused.insert(e->resource_id, m_lastTime);
        return false;
    }
    case XCB_EXPOSE: {
        const quint32 window = reinterpret_cast<const xcb_expose_event_t*>(event)->window;
        const auto refused = m_refused.constFind(window);
        if (refused == m_refused.cend())
            return false;
        const quint32 time = *refused;
        m_refused.erase(refused);
        // At the time of the refused request: a focus the user gave elsewhere since stands.
        if (QWidget* shown = windowOf(window); shown && shown->isVisible()) {
            xcb_connection_t* c = connection();
            xcb()->setInputFocus(c, XCB_INPUT_FOCUS_PARENT, window, time);
            xcb()->flush(c);
        }
        return false;
    }
    case XCB_UNMAP_NOTIFY:
        m_refused.remove(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        return false;
    case XCB_DESTROY_NOTIFY:
        m_refused.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return false;
    case XCB_FOCUS_IN: {
        const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (!givenFocus(e))
            return false;
        m_refused.remove(e->event);
        if (redirectFromBlocked(e->event))
            return true;
        // The desktop's focus went to none (PointerRoot: twm as the pointer leaves the window
        // it focused last) and the keys follow the pointer into this window: it is given the
        // keyboard outright, so the toolkit, and a screen reader, know where the keys go. At
        // the time of the last event seen, so that an activation the program asked for since
        // (a window opened by a click) is not refused for it.
        if (e->detail == XCB_NOTIFY_DETAIL_POINTER && windowOf(e->event) && m_lastTime) {
            xcb_connection_t* c = connection();
            xcb()->setInputFocus(c, XCB_INPUT_FOCUS_PARENT, e->event, m_lastTime);
            xcb()->flush(c);
        }
        return false;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        m_lastTime = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
        return false;
    case XCB_PROPERTY_NOTIFY:
        m_lastTime = reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
        return false;
    case XCB_CLIENT_MESSAGE: {
        // The toolkit takes a request to activate one of its windows (its own, sent as a
        // click lands on a window, or a pager's) that comes back through the root window
        // for a focus given: it would activate a blocked window there while the window
        // manager keeps the keyboard in the modal one.
        const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return e->type == m_activeWindowAtom && redirectFromBlocked(e->window);
    }
    case XCB_BUTTON_PRESS:
        m_lastTime = reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
        pressed(reinterpret_cast<const xcb_button_press_event_t*>(event)->event);
        return false;
    case XCB_GE_GENERIC: {
        const auto* e = reinterpret_cast<const XInputDeviceEvent*>(event);
        if (!m_inputOpcode || e->extension != m_inputOpcode)
            return false;
        m_lastTime = e->time;
        if (e->eventType == kXInputButtonPress)
            pressed(e->event);
        return false;
    }
    default: return false;
    }
}

void X11Focus::pressed(quint32 window)
{
    // A click in a window a modal window blocks, which the toolkit drops, brings that modal
    // window.
    redirectFromBlocked(window);
}

bool X11Focus::redirectFromBlocked(quint32 window)
{
    QWidget* blocked = windowOf(window);
    QWidget* modal = blocked ? ModalBlock::blocker(blocked) : nullptr;
    if (!modal)
        return false;
    modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    modal->raise();
    modal->activateWindow();
    // The toolkit's request carries the time of the last event it saw, older than the
    // desktop's focus change just made, so the server would refuse it.
    xcb_connection_t* c = connection();
    xcb()->setInputFocus(c, XCB_INPUT_FOCUS_PARENT, quint32(modal->winId()), XCB_CURRENT_TIME);
    xcb()->flush(c);
    return true;
}
