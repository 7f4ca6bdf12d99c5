#include "PngFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

QByteArray PngFile::encode(const QImage &source)
{
    // A fresh copy carries no text keys that would become tEXt chunks.
    QImage image = source.copy();
    for (const QString &key : image.textKeys())
        image.setText(key, QString());
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer turns quality 0 into zlib level 9. Leave the
    // compression option alone: setting it overrides the quality.
    writer.setQuality(0);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

bool PngFile::write(const QImage &image, const QString &path)
{
    const QByteArray bytes = encode(image);
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}
