/*
 * Checks the PNG signature, then steps through the length-prefixed chunks, storing their types and
 * data. The width, height and other getters decode the first chunk at fixed offsets, so they may
 * be called only after `valid` has been found true. The checksums are skipped, not verified.
 */
#ifndef PNGCHUNKS_H
#define PNGCHUNKS_H

#include <QByteArray>
#include <QList>
#include <QtEndian>

// Splits PNG data into its chunks, so tests can read the header fields and
// the chunk list without going through an image decoder.
class PngChunks
{
public:
    struct Chunk
    {
        QByteArray type;
        QByteArray data;
    };

    explicit PngChunks(const QByteArray &bytes)
    {
        static const char signature[] = "\x89PNG\r\n\x1a\n";
        if (!bytes.startsWith(QByteArray(signature, 8)))
            return;
        int pos = 8;
        while (pos + 12 <= bytes.size()) {
            const quint32 length = qFromBigEndian<quint32>(bytes.constData() + pos);
            // The 12 bytes are length, type and checksum: a 13-byte IHDR at byte 8 puts the next
            // chunk at 33. A chunk that runs past the end stops the walk with `valid` still false,
            // though the chunks before it stay listed.
            if (pos + 12 + qint64(length) > bytes.size())
                return;
            chunks.append({bytes.mid(pos + 4, 4), bytes.mid(pos + 8, int(length))});
            pos += 12 + int(length);
        }
        valid = pos == bytes.size() && !chunks.isEmpty() && chunks.first().type == "IHDR"
                && chunks.first().data.size() == 13 && chunks.last().type == "IEND";
    }

    quint32 width() const { return qFromBigEndian<quint32>(header().constData()); }
    quint32 height() const { return qFromBigEndian<quint32>(header().constData() + 4); }
    int bitDepth() const { return quint8(header().at(8)); }
    int colourType() const { return quint8(header().at(9)); }
    int compression() const { return quint8(header().at(10)); }
    int filter() const { return quint8(header().at(11)); }
    int interlace() const { return quint8(header().at(12)); }

    bool has(const QByteArray &type) const
    {
        for (const Chunk &c : chunks)
            if (c.type == type)
                return true;
        return false;
    }

    bool valid = false;
    QList<Chunk> chunks;

private:
    QByteArray header() const { return chunks.first().data; }
};

#endif // PNGCHUNKS_H
