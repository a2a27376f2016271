#include "dsp/ChannelProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/Saturator.h"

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

bool IsFinite(const Biquad& f) noexcept
{
  return std::isfinite(f.z1) && std::isfinite(f.z2);
}

bool IsFinite(const MatchedLowpass& f) noexcept
{
  return std::isfinite(f.x1) && std::isfinite(f.x2) && std::isfinite(f.y1) && std::isfinite(f.y2);
}

void LeaveOut(MatchedLowpass& f) noexcept
{
  f.b0 = 1.0f;
  f.b1 = 0.0f;
  f.b2 = 0.0f;
  f.a1 = 0.0f;
  f.a2 = 0.0f;
}

// One channel's equaliser chain; the stages run in another order than they are stored and designed.
inline double RunChain(float s, Biquad& lowBell, Biquad& highShelf, Biquad& lowDip, Biquad& highPass,
                       Biquad& presence, MatchedLowpass& lowpass) noexcept
{
  s = lowBell.Process(s);
  s = highShelf.Process(s);
  s = lowDip.Process(s);
  s = highPass.Process(s);
  s = presence.Process(s);
  return lowpass.Process(s);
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
  ClearNonFiniteFilterState();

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

// The up-sampling sums depend on no setting: while every frame runs exactly the two phases of
// oversampling, they are computed ahead for the chunk, from the first frame that reads a factor of 2.
// From the first phase that departs from that pattern on (a factor read as anything else), the
// prepared calls up to there are made current and the filters run call by call.
void ChannelProcessor::ProcessChunk(const double* const* inputs, double* const* outputs,
                                    int32_t nFrames) noexcept
{
  constexpr auto relaxed = std::memory_order_relaxed;
  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];

  double xL[kLookAheadFrames], xR[kLookAheadFrames];
  double o = mDenormalOffset;
  for (int32_t i = 0; i < nFrames; ++i)
  {
    o = -o;
    xL[i] = inL[i] + o;
    xR[i] = inR[i] + o;
  }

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

  for (int32_t i = 0; i < nFrames; ++i)
  {
    o = -mDenormalOffset;
    mDenormalOffset = o;

    // The factor is read at the start of the sample and again after every phase.
    double sL = 0.0;
    double sR = 0.0;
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
      // Only the first phase's output is kept; the others only enter the delay lines.
      if (phase == 0)
        HalfbandFir::ProcessPair(mDownsampleFirL, mDownsampleFirR, wL, wR, sL, sR);
      else
      {
        mDownsampleFirL.Push(wL);
        mDownsampleFirR.Push(wR);
      }
      factor = mOversampleFactor.load(relaxed);
    }
    // Off, or switched off during this sample: the saturator at the host's rate.
    if (!oversampled || factor == 0)
    {
      const double g = mDriveGain.load(relaxed);
      sL = Saturate(xL[i], g);
      sR = Saturate(xR[i], g);
    }

    const double cL = RunChain(static_cast<float>(sL), mLowBellL, mHighShelfL, mLowDipL, mHighPassL,
                               mPresenceL, mLowpassL);
    const double cR = RunChain(static_cast<float>(sR), mLowBellR, mHighShelfR, mLowDipR, mHighPassR,
                               mPresenceR, mLowpassR);

    mLevelCompensation.Update(mLowGainDb.load(relaxed), mHighGainDb.load(relaxed),
                              mPresenceGainDb.load(relaxed));
    const LevelCompensation& lc = mLevelCompensation;
    const double yL = ((cL * lc.low) * lc.high) * lc.presence;
    const double yR = ((cR * lc.low) * lc.high) * lc.presence;

    if (mActive.load(relaxed) != 0)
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
  if (aheadFrom >= 0) dropLookAhead();
}

// A non-finite input sample (a host glitch) would otherwise stay in the recursive filters' state
// until the next reset. Finite input never reaches this.
void ChannelProcessor::ClearNonFiniteFilterState() noexcept
{
  for (Biquad* f : {&mHighPassL, &mHighPassR, &mLowBellL, &mLowBellR, &mLowDipL, &mLowDipR, &mHighShelfL,
                    &mHighShelfR, &mPresenceL, &mPresenceR})
    if (!IsFinite(*f)) [[unlikely]]
    {
      f->z1 = 0.0;
      f->z2 = 0.0;
    }
  for (MatchedLowpass* f : {&mLowpassL, &mLowpassR})
    if (!IsFinite(*f)) [[unlikely]]
      f->Reset();
}
