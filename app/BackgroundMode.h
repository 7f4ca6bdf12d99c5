#ifndef BACKGROUNDMODE_H
#define BACKGROUNDMODE_H

#include "SaverMode.h"

#include <QObject>

#include <map>
#include <memory>

class BackgroundWindow;
class PowerSource;
class QScreen;

// The sea as the desktop's background on a wlroots compositor: a BackgroundWindow on every
// output, following the outputs as they come and go. With the pause on battery, no output
// draws while the machine runs on battery.
class BackgroundMode : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundMode(const SaverMode::BackgroundOptions &options);
    ~BackgroundMode() override;

private:
    void add(QScreen *screen);
    void remove(QScreen *screen);

    SaverMode::BackgroundOptions options;
    // Only with the pause on battery.
    PowerSource *power;
    std::map<QScreen *, std::unique_ptr<BackgroundWindow>> windows;
};

#endif // BACKGROUNDMODE_H
