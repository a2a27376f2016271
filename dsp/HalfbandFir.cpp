#include "dsp/HalfbandFir.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace
{
constexpr int kSideBySide = 8; // sums computed together by LookAheadZeroStuffed

// out[j] = the output sum of the window whose newest value is d[j], for j = 0..7: each lane runs the
// one fixed order of additions; lanes are successive calls, so their windows overlap by one slot.
void EightSums(const double* d, double* out) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
  __m128d acc[4];
  const __m128d c0 = _mm_set1_pd(kHalfbandCoefficients[0]);
  for (int v = 0; v < 4; ++v)
    acc[v] = _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(d + 2 * v), _mm_loadu_pd(d + 2 * v - 128)), c0);
  for (int k = 1; k < 64; ++k)
  {
    const __m128d c = _mm_set1_pd(kHalfbandCoefficients[k]);
    for (int v = 0; v < 4; ++v)
    {
      const __m128d pair = _mm_add_pd(_mm_loadu_pd(d + 2 * v - k), _mm_loadu_pd(d + 2 * v + k - 128));
      acc[v] = _mm_add_pd(acc[v], _mm_mul_pd(pair, c));
    }
  }
  const __m128d centre = _mm_set1_pd(kHalfbandCoefficients[64]);
  for (int v = 0; v < 4; ++v)
    _mm_storeu_pd(out + 2 * v, _mm_add_pd(acc[v], _mm_mul_pd(_mm_loadu_pd(d + 2 * v - 64), centre)));
#else
  double acc[kSideBySide];
  for (int j = 0; j < kSideBySide; ++j)
    acc[j] = (d[j] + d[j - 128]) * kHalfbandCoefficients[0];
  for (int k = 1; k < 64; ++k)
    for (int j = 0; j < kSideBySide; ++j)
      acc[j] = acc[j] + (d[j - k] + d[j + k - 128]) * kHalfbandCoefficients[k];
  for (int j = 0; j < kSideBySide; ++j)
    out[j] = acc[j] + d[j - 64] * kHalfbandCoefficients[64];
#endif
}
} // namespace

void HalfbandFir::Sums(const double* const* windows, int32_t count, double* sums) noexcept
{
  int32_t j = 0;
  for (; j + kSideBySide <= count; j += kSideBySide)
  {
    const double* const* d = windows + j;
    double acc[kSideBySide];
    for (int n = 0; n < kSideBySide; ++n)
      acc[n] = (d[n][0] + d[n][-128]) * kHalfbandCoefficients[0];
    for (int k = 1; k < 64; ++k)
      for (int n = 0; n < kSideBySide; ++n)
        acc[n] = acc[n] + (d[n][-k] + d[n][k - 128]) * kHalfbandCoefficients[k];
    for (int n = 0; n < kSideBySide; ++n)
      sums[j + n] = acc[n] + d[n][-64] * kHalfbandCoefficients[64];
  }
  for (; j < count; ++j)
    sums[j] = Sum(windows[j]);
}

void HalfbandFir::Reset() noexcept
{
  for (double& v : delayLine)
    v = 0.0;
  newest = kHalfbandTaps - 1;
}

void HalfbandFir::Slide() noexcept
{
  std::copy(&delayLine[newest - (kHalfbandTaps - 2)], &delayLine[newest + 1], &delayLine[0]);
  newest = kHalfbandTaps - 2;
}

void HalfbandFir::LookAheadZeroStuffed(const double* inputs, int32_t frames, double* outputs) noexcept
{
  const int32_t calls = 2 * frames;
  const int32_t padded = (calls + kSideBySide - 1) / kSideBySide * kSideBySide;
  if (newest + padded > kHalfbandLineLength - 1) Slide();
  double* next = &delayLine[newest + 1];
  // The values the calls would store: input + offset, the offset flipped before each call.
  for (int32_t i = 0; i < frames; ++i)
  {
    next[2 * i] = inputs[i] + -offset;
    next[2 * i + 1] = 0.0 + offset;
  }
  for (int32_t m = calls; m < padded; ++m)
    next[m] = 0.0;
  for (int32_t m = 0; m < padded; m += kSideBySide)
  {
    double sums[kSideBySide];
    EightSums(next + m, sums);
    for (int j = 0; j < kSideBySide && m + j < calls; ++j)
      outputs[m + j] = sums[j] - ((m + j) % 2 == 0 ? -offset : offset);
  }
}
