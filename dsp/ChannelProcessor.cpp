#include "dsp/ChannelProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "dsp/Saturator.h"

#include <emmintrin.h> // SSE2, part of every x86-64 processor

namespace
{
constexpr double kHighPassHz = 1.0;
constexpr double kHighPassQ = 0.3;
constexpr double kHighPassGainDb = -0.5; // ignored by the high-pass design
constexpr double kLowBellHz = 5.0;
constexpr double kLowBellQ = 0.1;
constexpr double kLowDipHz = 500.0;
constexpr double kLowDipQ = 0.6;
constexpr double kLowDipPerLowGain = -0.1;
constexpr double kHighShelfHz = 10000.0;
constexpr double kHighShelfQ = 0.3;
constexpr float kLowpassCornerHz = 19100.0f;
constexpr float kLowpassQ = 0.7f;

// Low sample rates: a design stays as it is wherever it is sound (the closing low-pass from
// 43.56 kHz up, the 10 kHz shelf from 20.41 kHz up); elsewhere its corner moves down to the highest
// one at which it is sound, or the stage is left out when none is. The closing low-pass's corner is
// searched once per sample rate.

// Highest Biquad corner as a fraction of the sample rate. The design needs a corner below half the
// sample rate; the margin keeps K = tan(pi f) below about 32, where the coefficients are still well
// conditioned. Every corner stays below it from 44.1 kHz up, so there nothing changes.
constexpr double kMaxBiquadCornerFraction = 0.49;

constexpr double kDenormalOffset = 1e-15;

// Frames whose up-sampling sums are computed ahead at once.
constexpr int32_t kLookAheadFrames = 64;
static_assert(2 * kLookAheadFrames <= kHalfbandMaxLookAhead);

// The settings are shared with the audio thread without a lock; their atomics must not hide one.
static_assert(std::atomic<double>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free);

double CornerFraction(double hz, double sampleRateHz) noexcept
{
  const double fraction = hz / sampleRateHz;
  return fraction < kMaxBiquadCornerFraction ? fraction : kMaxBiquadCornerFraction;
}

void LeaveOut(MatchedLowpass& f) noexcept
{
  f.b0 = 1.0f;
  f.b1 = 0.0f;
  f.b2 = 0.0f;
  f.a1 = 0.0f;
  f.a2 = 0.0f;
}

// The equaliser chains of both channels side by side, left in lane 0 and right in lane 1 of each
// register, their state held in registers for a chunk and written back at the end: every lane runs
// the same operations in the same order as the chain of Biquad::Process (low bell, high shelf, low
// dip, high-pass, presence) and MatchedLowpass::Process, so the output is bit-identical.
class StereoChain
{
public:
  // The five Biquad stages of each channel in the order they run, and the closing low-passes.
  StereoChain(Biquad* const (&left)[5], Biquad* const (&right)[5], MatchedLowpass& lowpassL,
              MatchedLowpass& lowpassR) noexcept
      : mLeft(left), mRight(right), mLowpassL(lowpassL), mLowpassR(lowpassR)
  {
    for (int n = 0; n < 5; ++n)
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

  // The two chain outputs of the saturated samples sL and sR.
  __m128d Process(double sL, double sR) noexcept
  {
    __m128 s = _mm_cvtpd_ps(_mm_set_pd(sR, sL));
    for (Stage& b : mStages)
      s = RunStage(b, b.z1, b.z2, s);
    const __m128d c = RunLowpass(mX1, mX2, mY1, mY2, s);
    const __m128d difference = _mm_sub_pd(c, c); // NaN where c is not finite
    if (_mm_movemask_pd(_mm_cmpunord_pd(difference, difference)) != 0) [[unlikely]]
      ClearNonFinite(c);
    return c;
  }

  // The outputs of Process for n frames, left and right of frame i in c[2 i] and c[2 i + 1]. The
  // stages are skewed so that those of one step do not wait on each other: at step t stage k takes
  // frame t - k (the low-pass is stage 5). Each lane runs the operations of Process in the same
  // order, so the outputs are bit-identical. Returns false, with the state left as it was, when an
  // output is not finite: Process then runs frame by frame, clearing the state where it must.
  bool ProcessRun(const double* sL, const double* sR, int32_t n, double* c) noexcept
  {
    constexpr int32_t kStages = 5;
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
      const auto runs = [&](int32_t k) noexcept
      { return decltype(allStages)::value || (t >= k && t - k < n); };
      if (runs(kStages))
      {
        const __m128d out = RunLowpass(x1, x2, y1, y2, in[kStages]);
        const __m128d difference = _mm_sub_pd(out, out);
        nonFinite = _mm_or_pd(nonFinite, _mm_cmpunord_pd(difference, difference));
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

  // Writes the state back to the two chains.
  ~StereoChain()
  {
    for (int n = 0; n < 5; ++n)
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

  StereoChain(const StereoChain&) = delete;
  StereoChain& operator=(const StereoChain&) = delete;

private:
  struct Stage
  {
    __m128d a0, a1, a2, b1, b2, z1, z2;
  };

  // One Biquad::Process in each lane, on state z1 and z2.
  static __m128 RunStage(const Stage& b, __m128d& z1, __m128d& z2, __m128 s) noexcept
  {
    const __m128d x = _mm_cvtps_pd(s);
    const __m128d out = _mm_add_pd(_mm_mul_pd(x, b.a0), z1);
    z1 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(x, b.a1), z2), _mm_mul_pd(out, b.b1));
    z2 = _mm_sub_pd(_mm_mul_pd(x, b.a2), _mm_mul_pd(out, b.b2));
    return _mm_cvtpd_ps(out);
  }

  // One MatchedLowpass::Process in each lane, on state x1, x2, y1, y2.
  __m128d RunLowpass(__m128& x1, __m128& x2, __m128& y1, __m128& y2, __m128 s) const noexcept
  {
    __m128 y = _mm_add_ps(_mm_mul_ps(s, mB0), _mm_mul_ps(x1, mB1));
    y = _mm_add_ps(y, _mm_mul_ps(x2, mB2));
    y = _mm_sub_ps(y, _mm_mul_ps(y1, mA1));
    y = _mm_sub_ps(y, _mm_mul_ps(y2, mA2));
    // The low-pass's flush: 0 < |y| <= 2^-126 becomes +0.
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), y);
    const __m128 tiny = _mm_and_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(0x1p-126f)),
                                   _mm_cmpgt_ps(magnitude, _mm_setzero_ps()));
    y = _mm_andnot_ps(tiny, y);
    x2 = x1;
    x1 = s;
    y2 = y1;
    y1 = y;
    return _mm_cvtps_pd(y);
  }

  // A non-finite sample (a host glitch) leaves non-finite state in every stage it reaches, which
  // would spoil every later output. Cleared at once, the chain gives finite output again from the
  // next finite input on. Finite input never needs it: a stable chain cannot leave finite values,
  // and its output is non-finite whenever a stage's input or state is. Clears the recursive state
  // of each channel whose output c is not finite.
  void ClearNonFinite(__m128d c) noexcept
  {
    alignas(16) double out[2];
    _mm_store_pd(out, c);
    const __m128d keepL = _mm_castsi128_pd(_mm_set_epi64x(0, -1));
    const __m128d keepR = _mm_castsi128_pd(_mm_set_epi64x(-1, 0));
    const __m128d keep = _mm_or_pd(std::isfinite(out[0]) ? keepL : _mm_setzero_pd(),
                                   std::isfinite(out[1]) ? keepR : _mm_setzero_pd());
    for (Stage& b : mStages)
    {
      b.z1 = _mm_and_pd(b.z1, keep);
      b.z2 = _mm_and_pd(b.z2, keep);
    }
    const __m128 keepSingle =
        _mm_castsi128_ps(_mm_set_epi32(0, 0, std::isfinite(out[1]) ? -1 : 0, std::isfinite(out[0]) ? -1 : 0));
    mX1 = _mm_and_ps(mX1, keepSingle);
    mX2 = _mm_and_ps(mX2, keepSingle);
    mY1 = _mm_and_ps(mY1, keepSingle);
    mY2 = _mm_and_ps(mY2, keepSingle);
  }

  Biquad* const (&mLeft)[5];
  Biquad* const (&mRight)[5];
  MatchedLowpass& mLowpassL;
  MatchedLowpass& mLowpassR;
  Stage mStages[5]; // in the order the chain runs them
  __m128 mB0, mB1, mB2, mA1, mA2, mX1, mX2, mY1, mY2;
};
} // namespace

