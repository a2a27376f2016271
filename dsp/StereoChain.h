#pragma once

#include <cstdint>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

#include "dsp/Biquad.h"
#include "dsp/MatchedLowpass.h"

// Biquad stages of one channel's equaliser chain (the closing low-pass comes after them).
inline constexpr int kChainStages = 5;

// The two lanes of x that are not finite: all bits set in such a lane, none in the others.
inline __m128d NonFiniteLanes(__m128d x) noexcept
{
  const __m128d difference = _mm_sub_pd(x, x); // NaN exactly where x is not finite
  return _mm_cmpunord_pd(difference, difference);
}

// The equaliser chains of both channels side by side, left in lane 0 and right in lane 1 of each
// register, their state held in registers for a chunk and written back at the end: every lane runs
// the same operations in the same order as the chain of Biquad::Process (low bell, high shelf, low
// dip, high-pass, presence) and MatchedLowpass::Process, so the output is bit-identical.
class StereoChain
{
public:
  // The Biquad stages of each channel in the order they run, and the closing low-passes.
  StereoChain(Biquad* const (&left)[kChainStages], Biquad* const (&right)[kChainStages],
              MatchedLowpass& lowpassL, MatchedLowpass& lowpassR) noexcept;
  // Writes the state back to the two chains.
  ~StereoChain();

  StereoChain(const StereoChain&) = delete;
  StereoChain& operator=(const StereoChain&) = delete;

  // The two chain outputs of the saturated samples sL and sR, the state of a channel whose output is
  // not finite cleared.
  __m128d Process(double sL, double sR) noexcept;

  // The outputs of Process for n frames, left and right of frame i in c[2 i] and c[2 i + 1] (c
  // aligned to 16 bytes). Returns false, with the state left as it was, when an output is not
  // finite: Process then runs frame by frame, clearing the state where it must.
  bool ProcessRun(const double* sL, const double* sR, int32_t n, double* c) noexcept;

private:
  struct Stage
  {
    __m128d a0, a1, a2, b1, b2, z1, z2;
  };

  static __m128 RunStage(const Stage& b, __m128d& z1, __m128d& z2, __m128 s) noexcept;
  __m128d RunLowpass(__m128& x1, __m128& x2, __m128& y1, __m128& y2, __m128 s) const noexcept;
  void ClearNonFinite(__m128d c) noexcept;

  Biquad* const (&mLeft)[kChainStages];
  Biquad* const (&mRight)[kChainStages];
  MatchedLowpass& mLowpassL;
  MatchedLowpass& mLowpassR;
  Stage mStages[kChainStages]; // in the order the chain runs them
  __m128 mB0, mB1, mB2, mA1, mA2, mX1, mX2, mY1, mY2;
};
