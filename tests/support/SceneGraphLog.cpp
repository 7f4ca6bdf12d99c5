#include "SceneGraphLog.h"

QString SceneGraphLog::frameRules()
{
    return QStringLiteral("qt.scenegraph.time.renderloop.debug=true");
}

int SceneGraphLog::softwareFrames(const QByteArray &log)
{
    // Qt 5.15 and Qt 6 write the same line for each frame of the software backend; the
    // OpenGL (and other hardware) loops name themselves "basic" or "threaded".
    // (A message pattern of the environment may leave out the category.)
    return log.count("Frame rendered with 'software' renderloop");
}

int SceneGraphLog::frames(const QByteArray &log)
{
    // The basic and software loops name themselves; the threaded loop's render thread notes
    // each frame it rendered.
    return log.count("Frame rendered with '") + log.count("syncAndRender: frame rendered in");
}
