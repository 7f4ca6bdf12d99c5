/*
 * Computes a smooth pseudo-random field from the seed and the coordinates alone; nothing changes
 * after construction, so equal calls give equal results. The hash picks a gradient for each
 * lattice corner, value() blends the four corners around a point, and fbm() sums such blends at
 * changing scales. Altering a hash constant or the order of the gradients changes the field for
 * existing seeds.
 */
#include "Noise.h"

#include <cmath>

namespace {

// Sixteen unit gradients, evenly spread round the circle (written out so that
// no trigonometry is involved in picking them).
const double kGradients[16][2] = {
    {1.0, 0.0},
    {0.9238795325, 0.3826834324},
    {0.7071067812, 0.7071067812},
    {0.3826834324, 0.9238795325},
    {0.0, 1.0},
    {-0.3826834324, 0.9238795325},
    {-0.7071067812, 0.7071067812},
    {-0.9238795325, 0.3826834324},
    {-1.0, 0.0},
    {-0.9238795325, -0.3826834324},
    {-0.7071067812, -0.7071067812},
    {-0.3826834324, -0.9238795325},
    {0.0, -1.0},
    {0.3826834324, -0.9238795325},
    {0.7071067812, -0.7071067812},
    {0.9238795325, -0.3826834324},
};

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without creases.
double fade(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace

Noise::Noise(std::uint32_t seed)
    : seed(seed)
{
}

std::uint32_t Noise::hash(std::int32_t ix, std::int32_t iy) const
{
    std::uint32_t h = seed;
    // Unsigned arithmetic wraps, so negative coordinates hash in a defined way.
    h ^= static_cast<std::uint32_t>(ix) * 0x8DA6B343u;
    h ^= static_cast<std::uint32_t>(iy) * 0xD8163841u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double Noise::hash01(std::int32_t ix, std::int32_t iy) const
{
    // Keeps the top 24 bits; the largest result is 16777215/16777216, just under 1.
    return static_cast<double>(hash(ix, iy) >> 8) * (1.0 / 16777216.0);
}

double Noise::value(double x, double y) const
{
    // Floor, not truncation: x = -0.25 lies in cell -1 with dx = 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx);
    const auto iy = static_cast<std::int32_t>(fy);
    const double dx = x - fx;
    const double dy = y - fy;

    auto dot = [this](std::int32_t cx, std::int32_t cy, double ox, double oy) {
        const double *g = kGradients[hash(cx, cy) & 15u];
        return g[0] * ox + g[1] * oy;
    };

    // Offsets run from each corner to the point, so the field is 0 on lattice points.
    const double n00 = dot(ix, iy, dx, dy);
    const double n10 = dot(ix + 1, iy, dx - 1.0, dy);
    const double n01 = dot(ix, iy + 1, dx, dy - 1.0);
    const double n11 = dot(ix + 1, iy + 1, dx - 1.0, dy - 1.0);
    const double u = fade(dx);
    const double v = fade(dy);
    // Plain 2-D gradient noise peaks near 0.7; scale it to about [-1, 1].
    return 1.4 * lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

double Noise::fbm(double x, double y, int octaves, double lacunarity, double gain) const
{
    double sum = 0.0;
    double amplitude = 1.0;
    double norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        // Offset each octave so that their lattices do not line up at the origin.
        sum += amplitude * value(x + 17.31 * i, y - 9.77 * i);
        norm += amplitude;
        amplitude *= gain;
        x *= lacunarity;
        y *= lacunarity;
    }
    // Dividing by the summed weights, 1.75 for three octaves at gain 0.5, keeps the range
    // independent of the octave count, which must be at least 1.
    return sum / norm;
}
