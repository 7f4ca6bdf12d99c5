#ifdef VANTREL_BACKGROUND
#include "BackgroundMode.h"
#include "LayerShell.h"
#endif
#include "DisplayGuard.h"
#include "Platform.h"
#include "Qt1.h"
#include "QtDialogSettings.h"
#include "Qt2.h"
#include "QtModule.h"
#include "SaverMode.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One saver window per screen, in screen order, each covering its screen.
void showFullScreenWindows(std::vector<std::unique_ptr<Qt1>> &windows)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        windows.emplace_back(new Qt1);
        Qt1 *window = windows.back().get();
        const QRect area = screen->geometry();
        window->move(area.topLeft());
        // Without a window manager nobody carries out the full-screen request; a window
        // that already has its screen's size covers it either way.
        window->resize(area.size());
        if (Platform::canActivateWindows()) {
            window->showFullScreen();
        } else {
            // showFullScreen() without its request for the focus, which the compositor
            // grants by itself.
            window->setWindowState(window->windowState() | Qt::WindowFullScreen);
            window->show();
        }
    }
}

const char usage[] =
    "usage: vantrel [/c | /s | /p HANDLE | --root [OPTION...] | --window-id ID [OPTION...]\n"
    "               | --background [OPTION...] [--pause-on-battery]]\n"
    "  (nothing), /c    the settings dialog\n"
    "  /s               full screen on every screen until a key, a click or mouse movement\n"
    "  /p HANDLE        a preview inside window HANDLE (decimal) until it is hidden\n"
    "  --root           XScreenSaver module: draws in $XSCREENSAVER_WINDOW, or over the\n"
    "                   whole screen without it, until SIGTERM or the window's end\n"
    "  --window-id ID   the same in window ID (decimal, or hexadecimal after 0x)\n"
    "  --background     the desktop's background on every output of a Wayland compositor\n"
    "                   with the layer shell (sway, Hyprland, river, labwc, wayfire)\n"
    "  --help, -h, /?   this text;  --version  the version\n"
    "module and background options (also with one dash):\n"
    "  --delay MICROSECONDS  time between frames (25000: 40 frames a second)\n"
    "  --fps, --no-fps       the frame-rate readout in the lower-left corner, or none\n"
    "  --visual ID, --install, --mono   accepted and ignored (module only)\n"
    "  --pause-on-battery    (background only) no frames while the machine runs on battery\n";

// --help and --version: the text on standard output, and the end.
int answer(SaverMode::Kind kind)
{
    if (kind == SaverMode::Version)
        std::printf("vantrel %s\n", VANTREL_VERSION);
    else
        std::fputs(usage, stdout);
    return 0;
}

// A command line the program cannot follow: the problem in one line, the usage, exit code 2.
int refuse(const QString &problem)
{
    std::fprintf(stderr, "vantrel: %s\n%s", qPrintable(problem), usage);
    return 2;
}

// The window handle type holds X window ids as well as Windows handles.
HWND toHandle(quint32 number)
{
    return reinterpret_cast<HWND>(quintptr(number));
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided before the application object: --help and --version need no display, and the
    // embedded modes must reach the window system of the handles they are given.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const SaverMode::Kind early = SaverMode::fromArguments(given);
    if (early == SaverMode::Help || early == SaverMode::Version)
        return answer(early);
    SaverMode::BackgroundOptions backgroundOptions;
    if (early == SaverMode::Background) {
        QString problem;
        if (!SaverMode::backgroundOptions(given, &backgroundOptions, &problem))
            return refuse(problem);
#ifdef VANTREL_BACKGROUND
        if (!LayerShell::prepare(&problem)) {
            std::fprintf(stderr, "vantrel: %s\n", qPrintable(problem));
            return 1;
        }
#else
        std::fputs(
            "vantrel: --background is not in this build: it needs LayerShellQt for Qt " QT_VERSION_STR
            ", which was not found\n",
            stderr);
        return 1;
#endif
    } else if (early == SaverMode::Module || early == SaverMode::Preview) {
        Platform::useHandlesWindowSystem();
    } else {
        Platform::useSessionWindowSystem();
    }
    DisplayGuard guard(argc, argv);
    QApplication app(argc, argv);
    guard.release();
    // Whatever the toolkit would do, a lost compositor ends the program with one line.
    Platform::endWithCompositor();
    const QStringList arguments = QCoreApplication::arguments();
    // Each mode's window belongs to main, and goes before the application object.
    std::vector<std::unique_ptr<Qt1>> fullScreenWindows;
    std::unique_ptr<QtDialogSettings> settingsDialog;
    std::unique_ptr<Qt2> preview;
    std::unique_ptr<QtModule> module;
#ifdef VANTREL_BACKGROUND
    std::unique_ptr<BackgroundMode> background;
#endif

    const SaverMode::Kind kind = SaverMode::fromArguments(arguments);
    switch (kind) {
    case SaverMode::Help:
    case SaverMode::Version: // after toolkit options such as -display
        return answer(kind);
    case SaverMode::FullScreen:
        showFullScreenWindows(fullScreenWindows);
        break;
    case SaverMode::Configuration:
        settingsDialog.reset(new QtDialogSettings);
        settingsDialog->show();
        break;
    case SaverMode::Preview: {
        // Without a window to draw in there is nothing to show, and nothing would ever end
        // the event loop: say so and stop.
        QString problem;
        const quint32 number = SaverMode::previewWindow(arguments, &problem);
        if (!problem.isEmpty())
            return refuse(problem);
        preview.reset(new Qt2(toHandle(number)));
        preview->show();
        break;
    }
    case SaverMode::Module: {
        QString problem;
        const quint32 number = SaverMode::moduleWindow(
            arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"), &problem);
        SaverMode::ModuleOptions options;
        if (problem.isEmpty())
            SaverMode::moduleOptions(arguments, &options, &problem);
        if (!problem.isEmpty())
            return refuse(problem);
        // The daemon ends its modules with SIGTERM; that is an ordinary end here.
        Platform::quitOnTerminationSignals();
        module.reset(new QtModule(number ? toHandle(number) : Platform::rootWindow(), options));
        if (!module->hasHost()) {
            std::fprintf(stderr, "vantrel: there is no window 0x%x to draw in\n", number);
            return 1;
        }
        module->show();
        break;
    }
    case SaverMode::Background:
#ifdef VANTREL_BACKGROUND
        // Killed like any background: SIGTERM is an ordinary end.
        Platform::quitOnTerminationSignals();
        background.reset(new BackgroundMode(backgroundOptions));
#endif
        break;
    }

    const int result = app.exec();
    // The dialog goes before any other window, while the application is still whole; the
    // full-screen windows go in screen order.
    settingsDialog.reset();
    preview.reset();
    module.reset();
#ifdef VANTREL_BACKGROUND
    background.reset();
#endif
    for (std::unique_ptr<Qt1> &window : fullScreenWindows)
        window.reset();
    return result;
}
