#include "WaterPainter.h"

#include "Noise.h"
#include "Ramp.h"
#include "Random.h"
#include "Rgb.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Margin = 2;

struct Wave
{
    double kx;
    double ky;
    double amplitude;
    double phase;
};

// A field sampled on the image's pixel centres plus a margin, for derivatives.
class Grid
{
public:
    Grid()
        : width(WaterPainter::Width + 2 * Margin)
        , values(static_cast<size_t>(width) * (WaterPainter::Height + 2 * Margin), 0.0)
    {
    }
    double &at(int x, int y) { return values[static_cast<size_t>(y + Margin) * width + (x + Margin)]; }
    double get(int x, int y) const
    {
        return values[static_cast<size_t>(y + Margin) * width + (x + Margin)];
    }

private:
    int width;
    std::vector<double> values;
};

double warpOf(const Noise &noise, double px, double py)
{
    return noise.fbm(px / 25.0 + 31.0, py / 25.0 - 7.0, 2);
}

} // namespace

QImage WaterPainter::paint()
{
    Random random(0x5EA5EA5Eull);
    const Noise ripple(0x71C3u);
    const Noise foamNoise(0xF0A3u);
    const Noise grain(0x3D5Bu);

    // Wind blows along this direction; long waves follow it closely, short
    // ones spread more widely.
    const double wind = 0.42;
    const double wx = std::cos(wind);
    const double wy = std::sin(wind);

    std::vector<Wave> swell;
    const int waveCount = 96;
    for (int i = 0; i < waveCount; ++i) {
        const double f = (i + random.uniform()) / waveCount;
        const double wavelength = 130.0 * std::pow(7.0 / 130.0, f); // 130 px down to 7 px
        const double spread = 0.7 + 0.6 * f;
        const double dir = wind + spread * (random.uniform() + random.uniform() - 1.0);
        const double k = 2.0 * Pi / wavelength;
        Wave w;
        w.kx = k * std::cos(dir);
        w.ky = k * std::sin(dir);
        w.amplitude = std::pow(wavelength, 1.35) * random.uniform(0.3, 1.0);
        w.phase = random.uniform(0.0, 2.0 * Pi);
        swell.push_back(w);
    }

    // Height: a sum of sharpened wave trains plus a warped noise chop; `crest`
    // keeps the longer waves alone, which are the ones that break.
    Grid height;
    Grid crest;
    double sum = 0.0, sum2 = 0.0, csum = 0.0, csum2 = 0.0;
    int count = 0;
    for (int y = -Margin; y < Height + Margin; ++y) {
        for (int x = -Margin; x < Width + Margin; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            double h = 0.0;
            double big = 0.0;
            for (int i = 0; i < waveCount; ++i) {
                const Wave &w = swell[static_cast<size_t>(i)];
                const double s = std::sin(w.kx * px + w.ky * py + w.phase);
                // Trochoid-like: narrow crests, broad troughs.
                const double shaped = 1.0 - 2.0 * std::pow(0.5 * (1.0 - s), 1.9);
                h += w.amplitude * shaped;
                if (i < waveCount / 3)
                    big += w.amplitude * shaped;
            }
            const double along = px * wx + py * wy;
            const double across = -px * wy + py * wx;
            const double warpX = ripple.fbm(px / 70.0, py / 70.0, 3);
            const double warpY = ripple.fbm(px / 70.0 + 7.1, py / 70.0 + 3.3, 3);
            h += 30.0 * ripple.fbm(along / 18.0 + 1.2 * warpX, across / 15.0 + 1.2 * warpY, 4);
            height.at(x, y) = h;
            crest.at(x, y) = big;
            sum += h;
            sum2 += h * h;
            csum += big;
            csum2 += big * big;
            ++count;
        }
    }
    const double mean = sum / count;
    const double sigma = std::sqrt(sum2 / count - mean * mean);
    const double cmean = csum / count;
    const double csigma = std::sqrt(csum2 / count - cmean * cmean);

    // Typical slope, so that the shading does not depend on the overall scale.
    double g2 = 0.0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const double hx = 0.5 * (height.get(x + 1, y) - height.get(x - 1, y));
            const double hy = 0.5 * (height.get(x, y + 1) - height.get(x, y - 1));
            g2 += hx * hx + hy * hy;
        }
    }
    const double slopeScale = 0.6 / std::sqrt(g2 / (Width * Height));

    // Sun high behind the viewer, a little off to one side.
    const double lx = 0.45, ly = -0.62, lz = 0.64;

    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            const double hx = 0.5 * (height.get(x + 1, y) - height.get(x - 1, y));
            const double hy = 0.5 * (height.get(x, y + 1) - height.get(x, y - 1));
            double nx = -hx * slopeScale, ny = -hy * slopeScale, nz = 1.0;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;

            // Body colour: deep blue, lighter and greener where the water is
            // thin and lit (slopes facing the sun, crests).
            const double facing = nx * lx + ny * ly + nz * lz;
            const double hn = (height.get(x, y) - mean) / sigma;
            const double lift = Ramp::smoothstep(-2.0, 2.5, hn);
            Rgb c = Rgb::mix(Rgb(4, 30, 76), Rgb(12, 88, 134), lift);
            c = c * (0.3 + 0.95 * Ramp::clamp01(facing));

            // Sky reflected by the surface; steeper facets see a paler sky.
            // Facets tipped towards the bright part of the sky catch more of it.
            const double rx0 = 2.0 * nz * nx, ry0 = 2.0 * nz * ny;
            const double towardsSun = (rx0 * lx + ry0 * ly) / std::sqrt(lx * lx + ly * ly);
            const double tilt = std::sqrt(nx * nx + ny * ny);
            const double reflect = Ramp::clamp01(0.04 + 1.6 * tilt * tilt)
                                   * (0.55 + 0.45 * Ramp::smoothstep(-0.4, 0.6, towardsSun));
            c = Rgb::mix(c, Rgb(92, 148, 206), Ramp::clamp01(0.8 * reflect));

            // Glints where a facet mirrors the sun towards the viewer.
            const double rx = 2.0 * nz * nx, ry = 2.0 * nz * ny, rz = 2.0 * nz * nz - 1.0;
            const double glint = std::pow(std::max(0.0, rx * lx + ry * ly + rz * lz), 14.0);
            c = Rgb::screen(c, Rgb(200, 220, 235) * std::min(1.0, 0.5 * glint));

            // Foam: whitecaps on the crests of the long waves, drawn out along
            // the wind into streaks, and old foam drifting in thin lace.
            const double along = px * wx + py * wy;
            const double across = -px * wy + py * wx;
            const double streak = foamNoise.fbm(along / 120.0, across / 14.0, 5);
            const double cn = (crest.get(x, y) - cmean) / csigma;
            const double cap = Ramp::smoothstep(1.45, 2.4, cn + 0.9 * streak);
            const double lace = 1.0
                                - std::fabs(
                                    foamNoise.fbm(along / 40.0 + 2.0 * streak, across / 20.0, 4));
            // Whitecaps are patchy, full of holes, not solid blobs.
            const double patch = foamNoise.fbm(px / 7.0 + 2.0 * warpOf(foamNoise, px, py), py / 7.0, 3);
            double foam = cap * Ramp::smoothstep(-0.35, 0.15, patch);
            // Old foam lies in faint windrows along the wind.
            foam = std::max(foam, 0.3 * Ramp::smoothstep(0.8, 0.95, lace)
                                      * Ramp::smoothstep(0.25, 0.6, streak)
                                      * Ramp::smoothstep(-0.2, 0.3, patch));
            foam = Ramp::clamp01(foam * (0.8 + 0.4 * foamNoise.fbm(px / 6.0, py / 6.0, 2)));
            // Turquoise glow of bubbles just under the foam.
            const double halo = Ramp::smoothstep(
                0.0, 0.6, std::max(foam, 0.6 * Ramp::smoothstep(1.0, 2.2, cn + 0.9 * streak)));
            c = Rgb::mix(c, Rgb(36, 120, 148), 0.45 * halo);
            c = Rgb::mix(c, Rgb(228, 238, 242), foam);

            row[x] = c.toQRgb(grain.hash01(x, y));
        }
    }
    return image;
}
