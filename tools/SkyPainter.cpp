#include "SkyPainter.h"

#include "Noise.h"
#include "Ramp.h"
#include "Rgb.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int Half = SkyPainter::Width / 2;
constexpr int Horizon = SkyPainter::HorizonRow;

struct Stop
{
    double at;
    Rgb colour;
};

Rgb ramp(const Stop *stops, int count, double t)
{
    if (t <= stops[0].at)
        return stops[0].colour;
    for (int i = 1; i < count; ++i) {
        if (t <= stops[i].at) {
            const double k = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Rgb::mix(stops[i - 1].colour, stops[i].colour, Ramp::smoothstep(0.0, 1.0, k));
        }
    }
    return stops[count - 1].colour;
}

// The clear sky behind the clouds, from the zenith (t = 0) to the horizon (t = 1).
const Stop kSky[] = {
    {0.00, Rgb(6, 11, 34)},    {0.25, Rgb(14, 28, 70)},   {0.50, Rgb(34, 58, 112)},
    {0.66, Rgb(56, 72, 124)},  {0.76, Rgb(92, 78, 118)},  {0.85, Rgb(178, 96, 84)},
    {0.93, Rgb(240, 136, 58)}, {1.00, Rgb(255, 184, 86)},
};

// A field of cloud density in [0, 1] over the left half of the sky.
class Field
{
public:
    Field()
        : values(static_cast<size_t>(Half) * Horizon, 0.0)
    {
    }
    double &at(int x, int y) { return values[static_cast<size_t>(y) * Half + x]; }
    double get(int x, int y) const
    {
        if (y >= Horizon)
            return 0.0;
        return values[static_cast<size_t>(y) * Half + x];
    }

private:
    std::vector<double> values;
};

// Domain-warped fractal noise: the warp turns plain noise into billows and
// wisps instead of round blobs.
double warped(const Noise &noise, double px, double py, double warp)
{
    const double qx = noise.fbm(px, py, 4);
    const double qy = noise.fbm(px + 5.2, py + 1.3, 4);
    const double rx = noise.fbm(px + warp * qx + 1.7, py + warp * qy + 9.2, 4);
    const double ry = noise.fbm(px + warp * qx + 8.3, py + warp * qy + 2.8, 4);
    return noise.fbm(px + warp * rx, py + warp * ry, 7);
}

// How much of the sky a layer covers at height t, as a sum of soft bands.
double bands(double t, const double (*list)[3], int count)
{
    double c = 0.0;
    for (int i = 0; i < count; ++i) {
        const double d = (t - list[i][0]) / list[i][1];
        c += list[i][2] * std::exp(-d * d);
    }
    return c;
}

// Light reaching a cloud point from the sun below the horizon: the density of
// the cloud lying between the point and the horizon shades it.
double transmittance(const Field &f, int x, int y, int reach, double absorption)
{
    double sum = 0.0;
    const int step = std::max(1, reach / 12);
    for (int dy = step; dy <= reach; dy += step)
        sum += f.get(x, y + dy) * step;
    return std::exp(-absorption * sum);
}

} // namespace

