#ifndef ICOWRITER_H
#define ICOWRITER_H

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

// Writes a Windows icon file. Images smaller than 256 pixels go in as 32-bit
// uncompressed bitmaps with alpha (BITMAPINFOHEADER, doubled height, AND
// mask); 256-pixel images go in as PNG with RGBA.
class IcoWriter
{
public:
    static QByteArray encode(const QVector<QImage> &images);
    static bool write(const QVector<QImage> &images, const QString &path);

    static QByteArray bitmapEntry(const QImage &image);
};

#endif // ICOWRITER_H