ChannelProcessor::ChannelProcessor() noexcept
    : mDenormalOffset(kDenormalOffset), mLowGainDb(0.0), mHighGainDb(0.0), mPresenceFreqHz(700.0),
      mPresenceGainDb(0.0), mPresenceQ(0.1), mDriveGain(1.0), mOversampleFactor(0), mOversampleLatency(0),
      mActive(1), mLowpassL(), mLowpassR(), mLowpassRateBits(std::bit_cast<uint64_t>(std::nan(""))),
      mLowpassCornerHz(0.0f) // what the search gives for that rate: none
{
  // mLowpassL/R are zeroed here (value-initialised) so that a block before the first reset reads no
  // indeterminate state; the first block designs them.
  for (HalfbandFir* fir : {&mUpsampleFirL, &mUpsampleFirR, &mDownsampleFirL, &mDownsampleFirR})
  {
    fir->offset = kDenormalOffset;
    fir->Reset();
  }
}

void ChannelProcessor::ResetProcessing() noexcept
{
  mLowpassL.Reset();
  mLowpassR.Reset();
  mUpsampleFirL.Reset();
  mUpsampleFirR.Reset();
  mDownsampleFirL.Reset();
  mDownsampleFirR.Reset();
  mLowGainSmoother.SnapTo(mLowGainDb.load(std::memory_order_relaxed));
  mHighGainSmoother.SnapTo(mHighGainDb.load(std::memory_order_relaxed));
  mPresenceGainSmoother.SnapTo(mPresenceGainDb.load(std::memory_order_relaxed));
}

