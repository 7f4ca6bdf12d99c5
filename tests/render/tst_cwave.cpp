/*
 * Checks a single wave: its parameters, its phase and three ways to get a height. height() lowers
 * the phase by one step and then reads the table, so its result depends on the calls before it.
 * heightAfter() takes the number of steps as an argument instead and is checked against height();
 * addHeightsNear() does a run of points and is checked against heightAfter().
 */
#include "CTableSin.h"
#include "CWave.h"

#include <QtTest>

#include <cstdlib>

class tst_CWave : public QObject
{
    Q_OBJECT

private slots:
    void parameters_data();
    void parameters();
    void drawsInOrder();
    void firstEvaluationAtCentre();
    void phaseFalls();
    void heightAfterMatchesEvaluations();
    void batchMatchesSingle_data();
    void batchMatchesSingle();

private:
    // Shared by the waves through a pointer; as a member it outlives them, since they are locals
    // of the test functions.
    CTableSin table;
};

// A draw r gives a centre of r / 10 - 50, a k of 0.005 + r * 0.000005 or an omega of 0.000002 + r
// * 0.00000001. For k, draw 200 gives 0.005 + 0.001 = 0.006.
void tst_CWave::parameters_data()
{
    QTest::addColumn<QVector<int>>("draws");
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("y0");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("omega");
    QTest::newRow("0") << QVector<int>{0, 0, 0, 0} << -50.0 << -50.0 << 0.005 << 0.000002;
    QTest::newRow("999") << QVector<int>{999, 999, 999, 999} << 49.9 << 49.9 << 0.009995 << 0.00001199;
    QTest::newRow("mixed") << QVector<int>{500, 1, 200, 100} << 0.0 << -49.9 << 0.006 << 0.000003;
}

void tst_CWave::parameters()
{
    QFETCH(QVector<int>, draws);
    QFETCH(double, x0);
    QFETCH(double, y0);
    QFETCH(double, k);
    QFETCH(double, omega);
    const CWave w(&table, draws[0], draws[1], draws[2], draws[3]);
    QCOMPARE(w.centreX(), x0);
    QCOMPARE(w.centreY(), y0);
    QCOMPARE(w.coefficient(), k);
    QCOMPARE(w.phaseStep(), omega);
    QCOMPARE(w.currentPhase(), 0.0);
}

void tst_CWave::drawsInOrder()
{
    // The four draws become x0, y0, k and omega in that order.
    std::srand(424242);
    // Eight draws cover two waves; the second matches only if the first took exactly four.
    int r[8];
    for (int &v : r)
        v = std::rand() % 1000;
    std::srand(424242);
    const CWave a(&table);
    const CWave b(&table);
    const CWave ea(&table, r[0], r[1], r[2], r[3]);
    const CWave eb(&table, r[4], r[5], r[6], r[7]);
    const CWave *const pairs[][2] = {{&a, &ea}, {&b, &eb}};
    for (const auto &pair : pairs) {
        QCOMPARE(pair[0]->centreX(), pair[1]->centreX());
        QCOMPARE(pair[0]->centreY(), pair[1]->centreY());
        QCOMPARE(pair[0]->coefficient(), pair[1]->coefficient());
        QCOMPARE(pair[0]->phaseStep(), pair[1]->phaseStep());
    }
}

void tst_CWave::firstEvaluationAtCentre()
{
    CWave w(&table, 700, 300, 10, 999);
    // The angle is -omega: it truncates to sample 0.
    QCOMPARE(w.height(w.centreX(), w.centreY()), 0.0);
    QCOMPARE(w.currentPhase(), -w.phaseStep());
}

void tst_CWave::phaseFalls()
{
    CWave w(&table, 1, 2, 3, 456);
    const int m = 100000;
    // The phase falls by one step per call wherever the point lies: 100000 calls at 0.00000656
    // bring it to -0.656.
    for (int i = 0; i < m; ++i)
        w.height(i % 100 - 50.0, i / 1000 - 50.0);
    QVERIFY(qAbs(w.currentPhase() - (-m * w.phaseStep())) < 1e-12);
    const double before = w.currentPhase();
    w.advance(10000);
    QVERIFY(qAbs(w.currentPhase() - (before - 10000 * w.phaseStep())) < 1e-15);
}

void tst_CWave::heightAfterMatchesEvaluations()
{
    // The side-effect-free form sees, for step s, the phase that s evaluations would reach.
    CWave a(&table, 123, 456, 789, 321);
    const CWave b(&table, 123, 456, 789, 321);
    // One table step: the two forms may round the phase differently and read neighbouring samples,
    // which differ by no more than this.
    const double maxStep = 2.0 * 3.141592653589793 / 5000;
    for (qint64 s = 1; s <= 30000; ++s) {
        const double x = double(s % 100) - 50.0;
        const double y = double((s / 100) % 100) - 50.0;
        const double h = a.height(x, y);
        QVERIFY(qAbs(b.heightAfter(s, b.distanceTerm(x, y)) - h) <= maxStep);
    }
}

void tst_CWave::batchMatchesSingle_data()
{
    QTest::addColumn<qint64>("advanced");
    QTest::addColumn<int>("count");
    QTest::newRow("fresh, one row") << qint64(0) << 100;
    QTest::newRow("odd count") << qint64(0) << 7;
    QTest::newRow("shorter than a vector") << qint64(0) << 3;
    // The cast comes first so that the product is computed in 64 bits. With the omega of
    // 0.00001199 used below, a day's steps come to about 3.3e8 samples and thirty days to about
    // 9.9e9, past 32 bits.
    QTest::newRow("a day of frames") << qint64(10000) * 40 * 86400 << 100;
    QTest::newRow("past 32 bits") << qint64(10000) * 40 * 86400 * 30 << 100;
}

void tst_CWave::batchMatchesSingle()
{
    QFETCH(qint64, advanced);
    QFETCH(int, count);
    CWave w(&table, 10, 990, 500, 999);
    w.advance(advanced);
    QVector<double> dist(count);
    for (int j = 0; j < count; ++j)
        dist[j] = w.distanceTerm(j - 50.0, 17.0);
    QVector<double> sums(count, 0.25);
    const qint64 first = 4201;
    // Element j uses step first + j, and its height is added to the 0.25 already there.
    w.addHeightsNear(first, dist.constData(), sums.data(), count);
    for (int j = 0; j < count; ++j)
        QCOMPARE(sums[j], 0.25 + w.heightAfter(first + j, dist[j]));
}

QTEST_APPLESS_MAIN(tst_CWave)
#include "tst_cwave.moc"
