#ifndef WAYLANDKEYBOARD_H
#define WAYLANDKEYBOARD_H

#include "ChildProgram.h"

#include <QByteArray>

class SwaySession;

// A real keyboard on a wlroots compositor's seat, which has none on a headless session:
// wtype's virtual keyboard, made at start() and waiting for its text. A client of the
// compositor sees it once its own seat has picked it up (WaylandProtocolLog tells when);
// keys typed before that are lost to it.
class WaylandKeyboard
{
public:
    WaylandKeyboard();
    // False when wtype could not start.
    bool start(const SwaySession &session);
    // Types `text`, a key a character ("\x1b" is Escape, "\n" Return), and ends wtype; true
    // once it has typed it all.
    bool type(const QByteArray &text);

private:
    ChildProgram wtype;
};

#endif // WAYLANDKEYBOARD_H
