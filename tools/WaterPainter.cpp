#include "WaterPainter.h"

#include "Noise.h"
#include "Random.h"
#include "Rgb.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Margin = 2;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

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
        : m_w(WaterPainter::Width + 2 * Margin)
        , m_data(static_cast<size_t>(m_w) * (WaterPainter::Height + 2 * Margin), 0.0)
    {
    }
    double &at(int x, int y) { return m_data[static_cast<size_t>(y + Margin) * m_w + (x + Margin)]; }
    double get(int x, int y) const { return m_data[static_cast<size_t>(y + Margin) * m_w + (x + Margin)]; }

private:
    int m_w;
    std::vector<double> m_data;
};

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
    for (int i = 0; i < 56; ++i) {
        const double f = (i + random.uniform()) / 56.0;
        const double wavelength = 150.0 * std::pow(9.0 / 150.0, f); // 150 px down to 9 px
        const double spread = 0.35 + 0.9 * f;
        const double dir = wind + spread * (random.uniform() + random.uniform() - 1.0);
        const double k = 2.0 * Pi / wavelength;
        Wave w;
        w.kx = k * std::cos(dir);
        w.ky = k * std::sin(dir);
        w.amplitude = std::pow(wavelength, 1.1) * random.uniform(0.5, 1.0) * 0.012;
        w.phase = random.uniform(0.0, 2.0 * Pi);
        swell.push_back(w);
    }

    // Height: a sum of sharpened swell trains plus a warped noise chop.
    Grid height;
    Grid crest;
    for (int y = -Margin; y < Height + Margin; ++y) {
        for (int x = -Margin; x < Width + Margin; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            double h = 0.0;
            double big = 0.0;
            for (size_t i = 0; i < swell.size(); ++i) {
                const Wave &w = swell[i];
                const double s = std::sin(w.kx * px + w.ky * py + w.phase);
                // Trochoid-like: narrow crests, broad troughs.
                const double shaped = 1.0 - 2.0 * std::pow(0.5 * (1.0 - s), 1.6);
                h += w.amplitude * shaped;
                if (i < 20)
                    big += w.amplitude * shaped;
            }
            const double along = px * wx + py * wy;
            const double across = -px * wy + py * wx;
            const double warpX = ripple.fbm(px / 60.0, py / 60.0, 3);
            const double warpY = ripple.fbm(px / 60.0 + 7.1, py / 60.0 + 3.3, 3);
            h += 0.55 * ripple.fbm(along / 22.0 + 1.5 * warpX, across / 12.0 + 1.5 * warpY, 4);
            height.at(x, y) = h;
            crest.at(x, y) = big;
        }
    }

    // Sun high behind the viewer, a little off to one side.
    const double lx = 0.35, ly = -0.45, lz = 0.82;

    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            const double hx = 0.5 * (height.get(x + 1, y) - height.get(x - 1, y));
            const double hy = 0.5 * (height.get(x, y + 1) - height.get(x, y - 1));
            const double slope = 1.6;
            double nx = -hx * slope, ny = -hy * slope, nz = 1.0;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;

            // Body colour: deep blue, lighter and greener where the water is
            // thin and lit (slopes facing the sun, crests).
            const double facing = nx * lx + ny * ly + nz * lz;
            const double h = height.get(x, y);
            const double lift = clamp01(0.5 + 0.5 * h / 2.2);
            Rgb c = Rgb::mix(Rgb(6, 34, 74), Rgb(18, 78, 120), lift);
            c = c * (0.55 + 0.75 * clamp01(facing));

            // Sky reflected by the surface; steeper facets see a paler sky.
            const double cosView = nz;
            const double fresnel = 0.02 + 0.98 * std::pow(1.0 - cosView, 5.0);
            c = Rgb::mix(c, Rgb(150, 185, 220), clamp01(fresnel * 6.0));

            // Glints where a facet mirrors the sun towards the viewer.
            const double rx = 2.0 * nz * nx, ry = 2.0 * nz * ny, rz = 2.0 * nz * nz - 1.0;
            const double spec = std::pow(std::max(0.0, rx * lx + ry * ly + rz * lz), 90.0);
            c = Rgb::screen(c, Rgb(255, 250, 235) * std::min(1.0, 0.9 * spec));

            // Foam: whitecaps on the crests of the big waves, drawn out along
            // the wind into streaks, with thinner lace between them.
            const double along = px * wx + py * wy;
            const double across = -px * wy + py * wx;
            const double streak = foamNoise.fbm(along / 110.0, across / 9.0, 5);
            const double lace = 1.0 - std::fabs(foamNoise.fbm(along / 30.0 + 3.0 * streak, across / 16.0, 4));
            const double cap = smoothstep(1.2, 2.6, crest.get(x, y) + 1.2 * streak);
            double foam = cap * smoothstep(0.0, 0.35, streak + 0.15);
            foam = std::max(foam, 0.55 * smoothstep(0.86, 0.97, lace) * smoothstep(-0.1, 0.3, streak));
            foam = clamp01(foam * (0.75 + 0.5 * foamNoise.fbm(px / 5.0, py / 5.0, 2)));
            // Turquoise glow of bubbles just under the foam.
            const double halo = smoothstep(0.0, 0.5, foam);
            c = Rgb::mix(c, Rgb(40, 128, 150), 0.35 * halo);
            c = Rgb::mix(c, Rgb(232, 240, 244), foam);

            row[x] = c.toQRgb(grain.hash01(x, y));
        }
    }
    return image;
}
