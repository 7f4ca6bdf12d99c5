/*
 * Checks tables of 5000 sine and cosine samples. An angle is scaled to samples, truncated toward
 * zero and reduced modulo 5000 to an index. value() also takes huge and non-finite angles,
 * valueNear() serves angles within nearLimit(), and addValuesNear() adds a run of values to
 * existing sums. The cases first pin the samples and value() to known results, then use value() as
 * the reference for the other two.
 */
#include "CTableCos.h"
#include "CTableSin.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

class tst_CTable : public QObject
{
    Q_OBJECT

private slots:
    void filled();
    void value_data();
    void value();
    void nonFinite();
    void nearAgreesWithValue_data();
    void nearAgreesWithValue();
    void addValuesNear_data();
    void addValuesNear();
};

namespace {
const double pi = 3.141592653589793;
// Samples per radian, 5000 / (2 pi) rounded to a double.
const double scale = 795.7747154594767;
} // namespace

void tst_CTable::filled()
{
    CTableSin s;
    CTableCos c;
    QCOMPARE(s.sampleCount(), 5000);
    QCOMPARE(s.samplesPerRadian(), scale);
    QCOMPARE(s.sample(0), 0.0);
    QCOMPARE(c.sample(0), 1.0);
    // A quarter turn is 5000 / 4 = 1250 samples and half a turn 2500, so these extremes fall
    // exactly on a sample.
    QCOMPARE(s.sample(1250), 1.0);
    QCOMPARE(c.sample(2500), -1.0);
    const double step = 2.0 * pi / 5000;
    QCOMPARE(step, 0.0012566370614359172);
    for (int i = 0; i < 5000; i += 7) {
        QCOMPARE(s.sample(i), std::sin(i * step));
        QCOMPARE(c.sample(i), std::cos(i * step));
    }
}

// The index is the integer part of scale * angle modulo 5000, raised by 5000 if negative. Angle 1
// scales to 795.77 and gives 795; angle -1 gives -795 and so 4205.
void tst_CTable::value_data()
{
    QTest::addColumn<bool>("cosine");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("index");

    QTest::newRow("sin 0") << false << 0.0 << 0;
    QTest::newRow("sin -0") << false << -0.0 << 0;
    QTest::newRow("sin pi/2") << false << pi / 2 << 1250;
    QTest::newRow("sin -pi/2") << false << -pi / 2 << 3750;
    QTest::newRow("sin 1") << false << 1.0 << 795;
    QTest::newRow("sin -1") << false << -1.0 << 4205;
    QTest::newRow("sin 0.001") << false << 0.001 << 0;
    // -0.001 scales to about -0.8 and truncates to 0, while -0.002 scales to -1.59, truncates to
    // -1 and wraps to 4999. Rounding down would move both by one.
    QTest::newRow("sin -0.001") << false << -0.001 << 0;
    QTest::newRow("sin -0.002") << false << -0.002 << 4999;
    // A negative multiple of 5000 has remainder 0 and must read index 0. Adding 5000 to it would
    // give 5000, one past the last sample.
    QTest::newRow("m = -5000") << false << -5000.5 / scale << 0;
    QTest::newRow("m = -10000") << false << -10000.5 / scale << 0;
    QTest::newRow("m = 5000") << false << 5000.5 / scale << 0;
    QTest::newRow("cos 0") << true << 0.0 << 0;
    QTest::newRow("cos pi") << true << pi << 2500;
    QTest::newRow("cos -pi") << true << -pi << 2500;
    // Around the angle where scale * angle leaves 32 bits, and far beyond it. The indices were
    // worked out apart from the code: the double product, its integer part m, and m modulo
    // 5000 in exact integer arithmetic (e.g. 3e6: m = 2387324146, index 4146).
    QTest::newRow("just below 2^31") << false << 2698607.0 << 3217;
    QTest::newRow("just above 2^31") << false << 2698607.5 << 3615;
    // 2147483648 modulo 5000 is 3648, and 5000 - 3648 = 1352.
    QTest::newRow("-2^31 exactly") << false << -2147483648.0 / scale << 1352;
    QTest::newRow("below -2^31") << false << -2698608.0 << 987;
    QTest::newRow("3e6") << false << 3.0e6 << 4146;
    QTest::newRow("-3e6") << false << -3.0e6 << 854;
    QTest::newRow("-4.5e7 (days of running)") << false << -4.5e7 << 2805;
    QTest::newRow("1e12") << false << 1.0e12 << 4476;
    QTest::newRow("-1e15") << false << -1.0e15 << 3264;
    QTest::newRow("cos -1e9") << true << -1.0e9 << 4541;
}

