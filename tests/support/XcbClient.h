#ifndef XCBCLIENT_H
#define XCBCLIENT_H

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QtGlobal>

struct xcb_connection_t;

// Another X client, as a host program would be: plain windows on a connection of its own.
// Every request waits until the server has carried it out, so what other connections see
// next already includes it. Closing the connection takes all its windows with it.
class XcbClient
{
public:
    // On `display`, or on $DISPLAY when that is empty.
    explicit XcbClient(const QByteArray &display = QByteArray());
    ~XcbClient();

    XcbClient(const XcbClient &) = delete;
    XcbClient &operator=(const XcbClient &) = delete;

    bool isConnected() const;
    quint32 root() const;

    // An InputOutput window painted in one colour, left unmapped.
    quint32 createWindow(quint32 parent, const QRect &geometry, int borderWidth = 0);
    // An InputOnly window: mapped, it counts as visible, yet nothing can be drawn in it.
    quint32 createInputOnlyWindow(quint32 parent, const QRect &geometry);
    quint32 createPixmap(const QSize &size);
    // An id from our own range that names nothing, and never will unless we create it.
    quint32 unusedId();

    void map(quint32 window);
    void unmap(quint32 window);
    void destroy(quint32 window);
    void resize(quint32 window, const QSize &size);

    // 0 when the window does not exist.
    quint32 parentOf(quint32 window);
    QList<quint32> childrenOf(quint32 window);
    // Position in the parent and size without the border; null when it cannot be read.
    QRect geometryOf(quint32 window);
    bool isViewable(quint32 window);
    // The child of `window` that holds the pointer; 0 when there is none.
    quint32 childUnderPointer(quint32 window);
    // The innermost window that holds the pointer (the root when no other does).
    quint32 windowUnderPointer();
    // Where the pointer is, in the coordinates of `window` (of the root by default).
    QPoint pointerIn(quint32 window = 0);
    // The server's time (its clock in milliseconds, as its events carry it) once all sent
    // before has been carried out: a mark between what happened before and what comes after.
    quint32 serverTime();
    // The pixels the window shows, children included; empty when it cannot be read.
    QByteArray grab(quint32 window);

    // The ways a host stops being visible, as a QTest data column "loss" (int).
    enum HostLoss { UnmapHost, UnmapAncestor, DestroyHost, DestroyAncestor };
    static void addHostLossRows();
    void loseHost(quint32 host, quint32 ancestor, int loss);

private:
    void sync();

    xcb_connection_t *connection;
    quint32 rootWindow;
    quint32 rootVisual;
    // An unmapped window of our own whose property changes tell the server's time.
    quint32 clockWindow = 0;
};

#endif // XCBCLIENT_H
