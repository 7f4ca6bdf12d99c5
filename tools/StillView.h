#ifndef STILLVIEW_H
#define STILLVIEW_H

#include "QtVantrel.h"

#include <QImage>

// The scene view drawn off screen, one frame after another as the saver draws them, for a
// picture of a given frame.
class StillView : public QtVantrel
{
public:
    explicit StillView(const QSize &size);

    // Draws frames until `number` (counted from 1) and returns that one; nothing when the
    // view has no GL or is past that frame.
    QImage frame(int number);

protected:
    void paintGL() override;

private:
    int painted = 0;
};

#endif // STILLVIEW_H
