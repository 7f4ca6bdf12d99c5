#include "Platform.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QSocketNotifier>
#include <QVector>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef VANTREL_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace {
// X11 has no system-wide flag of this kind; the saver keeps its own.
std::atomic<bool> running{false};

// A connection of our own, apart from Qt's: an X error on a request of ours (a host that
// has gone, a number that names nothing) comes back to the caller here instead of reaching
// an error handler that might end the process, and never lands in Qt's event queue.
class Connection
{
public:
    Connection()
        : connection(xcb_connect(nullptr, &screenNumber))
    {
    }

    ~Connection() { xcb_disconnect(connection); }

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Null when there is no usable display.
    xcb_connection_t *get() const { return xcb_connection_has_error(connection) ? nullptr : connection; }

    // The root window of the screen the display name chose; 0 without a display.
    xcb_window_t root() const
    {
        if (!get())
            return 0;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        return it.rem ? it.data->root : 0;
    }

private:
    int screenNumber = 0;
    xcb_connection_t *connection;
};

Connection &sharedConnection()
{
    static Connection instance;
    return instance;
}

xcb_connection_t *connection()
{
    return sharedConnection().get();
}

// Watched windows report on a connection that carries nothing but their events, so no reply
// read on the other one can leave an event queued where the socket notifier never sees it.
xcb_connection_t *watchConnection()
{
    static Connection instance;
    return instance.get();
}

// X window ids are 32 bits wide and 0 is None. A wider handle must not be cut down to
// 32 bits, where it would name some unrelated window.
bool toWindow(quintptr handle, xcb_window_t *window)
{
    if (handle == 0 || handle > std::numeric_limits<xcb_window_t>::max())
        return false;
    *window = xcb_window_t(handle);
    return true;
}

struct Watch
{
    xcb_window_t window;
    QPointer<QObject> context;
    std::function<void(const QSize &)> resized;
    std::function<void()> destroyed;
    QSize size;
};

QVector<QSharedPointer<Watch>> &watches()
{
    static QVector<QSharedPointer<Watch>> list;
    return list;
}

// Goes with the application object that owns it.
QPointer<QSocketNotifier> watchNotifier;

void tellWatches(xcb_window_t window, const QSize &size, bool gone)
{
    // A copy: a callback may well start new watches.
    const QVector<QSharedPointer<Watch>> current = watches();
    for (const QSharedPointer<Watch> &watch : current) {
        if (watch->window != window || !watch->context)
            continue;
        if (gone) {
            watch->destroyed();
        } else if (size != watch->size) {
            // Moves come as configure events too; only sizes are news.
            watch->size = size;
            watch->resized(size);
        }
    }
    watches().erase(std::remove_if(watches().begin(), watches().end(),
                                   [&](const QSharedPointer<Watch> &watch) {
                                       return !watch->context || (gone && watch->window == window);
                                   }),
                    watches().end());
}

void readWatchEvents()
{
    xcb_connection_t *c = watchConnection();
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            tellWatches(configure->window, QSize(configure->width, configure->height), false);
        } else if (type == XCB_DESTROY_NOTIFY) {
            tellWatches(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window, QSize(), true);
        }
        std::free(event);
    }
    // A broken connection stays readable for ever; stop listening rather than spin.
    if (xcb_connection_has_error(c) && watchNotifier)
        watchNotifier->setEnabled(false);
}

// The signal handler writes to element 0; the event loop reads element 1.
int signalSocket[2] = {-1, -1};

void onTerminationSignal(int)
{
    // Only what is safe in a signal handler: one write that never blocks.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(signalSocket[0], &byte, 1);
    errno = saved;
}

// The same program also runs as a Wayland client ("wayland", "wayland-egl", ...).
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef VANTREL_WAYLAND_CLIENT
// The connection that only watches the compositor, and the line said when it goes.
wl_display *compositorWatch = nullptr;
int compositorSocket = -1;
QByteArray compositorGoneLine;
QtMessageHandler handlerBeforeWatch = nullptr;

// The compositor's socket has hung up, or does so within `wait` milliseconds: it has gone,
// and with it every connection to it.
bool compositorGone(int wait = 0)
{
    pollfd watched = {compositorSocket, POLLRDHUP, 0};
    return ::poll(&watched, 1, wait) == 1 && (watched.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

[[noreturn]] void endForCompositor()
{
    // One write, no stdio: another thread may hold stderr's lock while it ends.
    (void)!::write(STDERR_FILENO, compositorGoneLine.constData(), size_t(compositorGoneLine.size()));
    std::_Exit(1);
}

// Qt's Wayland plugin says something as it finds the connection broken, before it ends
// the process its own way: that is where the program ends it first.
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (compositorGone())
        endForCompositor();
    handlerBeforeWatch(type, context, text);
}

// Drawing goes on in other threads while the toolkit notices the broken connection, and a
// frame on its way then may crash in the graphics driver (Mesa's EGL with Qt 6.8): with the
// compositor gone that is the same end. Any other crash stays a crash: the handler is reset
// as it runs, and the fault comes again with the default action.
void onFatalSignal(int)
{
    // The connection that crashed may have seen the end a moment before this one.
    if (compositorGone(2000))
        endForCompositor();
}
#endif

} // namespace

