/*
 * Computes a square grid of water heights and draws it as triangle strips. The constructor fills
 * the coordinates, then each wave's distance terms, which stay fixed from then on. For a new
 * frame, computeHeights() shares the rows out in bands to a thread pool, waits for them all, and
 * only then advances the waves' phases. draw() just reads the stored heights, so calling it alone
 * repeats the last picture.
 */
#include "CSea.h"

#include "CHandOff.h"
#include "CTableSin.h"
#include "QtRunnableSea.h"

#include <QThread>
#include <QThreadPool>
#include <QVarLengthArray>
#include <qopengl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int waveCount = 25;

// Immediate-mode OpenGL as the sink of the sea's strips.
struct GlStripSink
{
    void begin() { glBegin(GL_TRIANGLE_STRIP); }
    void vertex(double s, double t, double x, double y, double z)
    {
        glTexCoord2d(s, t);
        glVertex3d(x, y, z);
    }
    void end() { glEnd(); }
};

} // namespace

CSea::CSea(QObject *parent)
    : sinTable(new CTableSin)
    , parent(parent)
    , gridSize(100)
{
    waves.resize(waveCount);
    for (int w = 0; w < waveCount; ++w)
        waves[w] = QSharedPointer<CWave>(new CWave(sinTable.data()));
    setupCoordinates();
    heights.resize(gridSize);
    for (QVector<double> &row : heights)
        row.resize(gridSize);
    // Reads both the waves and the coordinates, so it comes after they are filled.
    setupDistances();
}

CSea::~CSea()
{
    // The waves point into the table, so they go first.
    waves.clear();
    coords.clear();
    heights.clear();
    distances.clear();
}

void CSea::setupCoordinates()
{
    coords.resize(gridSize);
    // With 100 points the coordinates run from -50 to 49, and index 50 lies at 0.
    double value = gridSize * -0.5;
    for (int i = 0; i < gridSize; ++i) {
        coords[i] = value;
        value += 1.0;
    }
}

void CSea::setupDistances()
{
    const int points = gridSize * gridSize;
    distances.resize(waves.size() * points);
    // Written in the order computeRows() reads: wave w, row i, column j lands at w * points + i *
    // n + j.
    double *out = distances.data();
    for (const QSharedPointer<CWave> &wave : std::as_const(waves))
        for (int i = 0; i < gridSize; ++i)
            for (int j = 0; j < gridSize; ++j)
                *out++ = wave->distanceTerm(coords.at(j), coords.at(i));
    maxDistance = *std::max_element(distances.cbegin(), distances.cend());
}

void CSea::render()
{
    computeHeights();
    draw();
}

void CSea::draw() const
{
    GlStripSink sink;
    emitStrips(sink);
}

void CSea::computeHeights()
{
    computeHeights(QThread::idealThreadCount());
}

void CSea::bandBounds(int b, int t, int n, int &first, int &last)
{
    // Each band ends where the next begins, so no row is missed or done twice: 100 rows in 3 bands
    // give 0-33, 33-66 and 66-100, ends excluded. With more bands than rows, some are empty.
    first = b * n / t;
    last = (b * n + n) / t;
}

void CSea::computeHeights(int threads)
{
    if (threads < 1)
        return;
    const int n = gridSize;
    const qint64 steps = qint64(n) * n;
    // One wave out of range is enough to send the whole frame down the slower path.
    nearLookup = true;
    for (const QSharedPointer<CWave> &wave : std::as_const(waves))
        nearLookup &= qAbs(wave->phaseAfter(steps)) + maxDistance <= sinTable->nearLimit();

    // Writable rows of our own, detached from any copy of the grid here, on this thread.
    rowData.resize(n);
    for (int i = 0; i < n; ++i) {
        QVector<double> &row = heights[i];
        row.resize(n);
        rowData[i] = row.data();
    }

    QThreadPool *pool = new QThreadPool(parent);
    for (int b = 0; b < threads; ++b) {
        int first = 0;
        int last = 0;
        bandBounds(b, threads, n, first, last);
        QtRunnableSea *band = new QtRunnableSea(this, first, last);
        // Comes before start(), since a worker may pick the band up at once.
        CHandOff::give(band);
        pool->start(band, 0);
    }
    // Waits without a time limit: the workers read the phases that advance() changes below.
    pool->waitForDone(-1);
    CHandOff::take(this);
    delete pool;

    // Every grid point evaluated every wave once: n * n steps of each phase.
    for (const QSharedPointer<CWave> &wave : std::as_const(waves))
        wave->advance(steps);
}

void CSea::computeRows(const int &first, const int &last)
{
    const int n = gridSize;
    const int points = n * n;
    // With 25 waves this is 0.12, three times their average.
    const double scale = 3.0 / waves.size();
    QVarLengthArray<double, 128> sums(n);
    double *sum = sums.data();
    for (int i = first; i < last; ++i) {
        std::fill(sum, sum + n, 0.0);
        const qint64 rowStart = qint64(i) * n;
        for (int w = 0; w < waves.size(); ++w) {
            // The p-th evaluation of this frame sees the phase lowered p + 1 times: the grid
            // reads the same phases whatever the number of workers.
            const CWave &wave = *waves.at(w);
            // For wave 2 and row 3 of a 100-point grid this starts at 20000 + 300.
            const double *dist = distances.constData() + qint64(w) * points + rowStart;
            if (nearLookup) {
                wave.addHeightsNear(rowStart + 1, dist, sum, n);
            } else {
                for (int j = 0; j < n; ++j)
                    sum[j] += wave.heightAfter(rowStart + j + 1, dist[j]);
            }
        }
        // Bands do not overlap, so each row has a single writer and needs no lock.
        double *out = rowData.at(i);
        for (int j = 0; j < n; ++j)
            out[j] = sum[j] * scale;
    }
}
