#ifndef SAVERMODE_H
#define SAVERMODE_H

#include <QStringList>

// What the command line asks for, screen-saver style: /s runs full screen, /c (or nothing)
// configures, anything else previews inside the window named by the second argument.
// XScreenSaver's switches come first of all: -root or -window-id ID draws in the window
// the daemon (or its settings program) made for the saver. --background makes the sea the
// desktop's background on a Wayland compositor. --help (-h, /?) and --version ask for a text
// and nothing else.
class SaverMode
{
public:
    enum Kind { Configuration, FullScreen, Preview, Module, Background, Help, Version };

    // What XScreenSaver may pass to a module besides its window.
    struct ModuleOptions
    {
        int delay = 25000; // microseconds between frames: 40 frames a second
        bool fps = false;  // the frame-rate readout
    };

    // The background's options: the module's frame options, and the pause on battery.
    struct BackgroundOptions : ModuleOptions
    {
        bool pauseOnBattery = false; // no frames while the machine runs on battery
    };

    // `arguments` as QCoreApplication::arguments() gives them: the program's path first.
    static Kind fromArguments(const QStringList &arguments);

    // Preview mode's window: the argument after the switch as a decimal integer within the
    // signed 32-bit range, taken as its 32 bits (a handle written as a signed number keeps its bits).
    // Anything else gives 0, a handle that names no window. Without that argument, 0 and a
    // one-line `problem`; `problem` stays empty otherwise.
    static quint32 previewWindow(const QStringList &arguments, QString *problem);

    // Module mode's window: the id after the last -window-id (or --window-id), else
    // `environmentWindow`, the daemon's $XSCREENSAVER_WINDOW, unless that is empty. 0 when
    // neither names a window. An id that cannot be a window's gives 0 and a one-line
    // `problem`; `problem` stays empty otherwise.
    static quint32 moduleWindow(const QStringList &arguments, const QString &environmentWindow,
                                QString *problem);

    // Module mode's options, each in both dash forms: --delay MICROSECONDS, --fps, --no-fps,
    // and --visual ID, --install and --mono, which change nothing. False, with a one-line
    // `problem`, for an unknown option or a bad value; `problem` stays empty otherwise.
    static bool moduleOptions(const QStringList &arguments, ModuleOptions *options, QString *problem);

    // Background mode's options, after --background: --delay MICROSECONDS, --fps, --no-fps
    // (each also with one dash) and --pause-on-battery. False, with a one-line `problem`, for
    // anything else or a bad value; `problem` stays empty otherwise.
    static bool backgroundOptions(const QStringList &arguments, BackgroundOptions *options,
                                  QString *problem);

    // A window id as X programs write it: decimal, or hexadecimal after 0x. False for
    // anything else, for 0 (no window) and for numbers beyond 32 bits.
    static bool parseWindowId(const QString &text, quint32 *id);
};

#endif // SAVERMODE_H
