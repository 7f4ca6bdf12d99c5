#include "CWave.h"

#include <cstdlib>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define CWAVE_HAVE_AVX2_KERNEL 1
#endif

CWave::CWave(CTable *sinTable)
    : x0(0.0), y0(0.0), k(0.0), phase(0.0), omega(0.0), sinTable(sinTable)
{
    const int r1 = std::rand() % 1000;
    const int r2 = std::rand() % 1000;
    const int r3 = std::rand() % 1000;
    const int r4 = std::rand() % 1000;
    setParameters(r1, r2, r3, r4);
}

CWave::CWave(CTable *sinTable, int r1, int r2, int r3, int r4)
    : x0(0.0), y0(0.0), k(0.0), phase(0.0), omega(0.0), sinTable(sinTable)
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

#ifdef CWAVE_HAVE_AVX2_KERNEL
namespace {

// heightAfterNear for four points at a time: the same arithmetic, operation for operation
// (no fused multiply-add), so that both paths pick the same samples.
__attribute__((target("avx2"))) int addHeightsAvx2(double phase, double omega, const CTable &table,
                                                   qint64 firstStep, const double *distances,
                                                   double *sums, int count)
{
    const double *samples = &table.sample(0);
    const __m256d vPhase = _mm256_set1_pd(phase);
    const __m256d vOmega = _mm256_set1_pd(omega);
    const __m256d vScale = _mm256_set1_pd(table.samplesPerRadian());
    const __m256d vSize = _mm256_set1_pd(table.sampleCount());
    const __m256d vInverse = _mm256_set1_pd(1.0 / table.sampleCount());
    const __m256d zero = _mm256_setzero_pd();
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    __m256d steps = _mm256_set_pd(double(firstStep + 3), double(firstStep + 2), double(firstStep + 1),
                                  double(firstStep));
    const __m256d four = _mm256_set1_pd(4.0);
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d angle = _mm256_add_pd(_mm256_sub_pd(vPhase, _mm256_mul_pd(steps, vOmega)),
                                            _mm256_loadu_pd(distances + j));
        const __m256d m = _mm256_round_pd(_mm256_mul_pd(angle, vScale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        __m256d r = _mm256_sub_pd(m, _mm256_mul_pd(vSize, _mm256_floor_pd(_mm256_mul_pd(m, vInverse))));
        r = _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_LT_OQ), vSize));
        r = _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, vSize, _CMP_GE_OQ), vSize));
        const __m256d value = _mm256_mask_i32gather_pd(zero, samples, _mm256_cvttpd_epi32(r), all, 8);
        _mm256_storeu_pd(sums + j, _mm256_add_pd(_mm256_loadu_pd(sums + j), value));
        steps = _mm256_add_pd(steps, four);
    }
    return j;
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");

} // namespace
#endif

void CWave::addHeightsNear(qint64 firstStep, const double *distances, double *sums, int count) const
{
    int j = 0;
#ifdef CWAVE_HAVE_AVX2_KERNEL
    if (haveAvx2)
        j = addHeightsAvx2(phase, omega, *sinTable, firstStep, distances, sums, count);
#endif
    for (; j < count; ++j)
        sums[j] += heightAfterNear(firstStep + j, distances[j]);
}
