#include "LayerShell.h"

#include <LayerShellQt/Shell>
#include <LayerShellQt/Window>

#include <QScreen>
#include <QWindow>

#include <cstring>

#include <wayland-client.h>

namespace {

const char layerShellInterface[] = "zwlr_layer_shell_v1";

void noteGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, layerShellInterface) == 0)
        *static_cast<bool *>(data) = true;
}

void forgetGlobal(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {noteGlobal, forgetGlobal};

// The compositor's name as libwayland-client looks it up.
QString compositorName()
{
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    return name.isEmpty() ? QStringLiteral("wayland-0") : name;
}

} // namespace

bool LayerShell::prepare(QString *problem)
{
    problem->clear();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("wayland")) {
        *problem = QStringLiteral("the background needs a Wayland compositor with the layer shell, "
                                  "and QT_QPA_PLATFORM asks for \"%1\"")
                       .arg(QString::fromLocal8Bit(platform));
        return false;
    }
    // A connection of its own, asked once and closed: the toolkit's comes later.
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        *problem = QStringLiteral("the background needs a Wayland compositor with the layer shell, "
                                  "and \"%1\" cannot be reached")
                       .arg(compositorName());
        return false;
    }
    bool offered = false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered || !offered) {
        *problem = QStringLiteral("the Wayland compositor \"%1\" has no layer shell (%2): it cannot "
                                  "put a background beneath its windows")
                       .arg(compositorName(), QLatin1String(layerShellInterface));
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "wayland");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5's windows all take the shell the environment names; Qt 6's are made layer
    // surfaces one by one.
    LayerShellQt::Shell::useLayerShell();
#endif
    return true;
}

void LayerShell::makeBackground(QWindow *window, QScreen *screen)
{
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    LayerShellQt::Window *layer = LayerShellQt::Window::get(window);
    layer->setLayer(LayerShellQt::Window::LayerBackground);
    layer->setAnchors(LayerShellQt::Window::Anchors(
        LayerShellQt::Window::AnchorTop | LayerShellQt::Window::AnchorBottom
        | LayerShellQt::Window::AnchorLeft | LayerShellQt::Window::AnchorRight));
    layer->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityNone);
    // -1: not moved aside for other surfaces' exclusive zones, and none of its own.
    layer->setExclusiveZone(-1);
    layer->setScope(QStringLiteral("wallpaper"));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    layer->setDesiredOutput(screen);
#else
    layer->setScreenConfiguration(LayerShellQt::Window::ScreenFromQWindow);
    // An output that goes takes its window with it; the program, not the library, ends it.
    layer->setCloseOnDismissed(false);
#endif
    // No pointer input either: an empty input region.
    window->setFlag(Qt::WindowTransparentForInput);
}

bool LayerShell::isOutput(const QScreen *screen)
{
    return screen && !screen->geometry().isEmpty() && !screen->name().isEmpty();
}
