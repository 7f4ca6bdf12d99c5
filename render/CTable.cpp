/*
 * Samples one period of a function into a table and adds looked-up values to running sums for many
 * angles. The constructor leaves the table empty, so sampleFunction() must run before a lookup.
 * addValuesNear() gives groups of four to the AVX2 loop where the processor has it, and its scalar
 * loop takes the rest.
 */
#include "CTable.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define CTABLE_HAVE_AVX2_GATHER 1
#endif

CTable::CTable()
    : size(5000)
    , pi(3.141592653589793)
    , scale(size / (2.0 * pi))
{
}

CTable::~CTable() = default;

void CTable::sampleFunction(double (*fn)(double))
{
    // The last sample, i = 4999, lies one step short of 2*pi, where the period starts again at
    // index 0.
    const double step = 2.0 * pi / size;
    table.resize(size);
    for (int i = 0; i < size; ++i)
        table[i] = fn(i * step);
}

#ifdef CTABLE_HAVE_AVX2_GATHER
namespace {

// indexNear() and the read for four angles at a time: the same arithmetic, operation for
// operation (no fused multiply-add). Returns how many angles it took, a multiple of four.
__attribute__((target("avx2"))) int addValuesAvx2(const double *samples, int size, double scale,
                                                  const double *angles, double *sums, int count)
{
    const __m256d vScale = _mm256_set1_pd(scale);
    const __m256d vSize = _mm256_set1_pd(size);
    const __m256d vInverse = _mm256_set1_pd(1.0 / size);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    int j = 0;
    // A count of 10 takes 8 angles here and leaves 2 to the caller.
    for (; j + 4 <= count; j += 4) {
        const __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(angles + j), vScale);
        const __m256d m = _mm256_round_pd(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        // For m = -1 and size 5000 the floor is -1, so r = -1 + 5000 = 4999.
        __m256d r = _mm256_sub_pd(m, _mm256_mul_pd(vSize, _mm256_floor_pd(_mm256_mul_pd(m, vInverse))));
        r = _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_LT_OQ), vSize));
        r = _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, vSize, _CMP_GE_OQ), vSize));
        // The indices count doubles, hence the scale of 8 bytes.
        const __m256d value = _mm256_mask_i32gather_pd(zero, samples, _mm256_cvttpd_epi32(r), all, 8);
        _mm256_storeu_pd(sums + j, _mm256_add_pd(_mm256_loadu_pd(sums + j), value));
    }
    return j;
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");

} // namespace
#endif

void CTable::addValuesNear(const double *angles, double *sums, int count) const
{
    int j = 0;
#ifdef CTABLE_HAVE_AVX2_GATHER
    if (haveAvx2)
        j = addValuesAvx2(table.constData(), size, scale, angles, sums, count);
#endif
    for (; j < count; ++j)
        sums[j] += valueNear(angles[j]);
}
