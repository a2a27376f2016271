#include "dsp/HalfbandFir.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace
{
constexpr int kSideBySide = 8; // sums computed together by LookAheadZeroStuffed

#if defined(__SSE2__) || defined(_M_X64)
// Each coefficient twice, so that it enters a product of two lanes straight from memory.
struct alignas(16) CoefficientPair
{
  double lanes[2];
};
constexpr std::array<CoefficientPair, 65> MakePairs()
{
  std::array<CoefficientPair, 65> pairs{};
  for (int k = 0; k < 65; ++k)
    pairs[k] = {{kHalfbandCoefficients[k], kHalfbandCoefficients[k]}};
  return pairs;
}
constexpr std::array<CoefficientPair, 65> kPairs = MakePairs();
#endif

// True when no value in [first, end) is an infinity or a NaN (exponent bits all ones).
bool AllFinite(const double* first, const double* end) noexcept
{
  constexpr uint64_t kExponent = 0x7ff0000000000000;
  uint64_t nonFinite = 0;
  for (const double* v = first; v < end; ++v)
    nonFinite |= (std::bit_cast<uint64_t>(*v) & kExponent) == kExponent;
  return nonFinite == 0;
}

// The taps that a sum forms: all of them (the fixed order), or only the odd ones and the centre.
// With every value of the window finite, a zero tap's product is +0 or -0, and adding it leaves the
// accumulator as it was, or at most turns a zero accumulator's sign: no later addition of a
// non-zero term and no taking off of the (non-zero) offset can tell the two apart, so the output
// has the same bits either way. A non-finite value must enter through its zero taps too.
template <bool kZeroTaps> struct Taps
{
  static constexpr int kFirst = kZeroTaps ? 0 : 1;
  static constexpr int kStep = kZeroTaps ? 1 : 2;
};

// For v = 0..3: out[v][j] = the output sum of the window whose newest value is d[v][j], j = 0, 1.
// Each lane runs the one fixed order of additions; the eight sums only run side by side.
template <bool kZeroTaps> void EightSums(const double* const d[4], double* const out[4]) noexcept
{
  constexpr int first = Taps<kZeroTaps>::kFirst;
  constexpr int step = Taps<kZeroTaps>::kStep;
#if defined(__SSE2__) || defined(_M_X64)
  __m128d acc[4];
  for (int v = 0; v < 4; ++v)
    acc[v] = _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(d[v] - first), _mm_loadu_pd(d[v] + first - 128)),
                        _mm_load_pd(kPairs[first].lanes));
  for (int k = first + step; k < 64; k += step)
  {
    const __m128d c = _mm_load_pd(kPairs[k].lanes);
    for (int v = 0; v < 4; ++v)
    {
      const __m128d pair = _mm_add_pd(_mm_loadu_pd(d[v] - k), _mm_loadu_pd(d[v] + k - 128));
      acc[v] = _mm_add_pd(acc[v], _mm_mul_pd(pair, c));
    }
  }
  for (int v = 0; v < 4; ++v)
    _mm_storeu_pd(out[v],
                  _mm_add_pd(acc[v], _mm_mul_pd(_mm_loadu_pd(d[v] - 64), _mm_load_pd(kPairs[64].lanes))));
#else
  double acc[4][2];
  for (int v = 0; v < 4; ++v)
    for (int j = 0; j < 2; ++j)
      acc[v][j] = (d[v][j - first] + d[v][j + first - 128]) * kHalfbandCoefficients[first];
  for (int k = first + step; k < 64; k += step)
    for (int v = 0; v < 4; ++v)
      for (int j = 0; j < 2; ++j)
        acc[v][j] = acc[v][j] + (d[v][j - k] + d[v][j + k - 128]) * kHalfbandCoefficients[k];
  for (int v = 0; v < 4; ++v)
    for (int j = 0; j < 2; ++j)
      out[v][j] = acc[v][j] + d[v][j - 64] * kHalfbandCoefficients[64];
#endif
}

// Sums of windows[0..7], as EightSums.
template <bool kZeroTaps> void EightSums(const double* const* d, double* sums) noexcept
{
  constexpr int first = Taps<kZeroTaps>::kFirst;
  constexpr int step = Taps<kZeroTaps>::kStep;
  double acc[kSideBySide];
  for (int n = 0; n < kSideBySide; ++n)
    acc[n] = (d[n][-first] + d[n][first - 128]) * kHalfbandCoefficients[first];
  for (int k = first + step; k < 64; k += step)
    for (int n = 0; n < kSideBySide; ++n)
      acc[n] = acc[n] + (d[n][-k] + d[n][k - 128]) * kHalfbandCoefficients[k];
  for (int n = 0; n < kSideBySide; ++n)
    sums[n] = acc[n] + d[n][-64] * kHalfbandCoefficients[64];
}
} // namespace

bool HalfbandFir::AllFinite(const double* first, const double* end) noexcept
{
  return ::AllFinite(first, end);
}

void HalfbandFir::Sums(const double* const* windows, int32_t count, double* sums, bool windowsFinite) noexcept
{
  int32_t j = 0;
  for (; j + kSideBySide <= count; j += kSideBySide)
    if (windowsFinite)
      EightSums<false>(windows + j, sums + j);
    else
      EightSums<true>(windows + j, sums + j);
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
  const bool finite = offset != 0.0 && ::AllFinite(next - (kHalfbandTaps - 1), next + padded);
  // Four pairs of successive calls at a time, a quarter of the calls apart.
  double sums[kHalfbandMaxLookAhead + kSideBySide];
  const int32_t quarter = padded / 4;
  for (int32_t m = 0; m < quarter; m += 2)
  {
    const double* windows[4] = {next + m, next + m + quarter, next + m + 2 * quarter, next + m + 3 * quarter};
    double* out[4] = {sums + m, sums + m + quarter, sums + m + 2 * quarter, sums + m + 3 * quarter};
    if (finite)
      EightSums<false>(windows, out);
    else
      EightSums<true>(windows, out);
  }
  for (int32_t m = 0; m < calls; ++m)
    outputs[m] = sums[m] - (m % 2 == 0 ? -offset : offset);
}