void Platform::setScreenSaverRunning(bool value)
{
    running = value;
}

bool Platform::screenSaverRunning()
{
    return running;
}

bool Platform::setParent(WId child, HWND host)
{
    xcb_window_t childWindow = 0;
    xcb_window_t hostWindow = 0;
    xcb_connection_t *c = connection();
    if (!c || !toWindow(child, &childWindow) || !toWindow(host, &hostWindow))
        return false;
    // The child is usually Qt's own window, just created on Qt's connection; the server
    // may not have seen that request yet when ours arrives on another connection.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::sync();
    // The child goes to the top-left corner of the host's client area; checking the
    // request also flushes it, so the server has done it when we return.
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_reparent_window_checked(c, childWindow, hostWindow, 0, 0));
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

bool Platform::clientRect(HWND host, QRect *rect)
{
    *rect = QRect();
    xcb_window_t window = 0;
    xcb_connection_t *c = connection();
    if (!c || !toWindow(host, &window))
        return false;
    // Geometry alone would also answer for a pixmap; the attributes only for a window.
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, window);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, window);
    xcb_generic_error_t *attributesError = nullptr;
    xcb_generic_error_t *geometryError = nullptr;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(c, attributesCookie,
                                                                                    &attributesError);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, geometryCookie, &geometryError);
    const bool ok = attributes && geometry;
    // The border lies outside the width and height, as the frame does on other systems.
    if (ok)
        *rect = QRect(0, 0, geometry->width, geometry->height);
    std::free(attributes);
    std::free(geometry);
    std::free(attributesError);
    std::free(geometryError);
    return ok;
}

bool Platform::isWindowVisible(HWND host)
{
    xcb_window_t window = 0;
    xcb_connection_t *c = connection();
    if (!c || !toWindow(host, &window))
        return false;
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, window), &error);
    // Viewable: mapped, and every ancestor mapped too. A window that is gone gives an error.
    const bool visible = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    std::free(error);
    return visible;
}

HWND Platform::rootWindow()
{
    return sharedConnection().root();
}

bool Platform::watchWindow(HWND host, QObject *context,
                           const std::function<void(const QSize &)> &resized,
                           const std::function<void()> &destroyed)
{
    xcb_window_t window = 0;
    xcb_connection_t *c = watchConnection();
    if (!c || !context || !toWindow(host, &window))
        return false;
    // Structure events tell of every change of size and of the window's end. Other clients
    // may ask for them too, so this never takes anything away from the host's owner.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return false;
    }
    watches().append(QSharedPointer<Watch>(new Watch{window, context, resized, destroyed, QSize()}));
    if (!watchNotifier) {
        watchNotifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read,
                                            QCoreApplication::instance());
        QObject::connect(watchNotifier, &QSocketNotifier::activated, readWatchEvents);
    }
    // Events that came in while the request above was checked are queued already.
    readWatchEvents();
    return true;
}

bool Platform::quitOnTerminationSignals()
{
    if (signalSocket[0] != -1)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSocket) != 0)
        return false;
    QSocketNotifier *notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read,
                                                    QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(signalSocket[1], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

QCursor Platform::hiddenPointer()
{
    // For a blank cursor Qt's Wayland plugin (Qt 5.15 and 6.4 alike) only hides a cursor
    // image of its own, and never having shown one, it leaves the compositor's arrow over
    // the window; a cursor image with no opaque pixel hides it there.
    if (onWayland()) {
        QPixmap clear(16, 16);
        clear.fill(Qt::transparent);
        return QCursor(clear);
    }
    return QCursor(Qt::BlankCursor);
}

bool Platform::endWithCompositor()
{
#ifdef VANTREL_WAYLAND_CLIENT
    if (compositorWatch)
        return true;
    if (!onWayland() || !(compositorWatch = wl_display_connect(nullptr)))
        return false;
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    compositorGoneLine = "vantrel: the Wayland compositor \"" + (name.isEmpty() ? "wayland-0" : name)
                         + "\" has gone\n";
    // Nothing is asked on this connection, so nothing comes but its end.
    compositorSocket = wl_display_get_fd(compositorWatch);
    QSocketNotifier *notifier = new QSocketNotifier(compositorSocket, QSocketNotifier::Read,
                                                    QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        if (wl_display_dispatch(compositorWatch) < 0 || compositorGone())
            endForCompositor();
    });
    handlerBeforeWatch = qInstallMessageHandler(watchMessages);
    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT})
        ::sigaction(signal, &action, nullptr);
    return true;
#else
    return false;
#endif
}

bool Platform::canActivateWindows()
{
    return !onWayland();
}

void Platform::useSessionWindowSystem()
{
    // Qt would try X11 there and fail for want of a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
}

void Platform::useHandlesWindowSystem()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Inside another program's window Qt draws through EGL, not GLX: Mesa's software GLX
    // crashes when that window is destroyed during a frame (Qt 6 often draws one then, Qt 5
    // now and then).
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    // The host window is another program's and goes when it likes: a frame that was on its
    // way then meets a drawable that is gone, and the server's error for it is no fault of
    // ours. Such errors stay unsaid here (QT_LOGGING_RULES can still bring them back).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.warning=false"));
}
