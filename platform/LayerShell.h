#ifndef LAYERSHELL_H
#define LAYERSHELL_H

#include <QString>

class QScreen;
class QWindow;

// The wlr-layer-shell protocol of wlroots compositors (sway, Hyprland, river, labwc,
// wayfire): windows that the compositor keeps on one of its layers of an output, such as the
// background beneath every other window.
class LayerShell
{
public:
    // Before the application object: asks the compositor the session names whether it offers
    // the layer shell, and if so makes the application, built after this call, its Wayland
    // client with layer surfaces for windows. False, with a one-line `problem`, when there is
    // no compositor to reach, when the platform chosen is not Wayland (X11), or when the
    // compositor has no layer shell.
    static bool prepare(QString *problem);

    // Makes `window`, not yet shown, a surface on the background layer of `screen`'s output,
    // anchored to all its edges: it takes the output's size, no keyboard or pointer input, and
    // leaves the output's whole area to other windows.
    static void makeBackground(QWindow *window, QScreen *screen);

    // False for a screen that stands for no output (Qt's placeholder while there is none).
    static bool isOutput(const QScreen *screen);
};

#endif // LAYERSHELL_H
