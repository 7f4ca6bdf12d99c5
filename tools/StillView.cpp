#include "StillView.h"

StillView::StillView(const QSize &size)
{
    resize(size);
}

QImage StillView::frame(int number)
{
    // Never shown, so the frame timer draws nothing: each grab draws one frame.
    QImage image;
    while (painted < number) {
        const int before = painted;
        image = grabFramebuffer();
        if (image.isNull() || painted == before)
            return QImage();
    }
    return painted == number ? image : QImage();
}

void StillView::paintGL()
{
    // A view that was never shown had no resize event to set its projection from.
    if (painted == 0)
        resizeGL(width(), height());
    QtVantrel::paintGL();
    ++painted;
}
