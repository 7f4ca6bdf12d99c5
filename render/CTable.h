#ifndef CTABLE_H
#define CTABLE_H

#include <QVector>
#include <cmath>

// One period of a function, sampled at `size` equal steps and looked up by truncation.
class CTable
{
public:
    CTable();
    virtual ~CTable();

    virtual void fill() = 0;

    // The sample at or toward zero from the angle (radians); periodic for every finite angle.
    double value(const double &angle) const { return table.constData()[index(scale * angle)]; }

    // Same sample as value(), without the guard for angles whose scaled value reaches 2^52.
    // Branch-free so that loops over many angles vectorise.
    double valueNear(double angle) const { return table.constData()[indexNear(scale * angle)]; }

    // Adds valueNear(angles[j]) to sums[j] for j < count, several lookups at once where the
    // processor can gather.
    void addValuesNear(const double *angles, double *sums, int count) const;

    // Largest |angle| that valueNear() handles.
    double nearLimit() const { return 4.0e15 / scale; }

    int sampleCount() const { return size; }
    const double &sample(int i) const { return table.at(i); }
    double samplesPerRadian() const { return scale; }

protected:
    // Fills the table with fn at angles 2*pi*i/size.
    void sampleFunction(double (*fn)(double));

    int size;
    double pi;
    double scale;
    QVector<double> table;

private:
    // m = trunc(scaled), then the non-negative remainder of m by size.
    int index(double scaled) const
    {
        if (std::fabs(scaled) < 2147483648.0) {
            const int r = int(scaled) % size;
            return r < 0 ? r + size : r;
        }
        if (!std::isfinite(scaled))
            return 0;
        // Beyond 32 bits: the same remainder, taken exactly in double precision.
        double r = std::fmod(std::trunc(scaled), double(size));
        if (r < 0.0)
            r += size;
        return int(r);
    }

    // Floor-modulo of the truncated value equals the remainder rule above; the quotient may
    // be off by one near a multiple, which the two corrections absorb. addValuesNear()'s
    // vector form in CTable.cpp takes the same steps, so both pick the same samples.
    int indexNear(double scaled) const
    {
        const double m = std::trunc(scaled);
        double r = m - double(size) * std::floor(m * (1.0 / size));
        r = r < 0.0 ? r + size : r;
        r = r >= size ? r - size : r;
        return int(r);
    }
};

#endif // CTABLE_H
