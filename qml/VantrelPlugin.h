#ifndef VANTRELPLUGIN_H
#define VANTRELPLUGIN_H

#include <QQmlExtensionPlugin>

// The QML module Vantrel: `import Vantrel 1.0` gives the item Sea.
class VantrelPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override;
};

#endif // VANTRELPLUGIN_H