void ChannelProcessor::SetUpBlock(double fs) noexcept
{
  constexpr auto relaxed = std::memory_order_relaxed;

  mLowGainSmoother.SetSampleRate(fs);
  mPresenceGainSmoother.SetSampleRate(fs);
  mHighGainSmoother.SetSampleRate(fs);

  const double highPass = CornerFraction(kHighPassHz, fs);
  mHighPassL.SetAll(kHighpass, highPass, kHighPassQ, kHighPassGainDb);
  mHighPassR.SetAll(kHighpass, highPass, kHighPassQ, kHighPassGainDb);

  const float fsSingle = static_cast<float>(fs);
  const uint64_t rateBits = std::bit_cast<uint64_t>(fs);
  if (rateBits != mLowpassRateBits) [[unlikely]]
  {
    mLowpassRateBits = rateBits;
    mLowpassCornerHz = HighestSoundCornerHz(kLowpassCornerHz, kLowpassQ, fsSingle);
  }
  if (mLowpassCornerHz > 0.0f) [[likely]]
  {
    mLowpassL.Design(mLowpassCornerHz, kLowpassQ, fsSingle);
    mLowpassR.Design(mLowpassCornerHz, kLowpassQ, fsSingle);
  }
  else
  {
    LeaveOut(mLowpassL);
    LeaveOut(mLowpassR);
  }

  const double lowBell = CornerFraction(kLowBellHz, fs);
  mLowBellL.SetAll(kPeak, lowBell, kLowBellQ, mLowGainSmoother.Step(mLowGainDb.load(relaxed)));
  mLowBellR.SetAll(kPeak, lowBell, kLowBellQ, mLowGainSmoother.Step(mLowGainDb.load(relaxed)));
  const double lowDip = CornerFraction(kLowDipHz, fs);
  mLowDipL.SetAll(kPeak, lowDip, kLowDipQ,
                  mLowGainSmoother.Step(mLowGainDb.load(relaxed)) * kLowDipPerLowGain);
  mLowDipR.SetAll(kPeak, lowDip, kLowDipQ,
                  mLowGainSmoother.Step(mLowGainDb.load(relaxed)) * kLowDipPerLowGain);

  const double shelf = CornerFraction(kHighShelfHz, fs);
  mHighShelfL.SetAll(kHighShelf, shelf, kHighShelfQ, mHighGainSmoother.Step(mHighGainDb.load(relaxed)));
  mHighShelfR.SetAll(kHighShelf, shelf, kHighShelfQ, mHighGainSmoother.Step(mHighGainDb.load(relaxed)));

  mPresenceL.SetAll(kPeak, CornerFraction(mPresenceFreqHz.load(relaxed), fs), mPresenceQ.load(relaxed),
                    mPresenceGainSmoother.Step(mPresenceGainDb.load(relaxed)));
  mPresenceR.SetAll(kPeak, CornerFraction(mPresenceFreqHz.load(relaxed), fs), mPresenceQ.load(relaxed),
                    mPresenceGainSmoother.Step(mPresenceGainDb.load(relaxed)));
}

