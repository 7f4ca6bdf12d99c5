#ifndef NOISE_H
#define NOISE_H

#include <cstdint>

// Gradient noise on the integer lattice with an integer hash, plus fractal
// sums of it. Same seed, same field.
class Noise
{
public:
    explicit Noise(std::uint32_t seed);

    // One octave, roughly in [-1, 1].
    double value(double x, double y) const;
    // Sum of octaves; each one `lacunarity` times finer and `gain` times weaker.
    // The result is normalised to roughly [-1, 1].
    double fbm(double x, double y, int octaves, double lacunarity = 2.0, double gain = 0.5) const;
    // Hash of a lattice point mapped to [0, 1); handy for dithering.
    double hash01(std::int32_t ix, std::int32_t iy) const;

private:
    std::uint32_t hash(std::int32_t ix, std::int32_t iy) const;

    std::uint32_t seed;
};

#endif // NOISE_H
