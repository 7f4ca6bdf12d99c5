#ifndef WINNATIVE_H
#define WINNATIVE_H

#include <windows.h>

// The user32 calls the saver makes on Windows, in Win32 terms only (no Qt), so that they
// build and run on their own. Platform.h's Windows side is a thin adapter over these and
// states what they promise.
class WinNative
{
public:
    static void setScreenSaverRunning(bool running);
    static bool screenSaverRunning();

    static bool setParent(HWND child, HWND host);
    // On failure the rectangle is all zeros.
    static bool clientRect(HWND host, RECT *rect);
    static bool isWindowVisible(HWND host);
    static HWND desktopWindow();

    // The handle as the system takes it, or null for 0 and for a value wider than 32 bits,
    // which the system would cut down to whatever window has the same low 32 bits.
    static HWND window(HWND handle);
};

#endif // WINNATIVE_H
