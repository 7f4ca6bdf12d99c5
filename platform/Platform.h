#ifndef PLATFORM_H
#define PLATFORM_H

#include <QRect>
#include <QWindow>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
// The native handle of a window of another program: an X11 window id here.
typedef quintptr HWND;
#endif

// The native window calls the saver needs; one implementation per system.
class Platform
{
public:
    // Tells the system whether a screen saver is running now.
    static void setScreenSaverRunning(bool running);
    // The value last told (X11 keeps it here; Windows asks the system).
    static bool screenSaverRunning();

    // Makes the native window `child` a child of `host`, so it is drawn inside it.
    static bool setParent(WId child, HWND host);
    // The host's client area, left and top 0; false if it cannot be read.
    static bool clientRect(HWND host, QRect *rect);
    // True while the host and all its ancestors are shown; false for a handle that names no window.
    static bool isWindowVisible(HWND host);
};

#endif // PLATFORM_H
