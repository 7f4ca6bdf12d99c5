#include "BackgroundWindow.h"

#include "LayerShell.h"
#include "SceneRenderer.h"

#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcBackground, "vantrel.background", QtInfoMsg)

} // namespace

BackgroundWindow::BackgroundWindow(QScreen *screen, const SaverMode::ModuleOptions &options)
    : SceneWindow(options)
    , outputName(screen->name())
{
    // Nothing until the compositor has shown the surface.
    frameTimer->stop();
    LayerShell::makeBackground(this, screen);
}

void BackgroundWindow::setPaused(bool pause)
{
    if (paused == pause)
        return;
    paused = pause;
    qCDebug(lcBackground, "%s %s at frame %lld", qPrintable(outputName), paused ? "paused" : "going on",
            frames);
    followState();
    if (!paused)
        update();
}

void BackgroundWindow::exposeEvent(QExposeEvent *event)
{
    followState();
    qCDebug(lcBackground, "%s %s at frame %lld", qPrintable(outputName),
            isExposed() ? "shown" : "hidden", frames);
    // A shown window draws at once (unless paused); a hidden one does not try.
    if (!paused)
        SceneWindow::exposeEvent(event);
}

void BackgroundWindow::paintGL()
{
    // A frame asked for before the pause came shows the frame the sea had reached: no step
    // and no count while paused.
    if (paused) {
        scene->paintAgain();
        return;
    }
    SceneWindow::paintGL();
    ++frames;
    qCDebug(lcBackground, "%s frame %lld", qPrintable(outputName), frames);
}

void BackgroundWindow::followState()
{
    if (isExposed() && !paused)
        frameTimer->start();
    else
        frameTimer->stop();
}
