#include "SaverMode.h"

SaverMode::Kind SaverMode::fromArguments(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return Configuration;
    const QString mode = arguments.at(1).toLower();
    if (mode == QLatin1String("/s"))
        return FullScreen;
    if (mode.size() >= 2 && mode.at(1) == QLatin1Char('c'))
        return Configuration;
    return Preview;
}
