#ifndef WAYLANDKEYBOARD_H
#define WAYLANDKEYBOARD_H

#include "ChildProgram.h"

#include <QByteArray>

class SwaySession;

// A real keyboard on a wlroots compositor's seat, which has none on a headless session:
// wtype's virtual keyboard, made at start() and waiting for its text. One at a time: the
// seat has no other keyboard. A client of the compositor sees it once its own seat has
// picked it up (WaylandProtocolLog tells when); keys typed before that are lost to it.
class WaylandKeyboard
{
public:
    WaylandKeyboard();
    // False, with the reason on standard error, when wtype could not start or its keyboard
    // did not reach the seat.
    bool start(const SwaySession &session);
    // Still there, waiting for its text.
    bool waiting() const;
    // Types `text`, a key a character ("\x1b" is Escape, "\n" Return), and ends wtype; true
    // once it has typed it all and its keyboard has left the seat again.
    bool type(const QByteArray &text);

private:
    ChildProgram wtype;
    const SwaySession *session = nullptr;
};

#endif // WAYLANDKEYBOARD_H
