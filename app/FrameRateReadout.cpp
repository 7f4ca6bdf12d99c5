/*
 * Measures the scene's frames and draws the result over them as a bitmap of text. frameStarted()
 * and frameDrawn() must come in pairs around each frame; the second adds up the drawing time, and
 * once at least a second has passed turns the sums into new text and starts them again. The text
 * is rendered to an image only when it or the viewport height has changed, and that image is drawn
 * on every frame in between. Nothing appears during the first second.
 */
#include "FrameRateReadout.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <qopengl.h>

#include <algorithm>

FrameRateReadout::FrameRateReadout()
    : busyNanoseconds(0)
    , frames(0)
    , imageViewportHeight(0)
{
    sinceRenewal.start();
}

void FrameRateReadout::frameStarted()
{
    frameClock.start();
}

void FrameRateReadout::frameDrawn()
{
    // Read before the readout is drawn, so its own cost stays out of the load.
    busyNanoseconds += frameClock.nsecsElapsed();
    ++frames;
    const qint64 elapsed = sinceRenewal.nsecsElapsed();
    if (elapsed >= 1000000000) {
        // Divided by the time really elapsed, not by a nominal second: 40 frames of 5 ms each in
        // 1.0 s give 40.0 and a load of 20.0%.
        shown = QStringLiteral("FPS:  %1\nLoad: %2%")
                    .arg(frames * 1e9 / double(elapsed), 5, 'f', 1)
                    .arg(100.0 * double(busyNanoseconds) / double(elapsed), 5, 'f', 1);
        sinceRenewal.start();
        busyNanoseconds = 0;
        frames = 0;
        // No drawable viewport has height 0, so this forces the new text to be rendered below.
        imageViewportHeight = 0;
    }
    if (shown.isEmpty())
        return;

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return;
    if (imageViewportHeight != viewport[3])
        renderText(viewport[3]);
    // Straight pixels at a corner of the viewport: no depth, fog, texture or matrices of the scene.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const double margin = std::max(4, viewport[3] / 60);
    // With both matrices at identity the viewport spans -1 to 1: at 1920x1080 the margin is 18,
    // and x = -1 + 36/1920 lies 18 pixels from the left edge.
    glRasterPos2d(-1.0 + 2.0 * margin / viewport[2], -1.0 + 2.0 * margin / viewport[3]);
    glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The attributes pushed above leave out the matrix mode, so it is set by hand.
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void FrameRateReadout::renderText(int viewportHeight)
{
    // As large, for the window's height, as the stock modules' readout.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::clamp(viewportHeight / 16, 10, 40));
    const QFontMetrics metrics(font);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int shadow = std::max(1, font.pixelSize() / 12);
    QImage text(width + shadow, metrics.lineSpacing() * lines.size() + shadow,
                QImage::Format_RGBA8888_Premultiplied);
    text.fill(Qt::transparent);
    {
        QPainter painter(&text);
        painter.setFont(font);
        // A dark shadow keeps the white text legible over the bright horizon.
        for (const QColor &colour : {QColor(0, 0, 0), QColor(255, 255, 255)}) {
            const int offset = colour == Qt::black ? shadow : 0;
            painter.setPen(colour);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(offset, offset + metrics.ascent() + i * metrics.lineSpacing(),
                                 lines.at(i));
        }
    }
    image = text.mirrored();
    imageViewportHeight = viewportHeight;
}
