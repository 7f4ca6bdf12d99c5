#ifndef CSEA_H
#define CSEA_H

#include "CTable.h"
#include "CWave.h"

#include <QObject>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QVector>

// The animated water surface: a 100 x 100 grid whose heights are the sum of 25 circular waves,
// recomputed in parallel every frame and drawn as textured triangle strips.
class CSea
{
public:
    // Builds the table and 25 waves from rand(); the caller seeds the generator.
    explicit CSea(QObject *parent);
    ~CSea();

    CSea(const CSea &) = delete;
    CSea &operator=(const CSea &) = delete;

    // Computes this frame's heights and draws the grid (needs a current GL context).
    void render();
    // Draws the grid with the heights computed last, again (needs a current GL context).
    void draw() const;

    // Recomputes every height in one band of rows per processor.
    void computeHeights();
    // The same with a given number of bands (below 1: nothing is computed).
    void computeHeights(int threads);

    // Computes rows first <= i < last; called from the worker threads.
    void computeRows(const int &first, const int &last);

    // Band b of t over n rows: [first, last).
    static void bandBounds(int b, int t, int n, int &first, int &last);

    // Hands the grid to a sink as gridSize - 1 strips of 4 * (gridSize - 1) vertices:
    // sink.begin(), sink.vertex(s, t, x, y, z) ..., sink.end() per strip.
    template<typename Sink>
    void emitStrips(Sink &sink) const;

    int size() const { return gridSize; }
    const QVector<double> &coordinates() const { return coords; }
    const QVector<QVector<double>> &heightGrid() const { return heights; }
    const QVector<QSharedPointer<CWave>> &waveList() const { return waves; }

private:
    void setupCoordinates();
    void setupDistances();

    QScopedPointer<CTable> sinTable;
    QObject *parent;
    int gridSize;
    QVector<QSharedPointer<CWave>> waves;
    QVector<double> coords;
    QVector<QVector<double>> heights;
    // Where each row of `heights` lives during one computation, taken on the GUI thread
    // before the workers start: a worker that went through the container could detach a
    // row (or the whole grid) that someone holds a copy of, from several threads at once.
    QVector<double *> rowData;
    // Each wave's distance term at every grid point, wave-major then row-major; these
    // never change, so they are computed once.
    QVector<double> distances;
    double maxDistance = 0.0;
    // Set per frame: whether every angle of the frame is within the table's branch-free range.
    bool nearLookup = true;
};

template<typename Sink>
void CSea::emitStrips(Sink &sink) const
{
    const int n = gridSize;
    if (n < 2)
        return;
    for (int i = 1; i < n; ++i) {
        const double *lower = heights.at(i - 1).constData();
        const double *upper = heights.at(i).constData();
        const double t0 = double(i - 1) / n;
        const double t1 = double(i) / n;
        sink.begin();
        for (int j = 1; j < n; ++j) {
            const double s0 = double(j - 1) / n;
            const double s1 = double(j) / n;
            sink.vertex(s0, t0, coords.at(j - 1), coords.at(i - 1), lower[j - 1]);
            sink.vertex(s1, t0, coords.at(j), coords.at(i - 1), lower[j]);
            sink.vertex(s0, t1, coords.at(j - 1), coords.at(i), upper[j - 1]);
            sink.vertex(s1, t1, coords.at(j), coords.at(i), upper[j]);
        }
        sink.end();
    }
}

#endif // CSEA_H