QImage SkyPainter::paint()
{
    const Noise high(0x51A7u);
    const Noise low(0x0B5Eu);
    const Noise grain(0xD17Au);

    // Upper layer: long, pale bands of altostratus through the middle of the sky.
    static const double kHighBands[][3] = {
        {0.28, 0.09, 0.70},
        {0.45, 0.09, 0.95},
        {0.60, 0.05, 0.60},
    };
    // Lower layer: a darker bank of cloud not far above the horizon.
    static const double kLowBands[][3] = {
        {0.73, 0.06, 1.05},
        {0.83, 0.035, 0.60},
    };

    Field highField;
    Field lowField;
    for (int y = 0; y < Horizon; ++y) {
        const double t = (y + 0.5) / Horizon;
        const double coverHigh = bands(t, kHighBands, 3);
        const double coverLow = bands(t, kLowBands, 2);
        for (int x = 0; x < Half; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            // Perspective: clouds nearer the horizon are farther away, so
            // they look flatter and finer.
            const double squash = 1.0 + 1.6 * t * t;
            // The picture is mirrored about the sun's column and about its
            // edges; thin the clouds there so the mirror does not draw the eye.
            const double axis = std::min(Half - px, px);
            const double thin = std::exp(-(axis / 150.0) * (axis / 150.0));
            const double nh = warped(high, px / 380.0, py * squash / 75.0, 1.4);
            highField.at(x, y) = Ramp::smoothstep(0.0, 0.6, nh + coverHigh - 0.62 - 0.45 * thin);
            const double nl = warped(low, px / 260.0 + 40.0, py * squash / 42.0, 1.4);
            lowField.at(x, y) = Ramp::smoothstep(0.0, 0.45, nl + coverLow - 0.62 - 0.3 * thin);
        }
    }

    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < Half; ++x) {
            const double dx = (Half - (x + 0.5)); // distance from the sun's column
            const double dither = grain.hash01(x, y);
            Rgb c;
            if (y < Horizon) {
                const double t = (y + 0.5) / Horizon;
                const double up = Horizon - (y + 0.5);
                c = ramp(kSky, int(sizeof kSky / sizeof kSky[0]), t);

                // The sun sits just below the horizon at the middle column.
                const double wide = std::exp(-(dx / 900.0) * (dx / 900.0)) * std::exp(-up / 120.0);
                const double core = std::exp(-(dx / 260.0) * (dx / 260.0)) * std::exp(-up / 38.0);
                c = Rgb::screen(c, Rgb(255, 150, 60) * (0.45 * wide));
                c = Rgb::screen(c, Rgb(255, 225, 160) * (0.85 * core));
                const double sunward = std::exp(-(dx / 700.0) * (dx / 700.0));

                // Upper clouds: cool and pale, their undersides warmed by the sun.
                const double dh = highField.get(x, y);
                if (dh > 0.0) {
                    const double lit = transmittance(highField, x, y, 36, 0.09);
                    const double warm = Ramp::smoothstep(0.25, 0.75, t) * (0.45 + 0.55 * sunward);
                    const Rgb shade = Rgb::mix(Rgb(30, 44, 84), Rgb(58, 56, 96), t);
                    const Rgb light = Rgb::mix(Rgb(118, 142, 196), Rgb(238, 160, 140), warm);
                    const Rgb cloud = Rgb::mix(shade, light, 0.25 + 0.75 * lit);
                    c = Rgb::mix(c, cloud, dh * 0.92);
                }

                // Lower bank: dark against the glow, rimmed with fire underneath.
                const double dl = lowField.get(x, y);
                if (dl > 0.0) {
                    const double lit = transmittance(lowField, x, y, 22, 0.16);
                    const Rgb shade = Rgb::mix(Rgb(34, 28, 52), Rgb(70, 36, 46),
                                               Ramp::smoothstep(0.65, 0.9, t));
                    const Rgb rim = Rgb::mix(Rgb(214, 104, 70), Rgb(255, 196, 110), sunward);
                    const Rgb cloud = Rgb::mix(shade, rim, lit * (0.55 + 0.45 * sunward));
                    c = Rgb::mix(c, cloud, dl);
                }
            } else {
                // Far sea: dark red-brown under the horizon, nearly black at the bottom.
                const double s = (y - Horizon + 0.5) / (Height - Horizon);
                c = Rgb::mix(Rgb(104, 40, 22), Rgb(5, 3, 3), std::pow(s, 0.7));
                const double streak = grain.fbm(x / 260.0, y / 2.2, 4);
                c = c * (1.0 + 0.22 * streak * (1.0 - s));
                // The sun's path on the water.
                const double path = std::exp(-(dx / 140.0) * (dx / 140.0)) * (1.0 - s) * (1.0 - s);
                c = Rgb::screen(c, Rgb(255, 140, 60) * (0.45 * path * (0.7 + 0.3 * streak)));
            }
            const QRgb px = c.toQRgb(dither);
            row[x] = px;
            row[Width - 1 - x] = px;
        }
    }
    return image;
}
