/*
 * Finds the sea page on disk, or unpacks it from the program's Qt resources when no shipped copy
 * is there. The lookup tries fixed places relative to the program first and writes to the user's
 * data folder only after all of them fail. Unpacking compares before it writes, so repeated calls
 * leave unchanged files alone.
 */
#include "SeaPage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

// The resource lives in a static library: nothing else would pull its registration in.
static void initSeaPageResource()
{
    Q_INIT_RESOURCE(seapage);
}

QString SeaPage::indexFile(const QString &programDir, const QString &dataDir)
{
    const QDir dir(programDir);
    const QString candidates[] = {
        dir.filePath(QStringLiteral("doc/sea/index.html")),
        dir.filePath(QStringLiteral("../share/doc/vantrel/sea/index.html")),
        dir.filePath(QStringLiteral("../../share/doc/vantrel/sea/index.html")),
    };
    for (const QString &candidate : candidates) {
        // cleanPath folds the dots away: /usr/bin/../share/doc becomes /usr/share/doc.
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    const QString written = writeOut(dataDir);
    return written.isEmpty() ? candidates[0] : written;
}

QString SeaPage::defaultDataDir()
{
    // %LOCALAPPDATA%\Vantrel\sea on Windows, ~/.local/share/Vantrel/sea elsewhere.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Vantrel/sea");
}

QString SeaPage::writeOut(const QString &dir)
{
    initSeaPageResource();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return QString();
    // Without the Subdirectories flag only files directly under :/sea are visited, so the page has
    // to stay flat.
    QDirIterator files(QStringLiteral(":/sea"), QDir::Files);
    while (files.hasNext()) {
        QFile carried(files.next());
        if (!carried.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = carried.readAll();
        const QString target = QDir(dir).filePath(files.fileName());
        QFile existing(target);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            continue;
        // Closed before the replacement, because Windows does not let an open file be renamed
        // over.
        existing.close();
        // Whole or not at all: a reader never sees half a file.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return QString();
    }
    return QDir(dir).filePath(QStringLiteral("index.html"));
}
