#ifndef CWAVE_H
#define CWAVE_H

#include "CTable.h"

#include <QtGlobal>

// A circular wave: sin(phase + k * squared distance from a random centre); the phase falls
// by omega at every evaluation, so the rings drift outward.
class CWave
{
public:
    // Draws the centre, k and omega from rand(), four draws in this order.
    explicit CWave(CTable *sinTable);
    // The same wave for given draws r1..r4 (each 0..999).
    CWave(CTable *sinTable, int r1, int r2, int r3, int r4);

    // Advances the phase by one step and returns the height at (x, y), within -1..1.
    double height(const double &x, const double &y);

    // Height at a point whose distance term is `distance`, seen by the evaluation that comes
    // `steps` evaluations after the current phase; changes nothing.
    double heightAfter(qint64 steps, double distance) const
    {
        return sinTable->value(phaseAfter(steps) + distance);
    }
    // The same through the table's branch-free lookup; valid while angleBound(steps, d) with
    // d the largest distance term stays within the table's nearLimit().
    double heightAfterNear(qint64 steps, double distance) const
    {
        return sinTable->valueNear(phaseAfter(steps) + distance);
    }
    double phaseAfter(qint64 steps) const { return phase - double(steps) * omega; }

    // Adds heightAfterNear(firstStep + j, distances[j]) to sums[j] for j < count.
    void addHeightsNear(qint64 firstStep, const double *distances, double *sums, int count) const;

    // k * squared distance of (x, y) from the centre: fixed for a given point.
    double distanceTerm(double x, double y) const
    {
        const double dx = x - x0;
        const double dy = y - y0;
        return k * (dx * dx + dy * dy);
    }

    // Accounts for `steps` evaluations made through heightAfter().
    void advance(qint64 steps) { phase = phaseAfter(steps); }

    double centreX() const { return x0; }
    double centreY() const { return y0; }
    double coefficient() const { return k; }
    double currentPhase() const { return phase; }
    double phaseStep() const { return omega; }

private:
    void setParameters(int r1, int r2, int r3, int r4);

    double x0 = 0.0;
    double y0 = 0.0;
    double k = 0.0;
    double phase = 0.0;
    double omega = 0.0;
    CTable *sinTable;
};

#endif // CWAVE_H
