/*
 * Checks the sea's 100 x 100 height grid: how rows are split into bands, how a frame moves the
 * wave phases, and how the grid becomes strips of vertices. Several cases build two seas after the
 * same std::srand() seed, so that both get the same waves, then drive them differently and compare
 * the grids. Others recompute the heights from the waves' own parameters. Construction draws from
 * std::rand(), so a seed has to be set right before the sea it is meant for.
 */
#include "CSea.h"
#include "CTableSin.h"

#include <QtTest>

#include <cstdlib>
#include <utility>

class tst_CSea : public QObject
{
    Q_OBJECT

private slots:
    void coordinates();
    void bands_data();
    void bands();
    void sameSeedSameSea();
    void heightsBeforeAndAfterFrame();
    void threadCountIndependence_data();
    void threadCountIndependence();
    void noBands();
    void heldCopyKeepsItsValues_data();
    void heldCopyKeepsItsValues();
    void phasesFallPerFrame();
    void agreesWithSequentialEvaluation();
    void farFuturePhases();
    void poolIsPerFrame();
    void strips();
};

namespace {

struct Vertex
{
    double s, t, x, y, z;
};

// Records what render() would hand to OpenGL, and the first call out of order.
struct RecordingSink
{
    QVector<QVector<Vertex>> strips;
    bool open = false;
    QString misuse;
    void begin()
    {
        // The first misuse is kept, since later ones may merely follow from it. The size is read
        // before the append, so it still numbers the strip left open, counted from 1.
        if (open && misuse.isEmpty())
            misuse = QStringLiteral("begin inside strip %1").arg(strips.size());
        open = true;
        strips.append(QVector<Vertex>());
    }
    void vertex(double s, double t, double x, double y, double z)
    {
        // Such a vertex is dropped: before the first begin() there is no strip that last() could
        // return.
        if (!open) {
            if (misuse.isEmpty())
                misuse = QStringLiteral("vertex outside a strip after strip %1").arg(strips.size());
            return;
        }
        strips.last().append(Vertex{s, t, x, y, z});
    }
    void end()
    {
        if (!open && misuse.isEmpty())
            misuse = QStringLiteral("end outside a strip after strip %1").arg(strips.size());
        // A final strip left open is not noted in misuse, so the test also checks this flag.
        open = false;
    }
};

} // namespace

