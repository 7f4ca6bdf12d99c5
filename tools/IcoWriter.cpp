/*
 * Packs images into the bytes of one Windows icon and saves them. Each image becomes a finished
 * blob first, because the directory at the front has to state the size and offset of each blob
 * before the pixel data begins. An empty byte array means failure, and it is checked before the
 * target file is opened, so a failed encoding leaves an existing icon untouched.
 */
#include "IcoWriter.h"

#include "PngFile.h"

#include <QFile>

namespace {

// Low byte first, as the format wants; bits above the sixteenth are dropped.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

QByteArray IcoWriter::bitmapEntry(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Mask rows are padded to whole 32-bit words: 16 pixels take 4 bytes, 48 take 8.
    const int maskStride = ((w + 31) / 32) * 4;

    QByteArray out;
    // BITMAPINFOHEADER; the height covers the colour rows and the mask rows.
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(2 * h));
    put16(out, 1);  // planes
    put16(out, 32); // bits per pixel
    put32(out, 0);  // BI_RGB: uncompressed
    // Counts the pixel data without the 40-byte header: 1024 + 64 = 1088 for 16x16.
    put32(out, quint32(w * h * 4 + maskStride * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);

    // Colour rows, bottom-up, as B, G, R, A (straight alpha).
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
            out.append(char(qAlpha(line[x])));
        }
    }
    // AND mask, bottom-up, one bit per pixel, set where the pixel is transparent.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray maskRow(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (qAlpha(line[x]) == 0)
                maskRow[x / 8] = char(maskRow.at(x / 8) | (0x80 >> (x % 8)));
        }
        out.append(maskRow);
    }
    return out;
}

QByteArray IcoWriter::encode(const QVector<QImage> &images)
{
    QVector<QByteArray> blobs;
    for (const QImage &image : images) {
        if (image.width() >= 256)
            blobs.append(PngFile::encode(image.convertToFormat(QImage::Format_ARGB32)));
        else
            blobs.append(bitmapEntry(image));
        // One image that fails to encode gives up the whole icon.
        if (blobs.last().isEmpty())
            return QByteArray();
    }

    QByteArray out;
    put16(out, 0); // reserved
    put16(out, 1); // type: icon
    put16(out, quint32(images.size()));
    // Data starts after the 6-byte header and 16 bytes per entry, so at 54 for three images.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QImage &image = images.at(i);
        // The field is one byte, so 256 is written as 0, which readers take as 256.
        out.append(char(image.width() >= 256 ? 0 : image.width()));
        out.append(char(image.height() >= 256 ? 0 : image.height()));
        out.append(char(0)); // no palette
        out.append(char(0)); // reserved
        put16(out, 1);       // planes
        put16(out, 32);      // bits per pixel
        put32(out, quint32(blobs.at(i).size()));
        put32(out, offset);
        offset += quint32(blobs.at(i).size());
    }
    // Same order as the directory, or the offsets would point at the wrong images.
    for (const QByteArray &blob : blobs)
        out.append(blob);
    return out;
}

bool IcoWriter::write(const QVector<QImage> &images, const QString &path)
{
    const QByteArray bytes = encode(images);
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Writes are buffered, so the flush brings a disk error into the result.
    return file.write(bytes) == bytes.size() && file.flush();
}
