#include "CWave.h"

#include <algorithm>
#include <cstdlib>

CWave::CWave(CTable *sinTable)
    : sinTable(sinTable)
{
    const int r1 = std::rand() % 1000;
    const int r2 = std::rand() % 1000;
    const int r3 = std::rand() % 1000;
    const int r4 = std::rand() % 1000;
    setParameters(r1, r2, r3, r4);
}

CWave::CWave(CTable *sinTable, int r1, int r2, int r3, int r4)
    : sinTable(sinTable)
{
    setParameters(r1, r2, r3, r4);
}

void CWave::setParameters(int r1, int r2, int r3, int r4)
{
    x0 = r1 * 0.1 - 50.0;
    y0 = r2 * 0.1 - 50.0;
    k = (r3 * 0.001 + 1.0) * 0.005;
    omega = (r4 * 0.005 + 1.0) * 0.000002;
}

double CWave::height(const double &x, const double &y)
{
    phase -= omega;
    return heightAfter(0, distanceTerm(x, y));
}

void CWave::addHeightsNear(qint64 firstStep, const double *distances, double *sums, int count) const
{
    // The angles go to the table a stack-sized block at a time: a grid row fits in one.
    constexpr int block = 128;
    double angles[block];
    for (int done = 0; done < count; done += block) {
        const int n = std::min(block, count - done);
        // phaseAfter() for each step, the step counted in doubles so that the loop vectorises:
        // the same values while steps stay below 2^53 (ages of running).
        const double first = double(firstStep + done);
        for (int j = 0; j < n; ++j)
            angles[j] = (phase - (first + j) * omega) + distances[done + j];
        sinTable->addValuesNear(angles, sums + done, n);
    }
}
