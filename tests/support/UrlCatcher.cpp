/*
 * Registers one object with QDesktopServices for a list of schemes and records each URL handed to
 * it, until the destructor unregisters them.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

#include <utility>

UrlCatcher::UrlCatcher(const QStringList &schemes)
    : schemes(schemes)
{
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "handleUrl");
}

UrlCatcher::~UrlCatcher()
{
    for (const QString &scheme : std::as_const(schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::handleUrl(const QUrl &url)
{
    urls.append(url);
}
