#include "WinNative.h"

#include <cstdint>

void WinNative::setScreenSaverRunning(bool running)
{
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, nullptr, 0);
}

bool WinNative::screenSaverRunning()
{
    BOOL running = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

HWND WinNative::window(HWND handle)
{
    // Window handles carry 32 bits; a 64-bit program may also see one sign-extended.
    const std::uint64_t value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uint64_t high = value >> 32;
    const bool signExtended = high == 0xffffffffu && (value & 0x80000000u) != 0;
    if (value == 0 || (high != 0 && !signExtended))
        return nullptr;
    return handle;
}

bool WinNative::setParent(HWND child, HWND host)
{
    child = window(child);
    host = window(host);
    // SetParent with no host would make the child a top-level window and report success.
    if (!child || !host || !IsWindow(child) || !IsWindow(host))
        return false;
    // SetParent leaves the style alone; only WS_CHILD makes GetParent answer the host and
    // keeps the window inside the host's client area, as a child is.
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    SetWindowLongPtrW(child, GWL_STYLE, (style | WS_CHILD) & ~LONG_PTR(WS_POPUP));
    if (!SetParent(child, host)) {
        SetWindowLongPtrW(child, GWL_STYLE, style);
        return false;
    }
    return true;
}

bool WinNative::clientRect(HWND host, RECT *rect)
{
    *rect = RECT{0, 0, 0, 0};
    host = window(host);
    if (!host || !GetClientRect(host, rect)) {
        *rect = RECT{0, 0, 0, 0};
        return false;
    }
    return true;
}

bool WinNative::isWindowVisible(HWND host)
{
    host = window(host);
    return host && IsWindowVisible(host) != FALSE;
}

HWND WinNative::desktopWindow()
{
    return GetDesktopWindow();
}
