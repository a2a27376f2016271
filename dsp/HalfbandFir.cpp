#include "dsp/HalfbandFir.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

namespace
{
constexpr int kSideBySide = 8;              // sums computed together
constexpr int kRegisters = kSideBySide / 2; // of two lanes each
constexpr int kCoefficients = kHalfbandCentre + 1;
// Odd-tap values of a window before its newest one, in the de-interleaved sums.
constexpr int kOddHistory = kHalfbandCentre - 1;

// Each coefficient twice, so that it enters a product of two lanes straight from memory.
struct alignas(16) CoefficientPair
{
  double lanes[2];
};
constexpr std::array<CoefficientPair, kCoefficients> MakePairs()
{
  std::array<CoefficientPair, kCoefficients> pairs{};
  for (int k = 0; k < kCoefficients; ++k)
    pairs[k] = {{kHalfbandCoefficients[k], kHalfbandCoefficients[k]}};
  return pairs;
}
constexpr std::array<CoefficientPair, kCoefficients> kPairs = MakePairs();
} // namespace

// (v + v) - (v + v) is NaN where v is not finite or v + v overflows (a pair summing to an infinity
// would make a zero tap's product NaN), and +0 elsewhere.
bool HalfbandFir::AllFinite(const double* first, const double* end) noexcept
{
  __m128d acc[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
  const double* v = first;
  for (; v + 4 <= end; v += 4)
    for (int n = 0; n < 2; ++n)
    {
      const __m128d x = _mm_loadu_pd(v + 2 * n);
      const __m128d twice = _mm_add_pd(x, x);
      acc[n] = _mm_add_pd(acc[n], _mm_sub_pd(twice, twice));
    }
  double rest = 0.0;
  for (; v < end; ++v)
    rest = rest + ((*v + *v) - (*v + *v));
  const __m128d all = _mm_add_pd(acc[0], acc[1]);
  return _mm_movemask_pd(_mm_cmpunord_pd(all, all)) == 0 && rest == rest;
}

namespace
{

// The taps that a sum forms: all of them (the fixed order), or only the odd ones and the centre.
// With every pair sum of the window finite, a zero tap's product is +0 or -0, and adding it leaves the
// accumulator as it was, or at most turns a zero accumulator's sign: no later addition of a
// non-zero term and no taking off of the (non-zero) offset can tell the two apart, so the output
// has the same bits either way. A non-finite value, or a pair sum that overflows, must enter through
// its zero taps too.
template <bool kZeroTaps> struct Taps
{
  static constexpr int kFirst = kZeroTaps ? 0 : 1;
  static constexpr int kStep = kZeroTaps ? 1 : 2;
};

// For v = 0..3: out[v][j] = the output sum of the window whose newest value is d[v][j], j = 0, 1.
// Each lane runs the one fixed order of additions; the eight sums only run side by side.
template <bool kZeroTaps>
void EightSums(const double* const d[kRegisters], double* const out[kRegisters]) noexcept
{
  constexpr int first = Taps<kZeroTaps>::kFirst;
  constexpr int step = Taps<kZeroTaps>::kStep;
  __m128d acc[kRegisters];
  for (int v = 0; v < kRegisters; ++v)
    acc[v] = _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(d[v] - first), _mm_loadu_pd(d[v] + first - kHalfbandHistory)),
                        _mm_load_pd(kPairs[first].lanes));
  for (int k = first + step; k < kHalfbandCentre; k += step)
  {
    const __m128d c = _mm_load_pd(kPairs[k].lanes);
    for (int v = 0; v < kRegisters; ++v)
    {
      const __m128d pair = _mm_add_pd(_mm_loadu_pd(d[v] - k), _mm_loadu_pd(d[v] + k - kHalfbandHistory));
      acc[v] = _mm_add_pd(acc[v], _mm_mul_pd(pair, c));
    }
  }
  for (int v = 0; v < kRegisters; ++v)
    _mm_storeu_pd(out[v], _mm_add_pd(acc[v], _mm_mul_pd(_mm_loadu_pd(d[v] - kHalfbandCentre),
                                                        _mm_load_pd(kPairs[kHalfbandCentre].lanes))));
}