void ChannelProcessor::ProcessAudioBlock(ProcessingHost& host, const double* const* inputs,
                                         double* const* outputs, int32_t nFrames) noexcept
{
  constexpr auto relaxed = std::memory_order_relaxed;

  SetUpBlock(host.SampleRate());

  if (mActive.load(relaxed) == 0)
  {
    const int32_t channels = std::min(host.CountConnectedChannels(), int32_t{2});
    for (int32_t i = 0; i < nFrames; ++i)
      for (int32_t c = 0; c < channels; ++c)
        outputs[c][i] = inputs[c][i];
    if (host.ReportedLatency() != 0) host.ReportLatency(0);
    return;
  }

  ProcessFrames(inputs, outputs, nFrames);

  const int32_t latency = mOversampleLatency.load(relaxed) * mActive.load(relaxed);
  if (latency != host.ReportedLatency()) host.ReportLatency(latency);
}

void ChannelProcessor::ProcessFrames(const double* const* inputs, double* const* outputs,
                                     int32_t nFrames) noexcept
{
  for (int32_t start = 0; start < nFrames; start += kLookAheadFrames)
  {
    const double* chunkInputs[2] = {inputs[0] + start, inputs[1] + start};
    double* chunkOutputs[2] = {outputs[0] + start, outputs[1] + start};
    ProcessChunk(chunkInputs, chunkOutputs, std::min(kLookAheadFrames, nFrames - start));
  }
}

