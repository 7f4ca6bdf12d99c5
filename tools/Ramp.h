#ifndef RAMP_H
#define RAMP_H

#include <algorithm>

// The soft edges the painters blend with: values held to 0..1 and Hermite steps between two edges.
class Ramp
{
public:
    static double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

    // 0 below e0, 1 above e1, and a smooth S-curve in between.
    static double smoothstep(double e0, double e1, double x)
    {
        const double t = clamp01((x - e0) / (e1 - e0));
        return t * t * (3.0 - 2.0 * t);
    }
};

#endif // RAMP_H
