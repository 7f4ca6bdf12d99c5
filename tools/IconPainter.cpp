#include "IconPainter.h"

#include "Noise.h"
#include "Ramp.h"
#include "Rgb.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Samples = 8; // per pixel side

struct Layout
{
    double size;
    double top;
    double bottom;
    double horizon;
    double glow;   // height of the orange band above the horizon
    double sun;    // radius of the sun's disc
    double corner; // radius of the band's rounded corners
    bool detailed; // clouds and glitter only where there is room for them
};

Layout layout(int size)
{
    Layout l;
    l.size = size;
    l.top = IconPainter::bandTop(size);
    l.bottom = l.top + IconPainter::bandHeight(size);
    const int skyRows = static_cast<int>(std::lround(IconPainter::bandHeight(size) * 0.58));
    l.horizon = l.top + skyRows;
    l.glow = std::max(1.0, std::round(size * 0.07));
    l.sun = std::max(1.5, size * 0.085);
    l.corner = size >= 48 ? size / 36.0 : 0.0;
    l.detailed = size >= 64;
    return l;
}

// Colour and coverage of one sample; `dx` is the distance from the centre line.
Rgb sample(const Layout &l, const Noise &noise, double dx, double y, double *alpha)
{
    *alpha = 0.0;
    if (y < l.top || y >= l.bottom)
        return Rgb();
    // Rounded corners.
    const double half = l.size / 2.0;
    if (l.corner > 0.0) {
        const double cx = dx - (half - l.corner);
        const double cy = std::max(l.top + l.corner - y, y - (l.bottom - l.corner));
        if (cx > 0.0 && cy > 0.0 && cx * cx + cy * cy > l.corner * l.corner)
            return Rgb();
    }
    *alpha = 1.0;

    const double u = dx / half; // 0 at the centre, 1 at the sides
    if (y < l.horizon) {
        const double t = (y - l.top) / (l.horizon - l.top); // 0 top, 1 horizon
        Rgb c = Rgb::mix(Rgb(8, 18, 62), Rgb(36, 62, 140), t * t);
        // Orange band along the horizon, hottest under the sun.
        const double above = l.horizon - y;
        const double band = above <= l.glow ? 1.0 : std::exp(-(above - l.glow) / (0.6 * l.glow + 0.5));
        const Rgb orange = Rgb::mix(Rgb(255, 168, 40), Rgb(255, 120, 30), Ramp::clamp01(u));
        c = Rgb::mix(c, orange, band * (l.detailed ? 0.95 : 1.0));
        if (l.detailed) {
            // A few thin clouds, dark against the sky and lit from below.
            const double n = noise.fbm(dx / (l.size * 0.22), y / (l.size * 0.025), 4);
            const double cloud = Ramp::smoothstep(0.15, 0.4, n) * Ramp::smoothstep(0.25, 0.5, t)
                                 * (1.0 - Ramp::smoothstep(0.8, 0.95, t));
            c = Rgb::mix(c, Rgb::mix(Rgb(40, 30, 70), Rgb(255, 140, 80), Ramp::smoothstep(0.55, 0.9, t)),
                         0.8 * cloud);
        }
        // The sun, half set.
        const double r = std::sqrt(dx * dx + above * above);
        c = Rgb::mix(c, Rgb(255, 238, 170), 1.0 - Ramp::smoothstep(l.sun - 0.5, l.sun + 0.5, r));
        if (l.detailed)
            c = Rgb::screen(c, Rgb(255, 200, 120) * (0.6 * std::exp(-r / (l.sun * 1.3))));
        return c;
    }
    // Water: blue-green, darker towards the viewer, with the sun's path on it.
    const double t = (y - l.horizon) / (l.bottom - l.horizon); // 0 horizon, 1 bottom
    Rgb c = Rgb::mix(Rgb(20, 140, 150), Rgb(6, 62, 92), std::sqrt(t));
    const double pathWidth = l.sun * (1.3 + 1.2 * t);
    double path = 1.0 - Ramp::smoothstep(pathWidth * 0.6, pathWidth, dx);
    if (l.detailed) {
        // Broken into glittering ripples.
        const double ripple = noise.fbm(dx / (l.size * 0.10) + 11.0, y / (l.size * 0.011), 3);
        path *= Ramp::smoothstep(-0.25, 0.2, ripple);
        const double sheen = Ramp::smoothstep(
            0.35, 0.6, noise.fbm(dx / (l.size * 0.12), y / (l.size * 0.01) + 5.0, 3));
        c = Rgb::mix(c, Rgb(60, 170, 175), 0.5 * sheen * (1.0 - t));
    } else {
        // Small sizes: alternate rows so the reflection reads as ripples.
        const int row = static_cast<int>(std::floor(y - l.horizon));
        path *= (row % 2 == 0) ? 1.0 : 0.3;
    }
    path *= 1.0 - 0.35 * t;
    c = Rgb::mix(c, Rgb(255, 184, 72), path);
    // A bright line right at the horizon.
    if (y - l.horizon < 1.0)
        c = Rgb::mix(c, Rgb(255, 150, 60), 0.45 * (1.0 - Ramp::smoothstep(0.0, 0.9, u)) + 0.15);
    return c;
}

} // namespace

int IconPainter::bandHeight(int size)
{
    return (size * 9 + 8) / 16; // 9/16 of the side, rounded
}

int IconPainter::bandTop(int size)
{
    return (size - bandHeight(size)) / 2;
}

QImage IconPainter::paint(int size)
{
    const Layout l = layout(size);
    const Noise noise(0x1C0Du);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            Rgb sum;
            double cover = 0.0;
            for (int j = 0; j < Samples; ++j) {
                for (int i = 0; i < Samples; ++i) {
                    const double sx = x + (i + 0.5) / Samples;
                    const double sy = y + (j + 0.5) / Samples;
                    double a = 0.0;
                    const Rgb c = sample(l, noise, std::fabs(sx - half), sy, &a);
                    sum = sum + c * a;
                    cover += a;
                }
            }
            if (cover <= 0.0)
                continue;
            const Rgb c = sum * (1.0 / cover);
            const int alpha = static_cast<int>(std::lround(255.0 * cover / (Samples * Samples)));
            row[x] = c.toQRgb(0.5, alpha);
        }
    }
    return image;
}
