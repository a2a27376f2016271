#pragma once
// The steps of ChannelProcessor's per-block processing that read settings, generic in where they
// read them from: ChannelProcessor::LiveSettings in the processing, a schedule of values in the
// tests. A Settings type gives the nine readings of LiveSettings and Took(ChunkRoad).

#include "dsp/ChannelProcessor.h"
#include "dsp/Saturator.h"

#include <algorithm>

// Frames of a chunk: the up-sampling sums of their calls are computed ahead at once.
inline constexpr int32_t kChunkFrames = 64;
static_assert(2 * kChunkFrames <= kHalfbandMaxLookAhead);

// Per frame of a chunk: the input plus offset, the drive stage's output, and the level factors and
// Bypass setting as read in that frame.
struct ChannelProcessor::Chunk
{
  struct Levels
  {
    double low, high, presence;
  };

  int32_t frames;
  double offsetBefore; // the offset before the chunk's first frame
  double xL[kChunkFrames], xR[kChunkFrames];
  double sL[kChunkFrames], sR[kChunkFrames];
  Levels levels[kChunkFrames];
  bool active[kChunkFrames];
};

// The up-sampler's outputs for the chunk's zero-stuffed calls from the first frame that reads the
// factor on, computed ahead once per chunk (Prepare) and taken call by call while every frame runs
// exactly its two phases (Take); from the first phase that departs from that pattern they are given
// up (Leave: the calls taken so far are made current) and the filters run call by call.
class UpsampleLookAhead
{
public:
  bool Prepared() const noexcept { return mPrepared; }
  bool Active() const noexcept { return mFrom >= 0; }

  void Prepare(HalfbandFir& firL, HalfbandFir& firR, const double* xL, const double* xR, int32_t frame,
               int32_t frames) noexcept
  {
    mPrepared = true;
    mFrom = frame;
    mUsed = 0;
    firL.LookAheadZeroStuffed(xL + frame, frames - frame, mL);
    firR.LookAheadZeroStuffed(xR + frame, frames - frame, mR);
  }

  // True when phase `phase` of frame `frame` is the next prepared call.
  bool Continues(int32_t frame, int32_t phase) const noexcept
  {
    return mFrom >= 0 && phase < kOversampleFactorOn &&
           mUsed == kOversampleFactorOn * (frame - mFrom) + phase;
  }

  void Take(double& uL, double& uR) noexcept
  {
    uL = mL[mUsed];
    uR = mR[mUsed];
    ++mUsed;
  }

  void Leave(HalfbandFir& firL, HalfbandFir& firR) noexcept
  {
    firL.Advance(mUsed);
    firR.Advance(mUsed);
    mFrom = -1;
  }

private:
  bool mPrepared = false;
  int32_t mFrom = -1; // first frame of the prepared calls, -1 while none are
  int32_t mUsed = 0;  // prepared calls taken
  double mL[kOversampleFactorOn * kChunkFrames], mR[kOversampleFactorOn * kChunkFrames];
};

// The down-sampler's kept outputs (first phases) depend on no setting: their sums are computed for
// all pending frames at once, before the windows move (a Push that finds a filter full, when they
// slide back) and at the chunk's end.
class PendingDownsamples
{
public:
  bool Empty() const noexcept { return mCount == 0; }

  // Records the window of the value just pushed into each filter as frame `frame`'s output.
  void Add(int32_t frame, const HalfbandFir& firL, const HalfbandFir& firR) noexcept
  {
    mFrame[mCount] = frame;
    mWindows[2 * mCount] = &firL.delayLine[firL.newest];
    mWindows[2 * mCount + 1] = &firR.delayLine[firR.newest];
    mOffsets[2 * mCount] = firL.offset;
    mOffsets[2 * mCount + 1] = firR.offset;
    ++mCount;
  }

  // Drops frame `frame`'s output if it is still pending; false when it was computed already.
  bool Drop(int32_t frame) noexcept
  {
    if (mCount == 0 || mFrame[mCount - 1] != frame) return false;
    --mCount;
    return true;
  }

  // Writes the pending outputs (at least one) to sL and sR at their frames; returns the road their
  // sums took.
  ChunkRoad Compute(const HalfbandFir& firL, const HalfbandFir& firR, double* sL, double* sR) noexcept;

private:
  int32_t mCount = 0;
  int32_t mFrame[kChunkFrames];
  const double* mWindows[2 * kChunkFrames]; // left and right of each pending frame
  double mOffsets[2 * kChunkFrames];
};

template <class Settings>
void ChannelProcessor::ProcessAudioBlockWith(Settings& settings, ProcessingHost& host,
                                             const double* const* inputs, double* const* outputs,
                                             int32_t nFrames) noexcept
{
  SetUpBlock(settings, host.SampleRate());

  if (settings.Active() == 0)
  {
    settings.Took(ChunkRoad::kBlockBypassed);
    const int32_t channels = std::min(host.CountConnectedChannels(), int32_t{2});
    for (int32_t i = 0; i < nFrames; ++i)
      for (int32_t c = 0; c < channels; ++c)
        outputs[c][i] = inputs[c][i];
    if (host.ReportedLatency() != 0) host.ReportLatency(0);
    return;
  }

  for (int32_t start = 0; start < nFrames; start += kChunkFrames)
  {
    const double* chunkInputs[2] = {inputs[0] + start, inputs[1] + start};
    double* chunkOutputs[2] = {outputs[0] + start, outputs[1] + start};
    ProcessChunk(settings, chunkInputs, chunkOutputs, std::min(kChunkFrames, nFrames - start));
  }

  const int32_t latency = settings.OversampleLatency() * settings.Active();
  if (latency != host.ReportedLatency()) host.ReportLatency(latency);
}