// Two passes over a chunk of frames. The first reads every setting where and as often as the
// per-sample processing does, and runs the drive stage; the second runs the equaliser chains and
// writes the outputs. Only work that reads no setting moves: the up-sampling sums are computed
// ahead, while every frame runs exactly the two phases of oversampling, from the first frame that
// reads a factor of 2 (from the first phase that departs from that pattern, a factor read as
// anything else, the prepared calls up to there are made current and the filters run call by call);
// the kept down-sampling sums and the equaliser chains are computed after the reads.
void ChannelProcessor::ProcessChunk(const double* const* inputs, double* const* outputs,
                                    int32_t nFrames) noexcept
{
  constexpr auto relaxed = std::memory_order_relaxed;
  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];

  // Per frame: the input plus offset, the drive stage's output and the level and bypass settings as
  // read in that frame.
  double xL[kLookAheadFrames], xR[kLookAheadFrames];
  double sDriveL[kLookAheadFrames], sDriveR[kLookAheadFrames];
  struct Levels
  {
    double low, high, presence;
  } levels[kLookAheadFrames];
  bool active[kLookAheadFrames];
  const double offsetBefore = mDenormalOffset;
  double o = offsetBefore;
  for (int32_t i = 0; i < nFrames; ++i)
  {
    o = -o;
    xL[i] = inL[i] + o;
    xR[i] = inR[i] + o;
  }
  mDenormalOffset = o;

  double aheadL[2 * kLookAheadFrames], aheadR[2 * kLookAheadFrames];
  bool lookedAhead = false; // once per chunk
  int32_t aheadFrom = -1;   // first frame of the prepared calls, -1 while none are prepared
  int32_t aheadUsed = 0;    // prepared calls consumed
  const auto dropLookAhead = [&]() noexcept
  {
    mUpsampleFirL.Advance(aheadUsed);
    mUpsampleFirR.Advance(aheadUsed);
    aheadFrom = -1;
  };

  // The down-sampler's kept outputs depend on no setting either: their sums are computed side by
  // side for all frames of the chunk at once, and before the windows move (a Push that slides them).
  int32_t pendingFrame[kLookAheadFrames];
  const double* pendingWindows[2 * kLookAheadFrames];
  double pendingOffsets[2 * kLookAheadFrames];
  int32_t pending = 0;
  const auto computeDownsampled = [&]() noexcept
  {
    if (pending == 0) return;
    // The windows of each filter lie in one run of its slots, oldest first.
    const double* const* w = pendingWindows;
    const int32_t last = 2 * (pending - 1);
    const bool finite = mDownsampleFirL.offset != 0.0 && mDownsampleFirR.offset != 0.0 &&
                        HalfbandFir::AllFinite(w[0] - (kHalfbandTaps - 1), w[last] + 1) &&
                        HalfbandFir::AllFinite(w[1] - (kHalfbandTaps - 1), w[last + 1] + 1);
    // Every frame ran exactly two phases: the windows are every other slot of each filter.
    bool everySecond = finite;
    for (int32_t j = 1; j < pending && everySecond; ++j)
      everySecond = w[2 * j] == w[2 * j - 2] + 2 && w[2 * j + 1] == w[2 * j - 1] + 2;
    double sumsL[kLookAheadFrames], sumsR[kLookAheadFrames];
    if (everySecond)
    {
      HalfbandFir::EverySecondSums(w[0], pending, sumsL);
      HalfbandFir::EverySecondSums(w[1], pending, sumsR);
    }
    else
      // A change of the factor or a non-finite value in the chunk: each sum on its own.
      for (int32_t j = 0; j < pending; ++j)
      {
        sumsL[j] = HalfbandFir::Sum(w[2 * j]);
        sumsR[j] = HalfbandFir::Sum(w[2 * j + 1]);
      }
    for (int32_t j = 0; j < pending; ++j)
    {
      sDriveL[pendingFrame[j]] = sumsL[j] - pendingOffsets[2 * j];
      sDriveR[pendingFrame[j]] = sumsR[j] - pendingOffsets[2 * j + 1];
    }
    pending = 0;
  };

  for (int32_t i = 0; i < nFrames; ++i)
  {
    // The factor is read at the start of the sample and again after every phase.
    int32_t factor = mOversampleFactor.load(relaxed);
    const bool oversampled = factor > 0;
    if (factor == 2 && !lookedAhead)
    {
      lookedAhead = true;
      aheadFrom = i;
      aheadUsed = 0;
      mUpsampleFirL.LookAheadZeroStuffed(xL + i, nFrames - i, aheadL);
      mUpsampleFirR.LookAheadZeroStuffed(xR + i, nFrames - i, aheadR);
    }
    for (int32_t phase = 0; phase < factor; ++phase)
    {
      // Zero stuffing; the doubling restores the level it halves.
      double uL, uR;
      if (aheadFrom >= 0 && phase < 2 && aheadUsed == 2 * (i - aheadFrom) + phase) [[likely]]
      {
        uL = aheadL[aheadUsed];
        uR = aheadR[aheadUsed];
        ++aheadUsed;
      }
      else
      {
        if (aheadFrom >= 0) dropLookAhead();
        uL = mUpsampleFirL.Process(phase == 0 ? xL[i] : 0.0);
        uR = mUpsampleFirR.Process(phase == 0 ? xR[i] : 0.0);
      }
      const double g = mDriveGain.load(relaxed);
      const double wL = Saturate(2.0 * uL, g);
      const double wR = Saturate(2.0 * uR, g);
      if (mDownsampleFirL.Full() || mDownsampleFirR.Full()) [[unlikely]]
        computeDownsampled();
      mDownsampleFirL.Push(wL);
      mDownsampleFirR.Push(wR);
      // Only the first phase's output is kept; the others only enter the delay lines.
      if (phase == 0)
      {
        pendingFrame[pending] = i;
        pendingWindows[2 * pending] = &mDownsampleFirL.delayLine[mDownsampleFirL.newest];
        pendingWindows[2 * pending + 1] = &mDownsampleFirR.delayLine[mDownsampleFirR.newest];
        pendingOffsets[2 * pending] = mDownsampleFirL.offset;
        pendingOffsets[2 * pending + 1] = mDownsampleFirR.offset;
        ++pending;
      }
      factor = mOversampleFactor.load(relaxed);
    }
    // Off, or switched off during this sample: the saturator at the host's rate.
    if (!oversampled || factor == 0)
    {
      // This frame's down-sampled output is not used (it may already have been computed).
      if (pending > 0 && pendingFrame[pending - 1] == i) --pending;
      const double g = mDriveGain.load(relaxed);
      sDriveL[i] = Saturate(xL[i], g);
      sDriveR[i] = Saturate(xR[i], g);
    }

    mLevelCompensation.Update(mLowGainDb.load(relaxed), mHighGainDb.load(relaxed),
                              mPresenceGainDb.load(relaxed));
    levels[i] = {mLevelCompensation.low, mLevelCompensation.high, mLevelCompensation.presence};
    active[i] = mActive.load(relaxed) != 0;
  }
  if (aheadFrom >= 0) dropLookAhead();
  computeDownsampled();

  // The equaliser chains read no setting: they run over the chunk after the drive stage.
  {
    Biquad* const stagesL[5] = {&mLowBellL, &mHighShelfL, &mLowDipL, &mHighPassL, &mPresenceL};
    Biquad* const stagesR[5] = {&mLowBellR, &mHighShelfR, &mLowDipR, &mHighPassR, &mPresenceR};
    StereoChain chains(stagesL, stagesR, mLowpassL, mLowpassR);
    alignas(16) double c[2 * kLookAheadFrames];
    if (!chains.ProcessRun(sDriveL, sDriveR, nFrames, c)) [[unlikely]]
      for (int32_t i = 0; i < nFrames; ++i)
        _mm_store_pd(c + 2 * i, chains.Process(sDriveL[i], sDriveR[i]));
    o = offsetBefore;
    for (int32_t i = 0; i < nFrames; ++i)
    {
      o = -o;
      const double cL = c[2 * i];
      const double cR = c[2 * i + 1];
      const Levels& lc = levels[i];
      const double yL = ((cL * lc.low) * lc.high) * lc.presence;
      const double yR = ((cR * lc.low) * lc.high) * lc.presence;
      if (active[i])
      {
        outL[i] = yL - o;
        outR[i] = yR - o;
      }
      else
      {
        // Bypassed during the block: the dry input minus the offset.
        outL[i] = inL[i] - o;
        outR[i] = inR[i] - o;
      }
    }
  }
}
