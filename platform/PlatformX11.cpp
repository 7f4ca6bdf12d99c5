#include "Platform.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <limits>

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
        : connection(xcb_connect(nullptr, nullptr))
    {
    }

    ~Connection()
    {
        xcb_disconnect(connection);
    }

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Null when there is no usable display.
    xcb_connection_t *get() const
    {
        return xcb_connection_has_error(connection) ? nullptr : connection;
    }

private:
    xcb_connection_t *connection;
};

xcb_connection_t *connection()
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
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_reparent_window_checked(c, childWindow, hostWindow, 0, 0));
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
    const xcb_get_window_attributes_cookie_t attributesCookie =
        xcb_get_window_attributes(c, window);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, window);
    xcb_generic_error_t *attributesError = nullptr;
    xcb_generic_error_t *geometryError = nullptr;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, attributesCookie, &attributesError);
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
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
    // Viewable: mapped, and every ancestor mapped too. A window that is gone gives an error.
    const bool visible = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    std::free(error);
    return visible;
}
