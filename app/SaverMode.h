#ifndef SAVERMODE_H
#define SAVERMODE_H

#include <QStringList>

// What the command line asks for, screen-saver style: /s runs full screen, /c (or nothing)
// configures, anything else previews inside the window named by the second argument.
class SaverMode
{
public:
    enum Kind { Configuration, FullScreen, Preview };

    // `arguments` as QCoreApplication::arguments() gives them: the program's path first.
    static Kind fromArguments(const QStringList &arguments);
};

#endif // SAVERMODE_H
