/*
 * Makes and inspects X windows over a connection of its own, waiting for the server at each step
 * so that a test can look at the result from elsewhere. The constructor connects and stores the
 * root and visual of the first screen, on which the other methods build, so isConnected() has to
 * be asked first. Methods that change a window end in sync(); those that read wait for a reply and
 * free it. Errors are not reported: a failed read gives 0, false or an empty value, and a failed
 * creation still returns its id.
 */
#include "XcbClient.h"

#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

XcbClient::XcbClient(const QByteArray &display)
    : connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
    , rootWindow(0)
    , rootVisual(0)
{
    // The tests start and end child processes; a SIGCHLD in the middle of the handshake
    // breaks the connection, so try again a few times.
    for (int attempt = 0; attempt < 5 && xcb_connection_has_error(connection); ++attempt) {
        // xcb_connect returns an object even when it fails, so each failed one is released before
        // the next try. With the first connect above, that makes six tries at most.
        xcb_disconnect(connection);
        connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    }
    // A failed connection has no setup data to read a screen from. Leaving here keeps rootWindow
    // at 0, which is what isConnected() tests.
    if (xcb_connection_has_error(connection))
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    rootWindow = screen->root;
    rootVisual = screen->root_visual;
}

XcbClient::~XcbClient()
{
    xcb_disconnect(connection);
}

bool XcbClient::isConnected() const
{
    // Tells how the constructor ended, not how the connection is now: a connection lost later
    // still counts as connected.
    return rootWindow != 0;
}

quint32 XcbClient::root() const
{
    return rootWindow;
}

quint32 XcbClient::createWindow(quint32 parent, const QRect &geometry, int borderWidth)
{
    const xcb_window_t window = xcb_generate_id(connection);
    // The values must stand in the order of their mask bits: the background pixel comes before the
    // border pixel.
    const uint32_t values[] = {0x203040u, 0xc0c0c0u};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parent, qint16(geometry.x()),
                      qint16(geometry.y()), quint16(geometry.width()), quint16(geometry.height()),
                      quint16(borderWidth), XCB_WINDOW_CLASS_INPUT_OUTPUT, rootVisual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL, values);
    sync();
    return window;
}

quint32 XcbClient::createInputOnlyWindow(quint32 parent, const QRect &geometry)
{
    const xcb_window_t window = xcb_generate_id(connection);
    // The server refuses an InputOnly window with a depth or a border width other than 0.
    xcb_create_window(connection, 0, window, parent, qint16(geometry.x()), qint16(geometry.y()),
                      quint16(geometry.width()), quint16(geometry.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    sync();
    return window;
}

quint32 XcbClient::createPixmap(const QSize &size)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The root only tells the server which screen the pixmap is for; the depth is the root's, so
    // the two can be copied to each other.
    xcb_create_pixmap(connection, screen->root_depth, pixmap, rootWindow, quint16(size.width()),
                      quint16(size.height()));
    sync();
    return pixmap;
}

quint32 XcbClient::unusedId()
{
    return xcb_generate_id(connection);
}

void XcbClient::map(quint32 window)
{
    xcb_map_window(connection, window);
    sync();
}

void XcbClient::unmap(quint32 window)
{
    xcb_unmap_window(connection, window);
    sync();
}

void XcbClient::destroy(quint32 window)
{
    xcb_destroy_window(connection, window);
    sync();
}

void XcbClient::resize(quint32 window, const QSize &size)
{
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

quint32 XcbClient::parentOf(quint32 window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window),
                                                        nullptr);
    // No reply comes for a window that does not exist. The root has no parent either, so 0 does
    // not tell these two cases apart.
    const quint32 parent = tree ? tree->parent : 0;
    std::free(tree);
    return parent;
}

QList<quint32> XcbClient::childrenOf(quint32 window)
{
    QList<quint32> children;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window),
                                                        nullptr);
    if (tree) {
        // The ids lie inside the reply, in stacking order from the bottom up, and have to be
        // copied before it is freed.
        const xcb_window_t *ids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            children.append(ids[i]);
    }
    std::free(tree);
    return children;
}

QRect XcbClient::geometryOf(quint32 window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, window), nullptr);
    QRect rect;
    if (geometry)
        rect = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    std::free(geometry);
    return rect;
}

bool XcbClient::isViewable(quint32 window)
{
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // A mapped window below an unmapped ancestor is unviewable, not viewable, so this turns false
    // for UnmapAncestor as well as for UnmapHost.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

quint32 XcbClient::childUnderPointer(quint32 window)
{
    xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, window), nullptr);
    const quint32 child = pointer ? pointer->child : 0;
    std::free(pointer);
    return child;
}

quint32 XcbClient::windowUnderPointer()
{
    quint32 window = rootWindow;
    // Goes down one level with each round trip and stops where no child holds the pointer. A
    // pointer that moves meanwhile can lead to a window it has already left.
    while (const quint32 child = childUnderPointer(window))
        window = child;
    return window;
}

QPoint XcbClient::pointerIn(quint32 window)
{
    xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, window ? window : rootWindow), nullptr);
    // A failed query gives (0, 0), the same as a pointer in the window's top left corner.
    const QPoint at = pointer ? QPoint(pointer->win_x, pointer->win_y) : QPoint();
    std::free(pointer);
    return at;
}

quint32 XcbClient::serverTime()
{
    // A change of a property is reported with the server's time, to whoever asked to hear of
    // it: here that is only this connection, and only for this window.
    if (!clockWindow) {
        clockWindow = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, 0, clockWindow, rootWindow, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    // Appending nothing leaves the property as it was, yet the server still reports a change, so
    // repeated calls do not make it grow.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, clockWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 0, nullptr);
    // Waiting for an event does not send what is still buffered; without the flush the loop could
    // wait forever.
    xcb_flush(connection);
    // Anything else queued here (errors of requests whose replies were not kept) is of no use.
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // The top bit only marks events sent by another client, so it is masked out before the
        // type is compared.
        const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                          && change->window == clockWindow;
        const quint32 time = ours ? change->time : 0;
        std::free(event);
        if (ours)
            return time;
    }
    // Reached only when the connection fails, as the wait then returns null.
    return 0;
}

QByteArray XcbClient::grab(quint32 window)
{
    const QRect geometry = geometryOf(window);
    if (geometry.isNull())
        return QByteArray();
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, quint16(geometry.width()),
                      quint16(geometry.height()), ~0u),
        nullptr);
    QByteArray pixels;
    if (image)
        pixels = QByteArray(reinterpret_cast<const char *>(xcb_get_image_data(image)),
                            xcb_get_image_data_length(image));
    std::free(image);
    return pixels;
}

void XcbClient::sync()
{
    // A round trip: the reply comes only after everything sent before it is done.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void XcbClient::addHostLossRows()
{
    // The column has to exist before the rows. The values go in as int, so that the enum needs no
    // registration as a metatype; loseHost() turns them back.
    QTest::addColumn<int>("loss");
    QTest::newRow("host unmapped") << int(UnmapHost);
    QTest::newRow("ancestor unmapped") << int(UnmapAncestor);
    QTest::newRow("host destroyed") << int(DestroyHost);
    QTest::newRow("ancestor destroyed") << int(DestroyAncestor);
}

void XcbClient::loseHost(quint32 host, quint32 ancestor, int loss)
{
    switch (HostLoss(loss)) {
    case UnmapHost:
        unmap(host);
        break;
    case UnmapAncestor:
        unmap(ancestor);
        break;
    case DestroyHost:
        destroy(host);
        break;
    case DestroyAncestor:
        destroy(ancestor);
        break;
    }
}
