#include "dsp/StereoChain.h"

#include <algorithm>
#include <type_traits>

StereoChain::StereoChain(Biquad* const (&left)[kChainStages], Biquad* const (&right)[kChainStages],
                         MatchedLowpass& lowpassL, MatchedLowpass& lowpassR) noexcept
    : mLeft(left), mRight(right), mLowpassL(lowpassL), mLowpassR(lowpassR)
{
  for (int n = 0; n < kChainStages; ++n)
  {
    mStages[n] = {_mm_set_pd(right[n]->a0, left[n]->a0), _mm_set_pd(right[n]->a1, left[n]->a1),
                  _mm_set_pd(right[n]->a2, left[n]->a2), _mm_set_pd(right[n]->b1, left[n]->b1),
                  _mm_set_pd(right[n]->b2, left[n]->b2), _mm_set_pd(right[n]->z1, left[n]->z1),
                  _mm_set_pd(right[n]->z2, left[n]->z2)};
  }
  const MatchedLowpass& a = lowpassL;
  const MatchedLowpass& b = lowpassR;
  mB0 = _mm_set_ps(0.0f, 0.0f, b.b0, a.b0);
  mB1 = _mm_set_ps(0.0f, 0.0f, b.b1, a.b1);
  mB2 = _mm_set_ps(0.0f, 0.0f, b.b2, a.b2);
  mA1 = _mm_set_ps(0.0f, 0.0f, b.a1, a.a1);
  mA2 = _mm_set_ps(0.0f, 0.0f, b.a2, a.a2);
  mX1 = _mm_set_ps(0.0f, 0.0f, b.x1, a.x1);
  mX2 = _mm_set_ps(0.0f, 0.0f, b.x2, a.x2);
  mY1 = _mm_set_ps(0.0f, 0.0f, b.y1, a.y1);
  mY2 = _mm_set_ps(0.0f, 0.0f, b.y2, a.y2);
}

StereoChain::~StereoChain()
{
  for (int n = 0; n < kChainStages; ++n)
  {
    _mm_storel_pd(&mLeft[n]->z1, mStages[n].z1);
    _mm_storeh_pd(&mRight[n]->z1, mStages[n].z1);
    _mm_storel_pd(&mLeft[n]->z2, mStages[n].z2);
    _mm_storeh_pd(&mRight[n]->z2, mStages[n].z2);
  }
  alignas(16) float lanes[4][4];
  _mm_store_ps(lanes[0], mX1);
  _mm_store_ps(lanes[1], mX2);
  _mm_store_ps(lanes[2], mY1);
  _mm_store_ps(lanes[3], mY2);
  for (int c = 0; c < 2; ++c)
  {
    MatchedLowpass& f = c == 0 ? mLowpassL : mLowpassR;
    f.x1 = lanes[0][c];
    f.x2 = lanes[1][c];
    f.y1 = lanes[2][c];
    f.y2 = lanes[3][c];
  }
}

__m128d StereoChain::Process(double sL, double sR) noexcept
{
  __m128 s = _mm_cvtpd_ps(_mm_set_pd(sR, sL));
  for (Stage& b : mStages)
    s = RunStage(b, b.z1, b.z2, s);
  const __m128d c = RunLowpass(mX1, mX2, mY1, mY2, s);
  if (_mm_movemask_pd(NonFiniteLanes(c)) != 0) [[unlikely]]
    ClearNonFinite(c);
  return c;
}