template <class Settings> void ChannelProcessor::SetUpBlock(Settings& settings, double fs) noexcept
{
  // In the order the designs take them: the low gain for the two bells and the two dips, the high
  // gain for the two shelves, the presence bell's frequency, Q and gain for each channel.
  const SetUpReadings r = {
      {settings.LowGainDb(), settings.LowGainDb(), settings.LowGainDb(), settings.LowGainDb()},
      {settings.HighGainDb(), settings.HighGainDb()},
      {settings.PresenceFreqHz(), settings.PresenceFreqHz()},
      {settings.PresenceQ(), settings.PresenceQ()},
      {settings.PresenceGainDb(), settings.PresenceGainDb()}};
  DesignFilters(fs, r);
}

// Two passes over a chunk of frames. The first reads every setting where and as often as the steps
// of the header do and runs the drive stage; the second runs the equaliser chains, which read no
// setting, and writes the outputs.
template <class Settings>
void ChannelProcessor::ProcessChunk(Settings& settings, const double* const* inputs, double* const* outputs,
                                    int32_t nFrames) noexcept
{
  Chunk chunk;
  chunk.frames = nFrames;
  AddOffset(inputs, chunk);
  RunDriveStage(settings, chunk);
  settings.Took(RunChainsAndWrite(chunk, inputs, outputs));
}

template <class Settings> void ChannelProcessor::RunDriveStage(Settings& settings, Chunk& chunk) noexcept
{
  UpsampleLookAhead ahead;
  PendingDownsamples pending;
  for (int32_t i = 0; i < chunk.frames; ++i)
  {
    // The factor is read at the start of the sample and again after every phase.
    int32_t factor = settings.OversampleFactor();
    const bool oversampled = factor > 0;
    if (factor == kOversampleFactorOn && !ahead.Prepared())
      ahead.Prepare(mUpsampleFirL, mUpsampleFirR, chunk.xL, chunk.xR, i, chunk.frames);
    for (int32_t phase = 0; phase < factor; ++phase)
    {
      // Zero stuffing; the doubling restores the level it halves.
      double uL, uR;
      if (ahead.Continues(i, phase)) [[likely]]
      {
        settings.Took(ChunkRoad::kUpsampledAhead);
        ahead.Take(uL, uR);
      }
      else
      {
        settings.Took(ChunkRoad::kUpsampledPerCall);
        if (ahead.Active())
        {
          settings.Took(ChunkRoad::kLookAheadLeft);
          ahead.Leave(mUpsampleFirL, mUpsampleFirR);
        }
        uL = mUpsampleFirL.Process(phase == 0 ? chunk.xL[i] : 0.0);
        uR = mUpsampleFirR.Process(phase == 0 ? chunk.xR[i] : 0.0);
      }
      const double g = settings.DriveGain();
      const double wL = Saturate(2.0 * uL, g);
      const double wR = Saturate(2.0 * uR, g);
      if (mDownsampleFirL.Full() || mDownsampleFirR.Full()) [[unlikely]]
      {
        settings.Took(ChunkRoad::kSumsBeforeSlide);
        if (!pending.Empty())
          settings.Took(pending.Compute(mDownsampleFirL, mDownsampleFirR, chunk.sL, chunk.sR));
      }
      mDownsampleFirL.Push(wL);
      mDownsampleFirR.Push(wR);
      // Only the first phase's output is kept; the others only enter the delay lines.
      if (phase == 0) pending.Add(i, mDownsampleFirL, mDownsampleFirR);
      factor = settings.OversampleFactor();
    }
    // Off, or switched off during this sample: the saturator at the host's rate.
    if (!oversampled || factor == 0)
    {
      if (!oversampled)
        settings.Took(ChunkRoad::kDirect);
      else
        // This frame's down-sampled output is not used (it may already have been computed).
        settings.Took(pending.Drop(i) ? ChunkRoad::kSwitchedOff : ChunkRoad::kSwitchedOffAfterSum);
      const double g = settings.DriveGain();
      chunk.sL[i] = Saturate(chunk.xL[i], g);
      chunk.sR[i] = Saturate(chunk.xR[i], g);
    }

    mLevelCompensation.Update(settings.LowGainDb(), settings.HighGainDb(), settings.PresenceGainDb());
    chunk.levels[i] = {mLevelCompensation.low, mLevelCompensation.high, mLevelCompensation.presence};
    chunk.active[i] = settings.Active() != 0;
    if (!chunk.active[i]) settings.Took(ChunkRoad::kFrameBypassed);
  }
  if (ahead.Active()) ahead.Leave(mUpsampleFirL, mUpsampleFirR);
  if (!pending.Empty()) settings.Took(pending.Compute(mDownsampleFirL, mDownsampleFirR, chunk.sL, chunk.sR));
}
