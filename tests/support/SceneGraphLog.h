#ifndef SCENEGRAPHLOG_H
#define SCENEGRAPHLOG_H

#include <QByteArray>
#include <QString>

// What Qt Quick's scene graph writes of itself once its logging categories are on: which
// render loop drew each frame, and so which scene graph a program really drew with, whatever
// its environment asked for.
class SceneGraphLog
{
public:
    // For QT_LOGGING_RULES of a program with Qt Quick: the scene graph notes every frame it
    // renders, with the name of its render loop. Every frame is a line: for programs that
    // draw seldom, such as those whose scene stands still.
    static QString frameRules();
    // The frames that `log` (what such a program wrote on standard error) says the software
    // scene graph's own render loop rendered.
    static int softwareFrames(const QByteArray &log);
    // The frames that `log` says any render loop rendered.
    static int frames(const QByteArray &log);
};

#endif // SCENEGRAPHLOG_H