// The stages are skewed so that those of one step do not wait on each other: at step t stage k takes
// frame t - k (the low-pass is stage kChainStages). Each lane runs the operations of Process in the
// same order, so the outputs are bit-identical.
bool StereoChain::ProcessRun(const double* sL, const double* sR, int32_t n, double* c) noexcept
{
  constexpr int32_t kStages = kChainStages;
  // State in locals, which no store to c can alias, so it stays in registers across steps.
  Stage stages[kStages];
  for (int32_t k = 0; k < kStages; ++k)
    stages[k] = mStages[k];
  __m128d z1[kStages], z2[kStages];
  for (int32_t k = 0; k < kStages; ++k)
  {
    z1[k] = stages[k].z1;
    z2[k] = stages[k].z2;
  }
  __m128 x1 = mX1, x2 = mX2, y1 = mY1, y2 = mY2;
  __m128 in[kStages + 1] = {}; // in[k]: the input of stage k at the next step
  __m128d nonFinite = _mm_setzero_pd();
  // Stages run last first, so each reads its input before the stage before it replaces it.
  const auto step = [&](int32_t t, auto allStages) noexcept
  {
    const auto runs = [&](int32_t k) noexcept { return decltype(allStages)::value || (t >= k && t - k < n); };
    if (runs(kStages))
    {
      const __m128d out = RunLowpass(x1, x2, y1, y2, in[kStages]);
      nonFinite = _mm_or_pd(nonFinite, NonFiniteLanes(out));
      _mm_store_pd(c + 2 * (t - kStages), out);
    }
    for (int32_t k = kStages - 1; k > 0; --k)
      if (runs(k)) in[k + 1] = RunStage(stages[k], z1[k], z2[k], in[k]);
    if (runs(0)) in[1] = RunStage(stages[0], z1[0], z2[0], _mm_cvtpd_ps(_mm_set_pd(sR[t], sL[t])));
  };
  const int32_t steps = n + kStages;
  const int32_t allFrom = kStages; // steps at which every stage has a frame
  const int32_t allTo = std::max(allFrom, n);
  for (int32_t t = 0; t < allFrom; ++t)
    step(t, std::false_type{});
  for (int32_t t = allFrom; t < allTo; ++t)
    step(t, std::true_type{});
  for (int32_t t = allTo; t < steps; ++t)
    step(t, std::false_type{});
  if (_mm_movemask_pd(nonFinite) != 0) [[unlikely]]
    return false;
  for (int32_t k = 0; k < kStages; ++k)
  {
    mStages[k].z1 = z1[k];
    mStages[k].z2 = z2[k];
  }
  mX1 = x1;
  mX2 = x2;
  mY1 = y1;
  mY2 = y2;
  return true;
}

// One Biquad::Process in each lane, on state z1 and z2.
__m128 StereoChain::RunStage(const Stage& b, __m128d& z1, __m128d& z2, __m128 s) noexcept
{
  const __m128d x = _mm_cvtps_pd(s);
  const __m128d out = _mm_add_pd(_mm_mul_pd(x, b.a0), z1);
  z1 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(x, b.a1), z2), _mm_mul_pd(out, b.b1));
  z2 = _mm_sub_pd(_mm_mul_pd(x, b.a2), _mm_mul_pd(out, b.b2));
  return _mm_cvtpd_ps(out);
}

// One MatchedLowpass::Process in each lane, on state x1, x2, y1, y2.
__m128d StereoChain::RunLowpass(__m128& x1, __m128& x2, __m128& y1, __m128& y2, __m128 s) const noexcept
{
  __m128 y = _mm_add_ps(_mm_mul_ps(s, mB0), _mm_mul_ps(x1, mB1));
  y = _mm_add_ps(y, _mm_mul_ps(x2, mB2));
  y = _mm_sub_ps(y, _mm_mul_ps(y1, mA1));
  y = _mm_sub_ps(y, _mm_mul_ps(y2, mA2));
  // The low-pass's flush: 0 < |y| <= 2^-126 becomes +0.
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), y);
  const __m128 tiny =
      _mm_and_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(0x1p-126f)), _mm_cmpgt_ps(magnitude, _mm_setzero_ps()));
  y = _mm_andnot_ps(tiny, y);
  x2 = x1;
  x1 = s;
  y2 = y1;
  y1 = y;
  return _mm_cvtps_pd(y);
}

// A non-finite sample (a host glitch) leaves non-finite state in every stage it reaches, which would
// spoil every later output. Cleared at once, the chain gives finite output again from the next finite
// input on. Finite input never needs it: a stable chain cannot leave finite values, and its output is
// non-finite whenever a stage's input or state is. Clears the recursive state of each channel whose
// output c is not finite.
void StereoChain::ClearNonFinite(__m128d c) noexcept
{
  const __m128d clear = NonFiniteLanes(c);
  for (Stage& b : mStages)
  {
    b.z1 = _mm_andnot_pd(clear, b.z1);
    b.z2 = _mm_andnot_pd(clear, b.z2);
  }
  // The low-pass lanes: the low half of each double lane's mask (the two upper lanes hold zeros).
  const __m128 clearSingle =
      _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castpd_si128(clear), _MM_SHUFFLE(2, 2, 2, 0)));
  mX1 = _mm_andnot_ps(clearSingle, mX1);
  mX2 = _mm_andnot_ps(clearSingle, mX2);
  mY1 = _mm_andnot_ps(clearSingle, mY1);
  mY2 = _mm_andnot_ps(clearSingle, mY2);
}
