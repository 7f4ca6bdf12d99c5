#include "SeaPage.h"

#include <QDir>
#include <QFileInfo>

QString SeaPage::indexFile(const QString &programDir)
{
    const QDir dir(programDir);
    const QString candidates[] = {
        dir.filePath(QStringLiteral("doc/sea/index.html")),
        dir.filePath(QStringLiteral("../share/doc/vantrel/sea/index.html")),
        dir.filePath(QStringLiteral("../../share/doc/vantrel/sea/index.html")),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return candidates[0];
}