void tst_CSea::coordinates()
{
    CSea sea(nullptr);
    QCOMPARE(sea.size(), 100);
    QCOMPARE(sea.coordinates().size(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(sea.coordinates().at(i), i - 50.0);
    QCOMPARE(sea.waveList().size(), 25);
    for (const auto &w : sea.waveList())
        QVERIFY(!w.isNull());
}

// Bounds are half-open row ranges from b * 100 / threads to (b + 1) * 100 / threads in integer
// division. With 8 threads band 1 runs from 100 / 8 = 12 to 200 / 8 = 25.
void tst_CSea::bands_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<QVector<int>>("bounds"); // first0, last0, first1, last1, ...
    QTest::newRow("1") << 1 << QVector<int>{0, 100};
    QTest::newRow("3") << 3 << QVector<int>{0, 33, 33, 66, 66, 100};
    QTest::newRow("8") << 8
                       << QVector<int>{0, 12, 12, 25, 25, 37, 37, 50, 50, 62, 62, 75, 75, 87, 87, 100};
    QVector<int> many;
    // With more bands than rows a band holds one row or none: band 0 ends at 100 / 128 = 0 and is
    // empty, band 1 ends at 200 / 128 = 1 and holds row 0. That leaves 128 - 100 = 28 empty.
    for (int b = 0; b < 128; ++b)
        many << b * 100 / 128 << (b * 100 + 100) / 128;
    QTest::newRow("128") << 128 << many;
}

void tst_CSea::bands()
{
    QFETCH(int, threads);
    QFETCH(QVector<int>, bounds);
    QCOMPARE(bounds.size(), 2 * threads);
    int empty = 0;
    // Where the previous band ended. If every band begins there and the last ends at 100, no row
    // is left out or computed twice.
    int covered = 0;
    for (int b = 0; b < threads; ++b) {
        int first = -1, last = -1;
        CSea::bandBounds(b, threads, 100, first, last);
        QCOMPARE(first, bounds[2 * b]);
        QCOMPARE(last, bounds[2 * b + 1]);
        QCOMPARE(first, covered); // contiguous
        covered = last;
        empty += first == last;
    }
    QCOMPARE(covered, 100);
    if (threads == 128)
        QCOMPARE(empty, 28);
}

void tst_CSea::sameSeedSameSea()
{
    std::srand(2024);
    CSea a(nullptr);
    // The number that follows construction shows how far the generator got: 25 waves with four
    // draws each.
    const int next = std::rand();
    std::srand(2024);
    CSea b(nullptr);
    QCOMPARE(std::rand(), next); // exactly 100 draws each
    for (int w = 0; w < 25; ++w) {
        QCOMPARE(a.waveList()[w]->centreX(), b.waveList()[w]->centreX());
        QCOMPARE(a.waveList()[w]->centreY(), b.waveList()[w]->centreY());
        QCOMPARE(a.waveList()[w]->coefficient(), b.waveList()[w]->coefficient());
        QCOMPARE(a.waveList()[w]->phaseStep(), b.waveList()[w]->phaseStep());
    }
    for (int f = 0; f < 3; ++f) {
        a.computeHeights();
        b.computeHeights();
        // Comparing the grids uses the vectors' operator==, so heights must be exactly equal,
        // whereas QCOMPARE on two plain doubles allows a small relative difference.
        QCOMPARE(a.heightGrid(), b.heightGrid());
    }
}

void tst_CSea::heightsBeforeAndAfterFrame()
{
    std::srand(5);
    CSea sea(nullptr);
    QCOMPARE(sea.heightGrid().size(), 100);
    for (const auto &row : sea.heightGrid()) {
        QCOMPARE(row.size(), 100);
        for (double h : row)
            QCOMPARE(h, 0.0);
    }
    // A grid left at zero would pass the bound below, so some height must differ from zero.
    bool anyNonZero = false;
    for (int f = 0; f < 5; ++f) {
        sea.computeHeights();
        for (const auto &row : sea.heightGrid()) {
            QCOMPARE(row.size(), 100);
            for (double h : row) {
                // 25 waves of at most 1 in size, scaled by 0.12, give at most 25 * 0.12 = 3.
                QVERIFY(qAbs(h) <= 3.0);
                anyNonZero |= h != 0.0;
            }
        }
    }
    QVERIFY(anyNonZero);
}

void tst_CSea::threadCountIndependence_data()
{
    QTest::addColumn<int>("threads");
    for (int t : {2, 3, 8, 128})
        QTest::newRow(qPrintable(QString::number(t))) << t;
}

// The band count is the sole difference between the two seas. Heights must match bit for bit, so a
// point's phase has to follow from its place in the grid and not from which worker gets there
// first.
void tst_CSea::threadCountIndependence()
{
    QFETCH(int, threads);
    std::srand(99);
    CSea one(nullptr);
    std::srand(99);
    CSea many(nullptr);
    for (int f = 0; f < 3; ++f) {
        one.computeHeights(1);
        many.computeHeights(threads);
        QCOMPARE(many.heightGrid(), one.heightGrid());
    }
    for (int w = 0; w < 25; ++w)
        QCOMPARE(many.waveList()[w]->currentPhase(), one.waveList()[w]->currentPhase());
}

// Zero bands must change neither heights nor phases. A phase lowered without new heights would
// make the next frame skip ahead.
void tst_CSea::noBands()
{
    std::srand(3);
    CSea sea(nullptr);
    sea.computeHeights(2);
    const auto heights = sea.heightGrid();
    const double phase = sea.waveList()[0]->currentPhase();
    sea.computeHeights(0);
    QCOMPARE(sea.heightGrid(), heights);
    QCOMPARE(sea.waveList()[0]->currentPhase(), phase);
}

void tst_CSea::heldCopyKeepsItsValues_data()
{
    QTest::addColumn<int>("threads");
    for (int t : {2, 8})
        QTest::newRow(qPrintable(QString::number(t))) << t;
}

void tst_CSea::heldCopyKeepsItsValues()
{
    // A copy of the grid shares its rows with the sea until one side writes. The workers
    // must write into the sea's own rows and leave the copy as it was.
    QFETCH(int, threads);
    std::srand(12);
    CSea sea(nullptr);
    std::srand(12);
    CSea twin(nullptr);
    sea.computeHeights(threads);
    twin.computeHeights(threads);
    for (int f = 0; f < 10; ++f) {
        const QVector<QVector<double>> held = sea.heightGrid();
        sea.computeHeights(threads);
        // The twin is still one frame behind here, so it holds the values the copy was taken from,
        // in rows of its own.
        QCOMPARE(held, twin.heightGrid());
        twin.computeHeights(threads);
        QCOMPARE(sea.heightGrid(), twin.heightGrid());
        // Rules out that the sea stood still, which would let the held copy match without proving
        // anything.
        QVERIFY(sea.heightGrid() != held);
    }
}

void tst_CSea::phasesFallPerFrame()
{
    std::srand(77);
    CSea sea(nullptr);
    const int frames = 50;
    for (int f = 0; f < frames; ++f)
        sea.computeHeights(f % 4 + 1);
    for (const auto &w : sea.waveList()) {
        // A frame evaluates 100 * 100 points and each lowers the phase by one step, so 50 frames
        // make 500000 steps, whatever the band count. The relative tolerance leaves room for
        // rounding.
        const double expected = -double(frames) * 10000.0 * w->phaseStep();
        QVERIFY2(qAbs(w->currentPhase() - expected) <= 1e-12 * qAbs(expected),
                 qPrintable(
                     QString("%1 vs %2").arg(w->currentPhase(), 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }
}

void tst_CSea::agreesWithSequentialEvaluation()
{
    // A plain evaluation: every wave's height() at every point in row-major order.
    std::srand(31337);
    CSea sea(nullptr);
    std::srand(31337);
    CTableSin table;
    QVector<CWave *> waves;
    for (int w = 0; w < 25; ++w)
        waves << new CWave(&table);
    // Rounding may push an angle over a sample boundary, so a wave may read the neighbouring
    // sample. Sine changes by at most 2 pi / 5000 between neighbours, which allows 25 * 0.12 *
    // 0.0012566, about 0.00377.
    const double tolerance = 25 * 0.12 * (2.0 * 3.141592653589793 / 5000);
    double worst = 0.0;
    for (int f = 0; f < 4; ++f) {
        sea.computeHeights(2);
        for (int i = 0; i < 100; ++i) {
            for (int j = 0; j < 100; ++j) {
                double sum = 0.0;
                // height() lowers its wave's phase by one step per call, so the loops must visit
                // the points in the order the sea numbers them. The column j gives x and the row i
                // gives y.
                for (CWave *w : std::as_const(waves))
                    sum += w->height(j - 50.0, i - 50.0);
                worst = qMax(worst, qAbs(sum * 0.12 - sea.heightGrid()[i][j]));
            }
        }
    }
    // Freed before the check, because QVERIFY2 returns from the function on failure.
    qDeleteAll(waves);
    QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
}

void tst_CSea::farFuturePhases()
{
    // Phases far beyond any real running time still give every height by the formula.
    std::srand(4);
    CSea sea(nullptr);
    const CTableSin table;
    const qint64 skips[] = {qint64(1) << 40, qint64(1) << 62};
    for (qint64 skip : skips) {
        for (const auto &w : sea.waveList())
            w->advance(skip);
        // Noted before the frame, because computeHeights() lowers the phases.
        QVector<double> phases;
        for (const auto &w : sea.waveList())
            phases << w->currentPhase();
        sea.computeHeights(2);
        for (int i = 0; i < 100; i += 9) {
            for (int j = 0; j < 100; j += 7) {
                double sum = 0.0;
                // Steps count from 1, as the phase falls before a point is read. Row 9, column 7
                // has step 9 * 100 + 7 + 1 = 908.
                const qint64 step = qint64(i) * 100 + j + 1;
                for (int w = 0; w < 25; ++w) {
                    const CWave &wave = *sea.waveList()[w];
                    const double angle = phases[w] - double(step) * wave.phaseStep()
                                         + wave.distanceTerm(j - 50.0, i - 50.0);
                    sum += table.value(angle);
                }
                QCOMPARE(sea.heightGrid()[i][j], sum * 0.12);
            }
        }
    }
}

void tst_CSea::poolIsPerFrame()
{
    QObject owner;
    CSea sea(&owner);
    sea.computeHeights(2);
    QVERIFY(owner.findChildren<QThreadPool *>().isEmpty());
}

void tst_CSea::strips()
{
    std::srand(8);
    CSea sea(nullptr);
    sea.computeHeights();
    RecordingSink sink;
    sea.emitStrips(sink);
    QVERIFY2(sink.misuse.isEmpty(), qPrintable(sink.misuse));
    QVERIFY(!sink.open);
    // 100 rows of points enclose 99 rows of cells, one strip each, and 99 cells of 4 vertices make
    // 396.
    QCOMPARE(sink.strips.size(), 99);
    const auto &h = sea.heightGrid();
    for (int i = 1; i < 100; ++i) {
        const auto &strip = sink.strips[i - 1];
        QCOMPARE(strip.size(), 396);
        for (int j = 1; j < 100; ++j) {
            // Lower-left, lower-right, upper-left, upper-right of cell (i, j).
            const int rows[4] = {i - 1, i - 1, i, i};
            const int cols[4] = {j - 1, j, j - 1, j};
            for (int v = 0; v < 4; ++v) {
                // Cell j starts at 4 * (j - 1), so neighbouring cells repeat the two vertices of
                // their shared edge.
                const Vertex &vx = strip[4 * (j - 1) + v];
                QCOMPARE(vx.s, double(cols[v]) / 100);
                QCOMPARE(vx.t, double(rows[v]) / 100);
                QCOMPARE(vx.x, cols[v] - 50.0);
                QCOMPARE(vx.y, rows[v] - 50.0);
                QCOMPARE(vx.z, h[rows[v]][cols[v]]);
            }
        }
    }
    const Vertex first = sink.strips.first().first();
    const Vertex last = sink.strips.last().last();
    QCOMPARE(first.s, 0.0);
    QCOMPARE(first.t, 0.0);
    QCOMPARE(first.x, -50.0);
    QCOMPARE(first.y, -50.0);
    QCOMPARE(first.z, h[0][0]);
    // Texture coordinates divide by the 100 points, not the 99 cells, so they end at 0.99.
    QCOMPARE(last.s, 0.99);
    QCOMPARE(last.t, 0.99);
    QCOMPARE(last.x, 49.0);
    QCOMPARE(last.y, 49.0);
    QCOMPARE(last.z, h[99][99]);
}

QTEST_GUILESS_MAIN(tst_CSea)
#include "tst_csea.moc"
