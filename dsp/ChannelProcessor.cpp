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

void LeaveOut(MatchedLowpass& f) noexcept
{
  f.b0 = 1.0f;
  f.b1 = 0.0f;
  f.b2 = 0.0f;
  f.a1 = 0.0f;
  f.a2 = 0.0f;
}

// One channel's equaliser chain, copied out of the processor for a chunk so that its state can stay
// in registers. The stages run in another order than they are stored and designed.
struct Chain
{
  Biquad lowBell, highShelf, lowDip, highPass, presence;
  MatchedLowpass lowpass;

  double Process(float s) noexcept
  {
    s = lowBell.Process(s);
    s = highShelf.Process(s);
    s = lowDip.Process(s);
    s = highPass.Process(s);
    s = presence.Process(s);
    const double c = lowpass.Process(s);
    // A non-finite sample (a host glitch) leaves non-finite state in every stage it reaches, which
    // would spoil every later output. Cleared at once, the chain gives finite output again from the
    // next finite input on. Finite input never reaches this: a stable chain cannot leave finite
    // values, and its output is non-finite whenever a stage's input or state is.
    if (!std::isfinite(c)) [[unlikely]]
    {
      for (Biquad* b : {&lowBell, &highShelf, &lowDip, &highPass, &presence})
      {
        b->z1 = 0.0;
        b->z2 = 0.0;
      }
      lowpass.Reset();
    }
    return c;
  }
};
void StoreChain(const Chain& c, Biquad& lowBell, Biquad& highShelf, Biquad& lowDip, Biquad& highPass,
                Biquad& presence, MatchedLowpass& lowpass) noexcept
{
  lowBell = c.lowBell;
  highShelf = c.highShelf;
  lowDip = c.lowDip;
  highPass = c.highPass;
  presence = c.presence;
  lowpass = c.lowpass;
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
  const double* pendingWindows[2 * kLookAheadFrames] = {};
  double pendingOffsets[2 * kLookAheadFrames];
  int32_t pending = 0;
  const auto computeDownsampled = [&]() noexcept
  {
    double sums[2 * kLookAheadFrames];
    HalfbandFir::Sums(pendingWindows, 2 * pending, sums);
    for (int32_t j = 0; j < pending; ++j)
    {
      sDriveL[pendingFrame[j]] = sums[2 * j] - pendingOffsets[2 * j];
      sDriveR[pendingFrame[j]] = sums[2 * j + 1] - pendingOffsets[2 * j + 1];
    }
    pending = 0;
  };

  for (int32_t i = 0; i < nFrames; ++i)
  {
    o = -mDenormalOffset;
    mDenormalOffset = o;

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
      if (oversampled) --pending; // this frame's down-sampled output is not used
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
  Chain chainL{mLowBellL, mHighShelfL, mLowDipL, mHighPassL, mPresenceL, mLowpassL};
  Chain chainR{mLowBellR, mHighShelfR, mLowDipR, mHighPassR, mPresenceR, mLowpassR};
  o = offsetBefore;
  for (int32_t i = 0; i < nFrames; ++i)
  {
    o = -o;
    const double cL = chainL.Process(static_cast<float>(sDriveL[i]));
    const double cR = chainR.Process(static_cast<float>(sDriveR[i]));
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
  StoreChain(chainL, mLowBellL, mHighShelfL, mLowDipL, mHighPassL, mPresenceL, mLowpassL);
  StoreChain(chainR, mLowBellR, mHighShelfR, mLowDipR, mHighPassR, mPresenceR, mLowpassR);
}
