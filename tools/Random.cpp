/*
 * Each draw adds a fixed odd step to the 64-bit state and scrambles a copy, so the seed and the
 * order of calls decide every value.
 */
#include "Random.h"

Random::Random(std::uint64_t seed)
    : state(seed)
{
}

std::uint64_t Random::next()
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::uniform()
{
    // 53 random bits give every double in [0, 1) on the 2^-53 grid.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::uniform(double lo, double hi)
{
    return lo + (hi - lo) * uniform();
}
