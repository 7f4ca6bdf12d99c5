#ifndef RANDOM_H
#define RANDOM_H

#include <cstdint>

// Small self-contained generator (SplitMix64) so that the artwork comes out
// the same whatever the C library's rand() does.
class Random
{
public:
    explicit Random(std::uint64_t seed);

    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [lo, hi).
    double uniform(double lo, double hi);

private:
    std::uint64_t state;
};

#endif // RANDOM_H
