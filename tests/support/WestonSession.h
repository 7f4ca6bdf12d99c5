#ifndef WESTONSESSION_H
#define WESTONSESSION_H

#include "CompositorProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A weston of the test's own on its headless backend, with a runtime directory of its own
// that its clients share: a compositor with no layer shell (wlr-layer-shell is wlroots').
// Ended with the object, and with the test process however that ends.
class WestonSession
{
public:
    // True when weston is installed.
    static bool installed();

    // Starts weston and waits until it listens. False, with the reason on standard error,
    // if not.
    bool start();
    // The environment of this process for a Qt client of the compositor.
    QProcessEnvironment clientEnvironment() const;

    CompositorProcess weston;

private:
    QTemporaryDir dir;
};

#endif // WESTONSESSION_H
