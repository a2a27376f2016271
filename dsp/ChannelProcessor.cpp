#include "dsp/ChannelProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/ChannelProcessorReads.h"
#include "dsp/StereoChain.h"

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

void ChannelProcessor::DesignFilters(double fs, const SetUpReadings& r) noexcept
{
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
  mLowBellL.SetAll(kPeak, lowBell, kLowBellQ, mLowGainSmoother.Step(r.lowGainDb[0]));
  mLowBellR.SetAll(kPeak, lowBell, kLowBellQ, mLowGainSmoother.Step(r.lowGainDb[1]));
  const double lowDip = CornerFraction(kLowDipHz, fs);
  mLowDipL.SetAll(kPeak, lowDip, kLowDipQ, mLowGainSmoother.Step(r.lowGainDb[2]) * kLowDipPerLowGain);
  mLowDipR.SetAll(kPeak, lowDip, kLowDipQ, mLowGainSmoother.Step(r.lowGainDb[3]) * kLowDipPerLowGain);

  const double shelf = CornerFraction(kHighShelfHz, fs);
  mHighShelfL.SetAll(kHighShelf, shelf, kHighShelfQ, mHighGainSmoother.Step(r.highGainDb[0]));
  mHighShelfR.SetAll(kHighShelf, shelf, kHighShelfQ, mHighGainSmoother.Step(r.highGainDb[1]));

  mPresenceL.SetAll(kPeak, CornerFraction(r.presenceFreqHz[0], fs), r.presenceQ[0],
                    mPresenceGainSmoother.Step(r.presenceGainDb[0]));
  mPresenceR.SetAll(kPeak, CornerFraction(r.presenceFreqHz[1], fs), r.presenceQ[1],
                    mPresenceGainSmoother.Step(r.presenceGainDb[1]));
}

void ChannelProcessor::ProcessAudioBlock(ProcessingHost& host, const double* const* inputs,
                                         double* const* outputs, int32_t nFrames) noexcept
{
  LiveSettings settings(*this);
  ProcessAudioBlockWith(settings, host, inputs, outputs, nFrames);
}

void ChannelProcessor::AddOffset(const double* const* inputs, Chunk& chunk) noexcept
{
  const double* inL = inputs[0];
  const double* inR = inputs[1];
  chunk.offsetBefore = mDenormalOffset;
  double o = mDenormalOffset;
  for (int32_t i = 0; i < chunk.frames; ++i)
  {
    o = -o;
    chunk.xL[i] = inL[i] + o;
    chunk.xR[i] = inR[i] + o;
  }
  mDenormalOffset = o;
}

ChunkRoad PendingDownsamples::Compute(const HalfbandFir& firL, const HalfbandFir& firR, double* sL,
                                      double* sR) noexcept
{
  // The windows of each filter lie in one run of its slots, oldest first.
  const double* const* w = mWindows;
  const int32_t last = 2 * (mCount - 1);
  const bool finite = firL.offset != 0.0 && firR.offset != 0.0 &&
                      HalfbandFir::AllFinite(w[0] - kHalfbandHistory, w[last] + 1) &&
                      HalfbandFir::AllFinite(w[1] - kHalfbandHistory, w[last + 1] + 1);
  // Every frame ran exactly two phases: the windows are every other slot of each filter.
  bool everySecond = finite;
  for (int32_t j = 1; j < mCount && everySecond; ++j)
    everySecond = w[2 * j] == w[2 * j - 2] + 2 && w[2 * j + 1] == w[2 * j - 1] + 2;
  double sumsL[kChunkFrames], sumsR[kChunkFrames];
  if (everySecond)
  {
    HalfbandFir::EverySecondSums(w[0], mCount, sumsL);
    HalfbandFir::EverySecondSums(w[1], mCount, sumsR);
  }
  else
    // A change of the factor or a non-finite value in the chunk: each sum on its own.
    for (int32_t j = 0; j < mCount; ++j)
    {
      sumsL[j] = HalfbandFir::Sum(w[2 * j]);
      sumsR[j] = HalfbandFir::Sum(w[2 * j + 1]);
    }
  for (int32_t j = 0; j < mCount; ++j)
  {
    sL[mFrame[j]] = sumsL[j] - mOffsets[2 * j];
    sR[mFrame[j]] = sumsR[j] - mOffsets[2 * j + 1];
  }
  mCount = 0;
  return everySecond ? ChunkRoad::kEverySecondSums
         : finite    ? ChunkRoad::kEachSumFinite
                     : ChunkRoad::kEachSumNonFinite;
}

ChunkRoad ChannelProcessor::RunChainsAndWrite(const Chunk& chunk, const double* const* inputs,
                                              double* const* outputs) noexcept
{
  const int32_t n = chunk.frames;
  Biquad* const stagesL[kChainStages] = {&mLowBellL, &mHighShelfL, &mLowDipL, &mHighPassL, &mPresenceL};
  Biquad* const stagesR[kChainStages] = {&mLowBellR, &mHighShelfR, &mLowDipR, &mHighPassR, &mPresenceR};
  StereoChain chains(stagesL, stagesR, mLowpassL, mLowpassR);
  alignas(16) double c[2 * kChunkFrames];
  const bool whole = chains.ProcessRun(chunk.sL, chunk.sR, n, c);
  if (!whole) [[unlikely]]
    for (int32_t i = 0; i < n; ++i)
      _mm_store_pd(c + 2 * i, chains.Process(chunk.sL[i], chunk.sR[i]));
  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];
  double o = chunk.offsetBefore;
  for (int32_t i = 0; i < n; ++i)
  {
    o = -o;
    const double cL = c[2 * i];
    const double cR = c[2 * i + 1];
    const Chunk::Levels& lc = chunk.levels[i];
    const double yL = ((cL * lc.low) * lc.high) * lc.presence;
    const double yR = ((cR * lc.low) * lc.high) * lc.presence;
    if (chunk.active[i])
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
  return whole ? ChunkRoad::kChainRun : ChunkRoad::kChainFrameByFrame;
}
