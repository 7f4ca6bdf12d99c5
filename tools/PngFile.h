#ifndef PNGFILE_H
#define PNGFILE_H

#include <QByteArray>
#include <QImage>
#include <QString>

// Encodes images as PNG the same way every time: fixed compression level,
// no text, time or gamma chunks.
class PngFile
{
public:
    static QByteArray encode(const QImage &image);
    static bool write(const QImage &image, const QString &path);
};

#endif // PNGFILE_H
