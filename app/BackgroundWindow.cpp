#include "BackgroundWindow.h"

#include "LayerShell.h"

#include <QEvent>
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

BackgroundWindow::~BackgroundWindow()
{
    qCDebug(lcBackground, "%s gone at frame %lld", qPrintable(outputName), frames);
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

bool BackgroundWindow::event(QEvent *event)
{
    // While paused no frame is drawn, neither one asked for before the pause came nor one
    // for an exposure (Qt 6 paints those at once): the surface goes on showing the last.
    if (paused && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint))
        return true;
    return SceneWindow::event(event);
}

void BackgroundWindow::paintGL()
{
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
