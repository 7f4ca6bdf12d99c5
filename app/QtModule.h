#ifndef QTMODULE_H
#define QTMODULE_H

#include "Platform.h"
#include "QtVantrel.h"
#include "SaverMode.h"

#include <QScopedPointer>

class FrameRateReadout;

// The window of module mode: drawn inside a window that a screen-saver daemon (or its
// settings program) made for it, covering that window at every size it takes. Input changes
// nothing; the program ends when the host window is destroyed or the daemon says so. The
// daemon's options set the time between frames and switch the frame-rate readout on.
class QtModule : public QtVantrel
{
    Q_OBJECT

public:
    explicit QtModule(const HWND &hostWindow,
                      const SaverMode::ModuleOptions &options = SaverMode::ModuleOptions(),
                      QWidget *parent = nullptr);
    ~QtModule() override;

    // False when the handle names no window, or one that takes no drawing: there is nothing
    // to draw in, and the view must not be shown.
    bool hasHost() const;

protected:
    void paintGL() override;

private:
    HWND hostWindow;
    bool hostFound;
    // Null unless the readout was asked for.
    QScopedPointer<FrameRateReadout> readout;
};

#endif // QTMODULE_H
