#include "Platform.h"

#include <atomic>

namespace {
// X11 has no system-wide flag of this kind; the saver keeps its own.
std::atomic<bool> running{false};
} // namespace

void Platform::setScreenSaverRunning(bool value)
{
    running = value;
}

bool Platform::screenSaverRunning()
{
    return running;
}

bool Platform::setParent(WId, HWND)
{
    return false;
}

bool Platform::clientRect(HWND, QRect *rect)
{
    *rect = QRect();
    return false;
}

bool Platform::isWindowVisible(HWND)
{
    return false;
}
