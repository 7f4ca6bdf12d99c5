#include "Platform.h"

void Platform::setScreenSaverRunning(bool running)
{
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, nullptr, 0);
}

bool Platform::screenSaverRunning()
{
    BOOL running = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

bool Platform::setParent(WId child, HWND host)
{
    return SetParent(reinterpret_cast<HWND>(child), host) != nullptr;
}

bool Platform::clientRect(HWND host, QRect *rect)
{
    RECT r = {0, 0, 0, 0};
    const bool ok = GetClientRect(host, &r) != FALSE;
    *rect = QRect(0, 0, r.right, r.bottom);
    return ok;
}

bool Platform::isWindowVisible(HWND host)
{
    return IsWindowVisible(host) != FALSE;
}

HWND Platform::rootWindow()
{
    return GetDesktopWindow();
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
