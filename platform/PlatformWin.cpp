/*
 * Carries out the Platform calls on Windows by handing window and screen saver work to WinNative,
 * which refuses bad handles. Calls about termination signals, compositors or watched windows have
 * nothing to act on here and answer false at once.
 */
#include "Platform.h"

#include "WinNative.h"

void Platform::setScreenSaverRunning(bool running)
{
    WinNative::setScreenSaverRunning(running);
}

bool Platform::screenSaverRunning()
{
    return WinNative::screenSaverRunning();
}

bool Platform::setParent(WId child, HWND host)
{
    // The cast keeps all the bits of the id, so WinNative can still refuse a value too wide for a
    // handle.
    return WinNative::setParent(reinterpret_cast<HWND>(child), host);
}

bool Platform::clientRect(HWND host, QRect *rect)
{
    RECT r;
    // A client area starts at 0,0, so right and bottom are its width and height: 800 by 600 gives
    // QRect(0, 0, 800, 600).
    const bool ok = WinNative::clientRect(host, &r);
    *rect = ok ? QRect(0, 0, r.right, r.bottom) : QRect();
    return ok;
}

bool Platform::isWindowVisible(HWND host)
{
    return WinNative::isWindowVisible(host);
}

HWND Platform::rootWindow()
{
    return WinNative::desktopWindow();
}

bool Platform::watchWindow(HWND, QObject *, const std::function<void(const QSize &)> &,
                           const std::function<void()> &)
{
    // Nothing on Windows asks a saver to follow a window of another program.
    return false;
}

bool Platform::quitOnTerminationSignals()
{
    return false;
}

QCursor Platform::hiddenPointer()
{
    return QCursor(Qt::BlankCursor);
}

bool Platform::endWithCompositor()
{
    // Windows has no compositor that can go while the program runs.
    return false;
}

bool Platform::canActivateWindows()
{
    return true;
}

void Platform::useSessionWindowSystem() { }

void Platform::useHandlesWindowSystem() { }
