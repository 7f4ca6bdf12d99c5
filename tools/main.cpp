// vantrel-artgen: paints the saver's pictures and icons.
//
//     vantrel-artgen <output-directory>
//
// writes VantrelBack.png, Vantrel.png, vantrel.ico and
// icons/hicolor/<N>x<N>/apps/vantrel.png into the directory. The output
// depends only on the program, so running it again reproduces the same bytes.

#include "IcoWriter.h"
#include "IconPainter.h"
#include "PngFile.h"
#include "SkyPainter.h"
#include "WaterPainter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVector>

#include <cstdio>

namespace {

bool save(const QImage &image, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    // The name may hold subdirectories, so the parent path is made before the write; mkpath also
    // succeeds when it already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !PngFile::write(image, path)) {
        std::fprintf(stderr, "vantrel-artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The list includes the program name, so two entries mean exactly one argument.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vantrel-artgen <output-directory>\n");
        return 2;
    }
    QDir dir(args.at(1));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "vantrel-artgen: cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }

    bool ok = save(SkyPainter::paint(), dir, QStringLiteral("VantrelBack.png"));
    // save stands left of && so that it still runs after an earlier failure; swapping the operands
    // would skip the remaining pictures.
    ok = save(WaterPainter::paint(), dir, QStringLiteral("Vantrel.png")) && ok;

    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // One arg call fills both %1 markers: 16 gives icons/hicolor/16x16/apps/vantrel.png.
        const QString name = QStringLiteral("icons/hicolor/%1x%1/apps/vantrel.png").arg(size);
        ok = save(IconPainter::paint(size), dir, name) && ok;
    }

    // The icon file takes five of the seven sizes, leaving out 64 and 128.
    QVector<QImage> icoImages;
    for (int size : {16, 24, 32, 48, 256})
        icoImages.append(IconPainter::paint(size));
    const QString icoPath = dir.filePath(QStringLiteral("vantrel.ico"));
    if (!IcoWriter::write(icoImages, icoPath)) {
        std::fprintf(stderr, "vantrel-artgen: cannot write %s\n", qPrintable(icoPath));
        ok = false;
    }
    // One failed write is enough for exit code 1, though the other outputs may exist; 2 is kept
    // for wrong usage.
    return ok ? 0 : 1;
}
