#ifndef PLATFORM_H
#define PLATFORM_H

#include <QCursor>
#include <QRect>
#include <QWindow>
#include <QtGlobal>

#include <functional>

class QObject;

#ifdef Q_OS_WIN
#include <windows.h>
#else
// The native handle of a window of another program: an X11 window id here.
typedef quintptr HWND;
#endif

// The native window calls the saver needs; one implementation per system, one contract.
//
// Handles: a window handle carries 32 bits (an X11 window id, or a Windows HWND, which a
// 64-bit Windows program may also see sign-extended). 0, a value with other bits set above
// those 32, and a value that names no window (never one, or one already destroyed) are
// refused: the call changes nothing and answers false, and clientRect() gives an empty
// rectangle. A wide value is never cut down to the window that has the same low 32 bits.
// A handle of a window of another program is fine: every call works on it as on our own.
class Platform
{
public:
    // Tells the system whether a screen saver is running now.
    static void setScreenSaverRunning(bool running);
    // The value last told (X11 keeps it here; Windows asks the system, whose flag outlives
    // this process and is shared with every other program of the session).
    static bool screenSaverRunning();

    // Makes the native window `child` a real child of `host`: the system then names the host
    // as its parent, draws the child inside the host's client area, counts its position from
    // that area's top-left corner, and hides and moves it with the host. The child keeps its
    // size; the caller places it. False, and nothing changed, when either handle is refused,
    // when the host is the child itself or inside it, or when the system refuses.
    static bool setParent(WId child, HWND host);
    // The host's client area, left and top 0; false if it cannot be read.
    static bool clientRect(HWND host, QRect *rect);
    // True while the host and all its ancestors are shown; false for a handle that names no window.
    static bool isWindowVisible(HWND host);

    // The root window of the default screen, the desktop that all other windows lie on.
    static HWND rootWindow();
    // From now on the event loop calls `resized` with the host's new client size (device
    // pixels) whenever it changes and `destroyed` once the host is gone, for as long as
    // `context` lives. False if the host names no window, or where the system offers no
    // such watch (Windows); then nothing is ever called.
    static bool watchWindow(HWND host, QObject *context,
                            const std::function<void(const QSize &)> &resized,
                            const std::function<void()> &destroyed);
    // From now on SIGTERM, SIGINT and SIGHUP end the event loop as QCoreApplication::quit()
    // does (the loop returns 0) instead of killing the process; the handler itself only
    // writes to a socket that the loop reads. Call once, with the application object built.
    // False where the system has no such signals (Windows).
    static bool quitOnTerminationSignals();

    // A pointer that shows nothing, for a window that hides it. Call with the application
    // object built.
    static QCursor hiddenPointer();

    // From now on, as a Wayland client, the program ends itself when its compositor goes
    // (killed, crashed, the connection broken): one line on standard error and the exit code
    // 1, whichever thread of the toolkit notices first, and whatever the toolkit would have
    // done (Qt 5.15 ends with 1, Qt 6.8 with 255 and at times a crash on the way out). A
    // connection of its own to the compositor tells when that is: it ends with the
    // compositor. Call with the application object built. False when the application is no
    // Wayland client or the compositor cannot be reached (then nothing is watched).
    static bool endWithCompositor();

    // False where the window system keeps window activation to itself (Wayland: the
    // compositor decides what has the focus, and asking only brings a warning).
    static bool canActivateWindows();

    // Makes the application object, built after this call, a Wayland client when nothing
    // chose a platform and the session names a compositor but no X display (a Wayland
    // session without XWayland). Nothing to do on Windows.
    static void useSessionWindowSystem();

    // Makes the application object, built after this call, talk to the window system whose
    // windows the handles name (X11, whatever QT_QPA_PLATFORM says): a session may ask for
    // Wayland, where a host's X window cannot be drawn in. Under Qt 6 it also draws through
    // EGL there, unless the user chose otherwise. Nothing to do on Windows.
    static void useHandlesWindowSystem();
};

#endif // PLATFORM_H
