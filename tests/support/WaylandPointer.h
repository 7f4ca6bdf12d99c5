#ifndef WAYLANDPOINTER_H
#define WAYLANDPOINTER_H

#include "ChildProgram.h"

#include <QPoint>
#include <QRect>
#include <QString>

class SwaySession;

// A real pointer on a wlroots compositor's seat, which has none on a headless session: a
// virtual pointer device made by the tests' own client of the virtual-pointer protocol.
// The device exists from start() until the object goes. A client of the compositor sees it
// once its own seat has picked it up (WaylandProtocolLog tells when).
class WaylandPointer
{
public:
    WaylandPointer();
    // False when the device could not be made.
    bool start(const SwaySession &session);
    // The pointer to `at` in layout coordinates; true once the compositor has handled it.
    bool moveTo(const QPoint &at);
    bool moveBy(int dx, int dy);
    // A left click where the pointer is.
    bool click();

private:
    bool command(const QString &line);
    ChildProgram client;
    QRect layout;
};

#endif // WAYLANDPOINTER_H
