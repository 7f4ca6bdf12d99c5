#ifndef BACKGROUNDWINDOW_H
#define BACKGROUNDWINDOW_H

#include "SceneWindow.h"

class QScreen;

// The sea as the background of one output: a surface on the compositor's background layer,
// beneath every window, that draws only while the compositor shows some of it. A covered or
// switched-off output sends no frame callbacks, which leaves the window unexposed: its timer
// rests until the compositor shows it again. Paused, it rests as well.
//
// Each frame is noted, with the output's name and the count so far, and so is the window's
// end (its output gone), in the logging category
// "vantrel.background" (QT_LOGGING_RULES="vantrel.background.debug=true").
class BackgroundWindow : public SceneWindow
{
    Q_OBJECT

public:
    BackgroundWindow(QScreen *screen, const SaverMode::ModuleOptions &options);
    ~BackgroundWindow() override;

    // Paused, it draws nothing, whatever the compositor shows.
    void setPaused(bool paused);

protected:
    void exposeEvent(QExposeEvent *event) override;
    bool event(QEvent *event) override;
    void paintGL() override;

private:
    // The timer runs while the window is shown and not paused.
    void followState();

    QString outputName;
    qint64 frames = 0;
    bool paused = false;
};

#endif // BACKGROUNDWINDOW_H