// Zero-tap-free sums of windows whose odd taps lie in one de-interleaved run: for j = 0..count-1,
// sums[j] = (chain over q = 0..31 of (odd[j - q] + odd[j - 63 + q]) c(2q + 1)) + centre[j] c64, the
// order of the full sum without its zero taps (odd[j - q] is d[2q + 1], odd[j - 63 + q] is
// d[127 - 2q] of window j). Works in groups of eight: odd[-63 .. count - 1 + 7] and
// centre[0 .. count - 1 + 7] are read and sums[0 .. count - 1 + 7] written.
void OddTapSums(const double* odd, const double* centre, int32_t count, double* sums) noexcept
{
  for (int32_t j = 0; j < count; j += kSideBySide)
  {
    __m128d acc[kRegisters];
    for (int v = 0; v < kRegisters; ++v)
      acc[v] =
          _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(odd + j + 2 * v), _mm_loadu_pd(odd + j + 2 * v - kOddHistory)),
                     _mm_load_pd(kPairs[1].lanes));
    for (int q = 1; q < kHalfbandCentre / 2; ++q)
    {
      const __m128d c = _mm_load_pd(kPairs[2 * q + 1].lanes);
      for (int v = 0; v < kRegisters; ++v)
      {
        const double* o = odd + j + 2 * v;
        acc[v] = _mm_add_pd(
            acc[v], _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(o - q), _mm_loadu_pd(o - kOddHistory + q)), c));
      }
    }
    for (int v = 0; v < kRegisters; ++v)
      _mm_storeu_pd(sums + j + 2 * v,
                    _mm_add_pd(acc[v], _mm_mul_pd(_mm_loadu_pd(centre + j + 2 * v),
                                                  _mm_load_pd(kPairs[kHalfbandCentre].lanes))));
  }
}
} // namespace

void HalfbandFir::EverySecondSums(const double* newest, int32_t count, double* sums) noexcept
{
  constexpr int32_t kMost = kHalfbandMaxLookAhead / 2;
  double oddStore[kOddHistory + kMost + kSideBySide];
  double centre[kMost + kSideBySide];
  double* odd = oddStore + kOddHistory; // odd[t] = newest[2t - 1]
  for (int32_t t = -kOddHistory; t < count; ++t)
    odd[t] = newest[2 * t - 1];
  for (int32_t j = 0; j < count; ++j)
    centre[j] = newest[2 * j - kHalfbandCentre];
  // The group of eight past count reads padding.
  std::fill(odd + count, odd + count + kSideBySide, 0.0);
  std::fill(centre + count, centre + count + kSideBySide, 0.0);
  double all[kMost + kSideBySide];
  OddTapSums(odd, centre, count, all);
  std::copy(all, all + count, sums);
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
  const bool finite = offset != 0.0 && AllFinite(next - kHalfbandHistory, next + padded);

  // Zero-stuffed history (the last 64 second-phase calls stored exactly their offset, which is
  // this.offset): the odd taps of a first-phase output then see only stored offsets, and those of
  // a second-phase output only first-phase values, de-interleaved below.
  bool stuffed = finite;
  for (int r = 0; r < kHalfbandCentre && stuffed; ++r)
    stuffed = std::bit_cast<uint64_t>(next[-1 - 2 * r]) == std::bit_cast<uint64_t>(offset);
  if (stuffed)
  {
    // First-phase values: the 63 before the calls, then those of the calls.
    double firstPhase[kOddHistory + kHalfbandMaxLookAhead / 2 + kSideBySide];
    double* x = firstPhase + kOddHistory;
    for (int r = 1; r <= kOddHistory; ++r)
      x[-r] = next[-2 * r];
    for (int32_t i = 0; i < frames; ++i)
      x[i] = next[2 * i];
    const int32_t paddedFrames = (frames + kSideBySide - 1) / kSideBySide * kSideBySide;
    double centres[kHalfbandMaxLookAhead / 2 + kSideBySide];
    for (int32_t i = frames; i < paddedFrames; ++i)
      x[i] = 0.0;
    for (int32_t i = 0; i < paddedFrames; ++i)
      centres[i] = offset; // a second-phase output's centre tap sees a stored offset
    double second[kHalfbandMaxLookAhead / 2 + kSideBySide];
    OddTapSums(x, centres, frames, second);
    // A first-phase output's odd taps all see offset + offset: one chain for every such call.
    const double pair = offset + offset;
    double chain = pair * kHalfbandCoefficients[1];
    for (int k = 3; k < kHalfbandCentre; k += 2)
      chain = chain + pair * kHalfbandCoefficients[k];
    for (int32_t i = 0; i < frames; ++i)
    {
      outputs[2 * i] =
          (chain + x[i - kHalfbandCentre / 2] * kHalfbandCoefficients[kHalfbandCentre]) - -offset;
      outputs[2 * i + 1] = second[i] - offset;
    }
    return;
  }

  // kRegisters pairs of successive calls at a time, a quarter of the calls apart.
  double sums[kHalfbandMaxLookAhead + kSideBySide];
  const int32_t quarter = padded / kRegisters;
  for (int32_t m = 0; m < quarter; m += 2)
  {
    const double* windows[kRegisters] = {next + m, next + m + quarter, next + m + 2 * quarter,
                                         next + m + 3 * quarter};
    double* out[kRegisters] = {sums + m, sums + m + quarter, sums + m + 2 * quarter, sums + m + 3 * quarter};
    if (finite)
      EightSums<false>(windows, out);
    else
      EightSums<true>(windows, out);
  }
  for (int32_t m = 0; m < calls; ++m)
    outputs[m] = sums[m] - (m % 2 == 0 ? -offset : offset);
}
