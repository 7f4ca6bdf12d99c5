/*
 * Registers SeaItem with the QML engine as Sea, version 1.0.
 */
#include "VantrelPlugin.h"

#include "SeaItem.h"

#include <QtQml>

void VantrelPlugin::registerTypes(const char *uri)
{
    qmlRegisterType<SeaItem>(uri, 1, 0, "Sea");
}