void tst_CTable::value()
{
    QFETCH(bool, cosine);
    QFETCH(double, angle);
    QFETCH(int, index);
    CTableSin s;
    CTableCos c;
    // The cast gives both branches the type const CTable, as the two table classes do not convert
    // to each other. The reference picks a table without copying it.
    const CTable &table = cosine ? static_cast<const CTable &>(c) : s;
    QVERIFY(index >= 0 && index < 5000);
    QCOMPARE(table.value(angle), table.sample(index));
    if (qAbs(angle) <= table.nearLimit())
        QCOMPARE(table.valueNear(angle), table.sample(index));
}

void tst_CTable::nonFinite()
{
    // Angles whose scaled value exceeds even 64 bits still read a sample of the table.
    CTableSin s;
    // Scaling the largest doubles overflows to infinity, while 1e300 stays finite. A NaN result
    // would fail the range check too, since comparisons with NaN are false.
    for (double a :
         {1.0e300, -1.0e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        const double v = s.value(a);
        QVERIFY(v >= -1.0 && v <= 1.0);
    }
    QCOMPARE(s.value(std::numeric_limits<double>::infinity()), 0.0);
    QCOMPARE(s.value(-std::numeric_limits<double>::infinity()), 0.0);
    QCOMPARE(s.value(std::numeric_limits<double>::quiet_NaN()), 0.0);
    // Beyond 64 bits the scaled value is an integer; its remainder is still exact.
    const double scaled = scale * 1.0e20;
    // The remainder is below 5000 and fits an int, although the scaled value, about 8e22, exceeds
    // 64 bits.
    QCOMPARE(s.value(1.0e20), s.sample(int(std::fmod(std::trunc(scaled), 5000.0))));
}

void tst_CTable::nearAgreesWithValue_data()
{
    QTest::addColumn<double>("range");
    QTest::newRow("one period") << 7.0;
    QTest::newRow("a frame's angles") << 300.0;
    QTest::newRow("weeks of running") << 1.0e8;
    // 4e15 samples is below 2^52, so a double there can still hold a half for truncation to drop.
    QTest::newRow("near limit") << 4.0e15 / scale;
}

void tst_CTable::nearAgreesWithValue()
{
    QFETCH(double, range);
    CTableSin s;
    QVERIFY(range <= s.nearLimit());
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> dist(-range, range);
    for (int i = 0; i < 200000; ++i) {
        const double a = dist(rng);
        // Both values are read from the same table, so they are compared exactly, without a
        // tolerance.
        if (s.valueNear(a) != s.value(a))
            QFAIL(qPrintable(
                QString("angle %1: %2 != %3").arg(a, 0, 'g', 17).arg(s.valueNear(a)).arg(s.value(a))));
    }
}

void tst_CTable::addValuesNear_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("range");
    QTest::newRow("one angle") << 1 << 7.0;
    QTest::newRow("less than a vector") << 3 << 7.0;
    QTest::newRow("one vector") << 4 << 7.0;
    // 103 is 25 groups of four with 3 left over, and 1001 is 250 groups with 1 left over.
    QTest::newRow("vectors and a rest") << 103 << 300.0;
    QTest::newRow("near limit") << 1001 << 4.0e15 / scale;
}

void tst_CTable::addValuesNear()
{
    QFETCH(int, count);
    QFETCH(double, range);
    CTableSin s;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> dist(-range, range);
    QVector<double> angles(count);
    for (double &a : angles)
        a = dist(rng);
    // Multiples of the step, where truncation is closest to picking the neighbour.
    for (int j = 0; j < count; j += 5)
        angles[j] = double(j - count / 2) * 7 / scale;
    // Starting at 0.5 shows that addValuesNear() adds to the sums and does not overwrite them.
    QVector<double> sums(count, 0.5);
    s.addValuesNear(angles.constData(), sums.data(), count);
    for (int j = 0; j < count; ++j)
        QCOMPARE(sums[j], 0.5 + s.value(angles[j]));
}

QTEST_APPLESS_MAIN(tst_CTable)
#include "tst_ctable.moc"
