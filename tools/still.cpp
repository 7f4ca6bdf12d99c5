// Saves one frame of the scene as a PNG, drawn off screen: the README's picture. The waves
// come from rand(), seeded by the clock when the view is built, so the same picture needs the
// same clock as well (scripts/picture.sh runs this under faketime).
#include "StillView.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    bool frameOk = false, widthOk = false, heightOk = false;
    const int number = arguments.value(1).toInt(&frameOk);
    const QStringList size = arguments.value(2).split('x');
    const int width = size.value(0).toInt(&widthOk);
    const int height = size.value(1).toInt(&heightOk);
    if (arguments.size() != 3 || !frameOk || number < 1 || size.size() != 2 || !widthOk || !heightOk
        || width < 1 || height < 1) {
        std::fprintf(stderr, "usage: vantrel-still OUT.png FRAME WIDTHxHEIGHT\n");
        return 2;
    }
    StillView view(QSize(width, height));
    const QImage image = view.frame(number);
    if (image.isNull()) {
        std::fprintf(stderr, "vantrel-still: no OpenGL to draw with\n");
        return 1;
    }
    return image.save(arguments.at(0), "PNG") ? 0 : 1;
}
