/*
 * Keeps one background window per output, in a map keyed by screen. The constructor fills the map
 * from the screens already present, and the screen signals then keep it in step. A change of
 * battery state goes to the windows in the map, while a window added later asks for the current
 * state itself.
 */
#include "BackgroundMode.h"

#include "BackgroundWindow.h"
#include "LayerShell.h"
#include "PowerSource.h"

#include <QGuiApplication>
#include <QScreen>

BackgroundMode::BackgroundMode(const SaverMode::BackgroundOptions &options)
    : options(options)
    , power(options.pauseOnBattery ? new PowerSource(this) : nullptr)
{
    if (power)
        connect(power, &PowerSource::onBatteryChanged, this, [this](bool onBattery) {
            for (auto &window : windows)
                window.second->setPaused(onBattery);
        });
    // Like any background, it outlives every output: one may come back.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    for (QScreen *screen : QGuiApplication::screens())
        add(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &BackgroundMode::add);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &BackgroundMode::remove);
}

BackgroundMode::~BackgroundMode() = default;

void BackgroundMode::add(QScreen *screen)
{
    if (!LayerShell::isOutput(screen) || windows.count(screen))
        return;
    std::unique_ptr<BackgroundWindow> &window = windows[screen];
    window.reset(new BackgroundWindow(screen, options));
    // Set before show(), so that a window added on battery draws no first frame. Without the pause
    // option power is null and the window starts unpaused.
    window->setPaused(power && power->onBattery());
    window->show();
}

void BackgroundMode::remove(QScreen *screen)
{
    // Gone at once: the toolkit would otherwise move the window to another output.
    windows.erase(screen);
}
