#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/Biquad.h"
#include "dsp/HalfbandFir.h"
#include "dsp/LevelCompensation.h"
#include "dsp/MatchedLowpass.h"
#include "dsp/ParamSmoother.h"
#include "dsp/ProcessingHost.h"

// "Oversample" on: phases per input sample.
inline constexpr int32_t kOversampleFactorOn = 2;

// The roads that the processing of a chunk of frames can take, for tests that drive each of them.
enum class ChunkRoad : int32_t
{
  kBlockBypassed,       // Active read as 0 at the block's start: the input copied
  kDirect,              // a frame with oversampling off: the saturator at the host's rate
  kUpsampledAhead,      // a phase whose up-sampled value was computed ahead for the chunk
  kUpsampledPerCall,    // a phase whose up-sampled value is computed call by call
  kLookAheadLeft,       // the prepared up-sampling given up within the chunk
  kSwitchedOff,         // oversampling switched off after a frame's first phase: its pending sum dropped
  kSwitchedOffAfterSum, // the same, with that frame's down-sampled sum already computed
  kSumsBeforeSlide,     // pending down-sampled sums computed before a filter's window slides back
  kEverySecondSums,     // pending sums of every other slot, side by side
  kEachSumFinite,       // pending sums one by one, their windows finite (the slots not every other)
  kEachSumNonFinite,    // pending sums one by one, a window holding a non-finite value
  kChainRun,            // the equaliser chains over the whole chunk at once
  kChainFrameByFrame,   // the equaliser chains frame by frame, clearing non-finite state
  kFrameBypassed,       // Active read as 0 within the block: the dry input minus the offset
  kCount
};

// The effect's whole signal processing for one instance: drive stage with optional 2x oversampling,
// the equaliser chain of each channel, level compensation, bypass and the latency request.
// All state is held by value; nothing is allocated after construction.
//
// Threads: ProcessAudioBlock and ResetProcessing run on the audio thread (ResetProcessing also on
// the thread that initialises the effect, before audio starts). The nine settings are written by
// the parameter-change hook on other threads; each is an atomic written and read whole with
// relaxed ordering.
//
// Each block first designs the filters from the sample rate and the settings (the smoothers
// stepping towards the band gains) and reads Active; at 0 (bypassed) it copies the connected channels.
// Otherwise every frame i computes, in double unless said otherwise:
//  1. o = -(previous offset); x = input + o for each channel.
//  2. Drive stage. F = the factor read at the start of the frame. F <= 0: s = S(x) with the drive
//     read once for the frame. Otherwise phases j = 0, 1, ... run while j < the factor last read
//     (read again after every phase): u = up-sampler(j == 0 ? x : 0), w = S(2 u) with the drive
//     read for the phase, d = down-sampler(w); s = d of phase 0. When the factor read after the
//     phases is 0, s = S(x) instead, the drive read once more.
//  3. Equaliser chain per channel, in single precision between stages: low bell, high shelf, low
//     dip, high-pass, presence bell, then the closing low-pass; a channel whose chain output is not
//     finite has its chain's state cleared.
//  4. The three level factors from the low, high and presence gains read now:
//     y = ((c * fLow) * fHigh) * fPresence.
//  5. Active read now: not 0, out = y - o; 0 (bypassed during the block), out = input - o.
// After the frames the latency (the oversampling latency times Active, both read again) is reported
// when it changed. The plain form of exactly this, the oracle of every road below, is
// the tests' ReferenceProcessor (tests/dsp/ReferenceProcessor.h).
//
// The fast form works in chunks of 64 frames: one pass runs the drive stage and takes every reading
// where and as often as the steps above; the up-sampling sums of a chunk's frames are computed
// ahead while every frame runs exactly two phases, the kept down-sampling sums side by side when
// their windows are every other slot, and the equaliser chains of both channels side by side over
// the chunk; any other pattern takes a slower road to the same bits (ChunkRoad).
class ChannelProcessor
{
public:
  ChannelProcessor() noexcept;

  // inputs and outputs hold two channel pointers each (left, right), every buffer nFrames long.
  // In the mono configuration the second input is silent scratch and the second output scratch.
  void ProcessAudioBlock(ProcessingHost& host, const double* const* inputs, double* const* outputs,
                         int32_t nFrames) noexcept;

  // Clears the closing low-passes and the half-band filters, snaps the smoothers to their targets.
  void ResetProcessing() noexcept;

  // Glide of the three band gains (dB).
  ParamSmoother mLowGainSmoother;
  ParamSmoother mHighGainSmoother;
  ParamSmoother mPresenceGainSmoother;

  // Anti-denormal offset, +1e-15 or -1e-15, sign flipped before every processed frame.
  double mDenormalOffset;

  // Interpolation and decimation filters of the drive stage.
  HalfbandFir mUpsampleFirL;
  HalfbandFir mUpsampleFirR;
  HalfbandFir mDownsampleFirL;
  HalfbandFir mDownsampleFirR;

  // Processing settings, written by the parameter-change hook.
  std::atomic<double> mLowGainDb;          // dB, -15..15 in steps of 3
  std::atomic<double> mHighGainDb;         // dB, -15..15 in steps of 3
  std::atomic<double> mPresenceFreqHz;     // Hz: 700, 1000, 1400, 2000, 3000
  std::atomic<double> mPresenceGainDb;     // dB: 0, 2, 4, 6, 8
  std::atomic<double> mPresenceQ;          // 0.1, 0.2, 0.3, 0.5, 0.7
  std::atomic<double> mDriveGain;          // linear factor of the saturator
  std::atomic<int32_t> mOversampleFactor;  // phases per input sample: 0 (off) or 2
  std::atomic<int32_t> mOversampleLatency; // samples at the host's rate: 0 or 64
  std::atomic<int32_t> mActive;            // 1 processing, 0 bypassed

  // Equaliser filters, in storage order (the chain runs them in another order).
  Biquad mHighPassL;
  Biquad mHighPassR;
  Biquad mLowBellL;
  Biquad mLowBellR;
  Biquad mLowDipL;
  Biquad mLowDipR;
  Biquad mHighShelfL;
  Biquad mHighShelfR;
  Biquad mPresenceL;
  Biquad mPresenceR;

  // Closing low-pass of each chain.
  MatchedLowpass mLowpassL;
  MatchedLowpass mLowpassR;

  // ProcessAudioBlock with the settings read from settings (ChannelProcessorReads.h) instead of
  // the atomics: the tests' road to schedules of values.
  template <class Settings>
  void ProcessAudioBlockWith(Settings& settings, ProcessingHost& host, const double* const* inputs,
                             double* const* outputs, int32_t nFrames) noexcept;

  // The settings as the processing reads them: relaxed loads of the atomics.
  class LiveSettings;

private:
  struct Chunk;
  // The settings that a block's set-up reads, each as often as its designs take it.
  struct SetUpReadings
  {
    double lowGainDb[4], highGainDb[2], presenceFreqHz[2], presenceQ[2], presenceGainDb[2];
  };
  void DesignFilters(double sampleRateHz, const SetUpReadings& readings) noexcept;
  template <class Settings> void SetUpBlock(Settings& settings, double sampleRateHz) noexcept;
  template <class Settings>
  void ProcessChunk(Settings& settings, const double* const* inputs, double* const* outputs,
                    int32_t nFrames) noexcept;
  template <class Settings> void RunDriveStage(Settings& settings, Chunk& chunk) noexcept;
  void AddOffset(const double* const* inputs, Chunk& chunk) noexcept;
  ChunkRoad RunChainsAndWrite(const Chunk& chunk, const double* const* inputs,
                              double* const* outputs) noexcept;

  // Level-compensation factors of the gains last read (per frame).
  LevelCompensation mLevelCompensation;
  // Closing low-pass corner for mLowpassRateBits's sample rate: 19100 Hz where that design is
  // sound, lower where it is not, 0 when no corner is (the stage then passes its input).
  uint64_t mLowpassRateBits;
  float mLowpassCornerHz;
};

class ChannelProcessor::LiveSettings
{
public:
  explicit LiveSettings(const ChannelProcessor& p) noexcept : mP(p) {}
  double LowGainDb() const noexcept { return mP.mLowGainDb.load(std::memory_order_relaxed); }
  double HighGainDb() const noexcept { return mP.mHighGainDb.load(std::memory_order_relaxed); }
  double PresenceFreqHz() const noexcept { return mP.mPresenceFreqHz.load(std::memory_order_relaxed); }
  double PresenceGainDb() const noexcept { return mP.mPresenceGainDb.load(std::memory_order_relaxed); }
  double PresenceQ() const noexcept { return mP.mPresenceQ.load(std::memory_order_relaxed); }
  double DriveGain() const noexcept { return mP.mDriveGain.load(std::memory_order_relaxed); }
  int32_t OversampleFactor() const noexcept { return mP.mOversampleFactor.load(std::memory_order_relaxed); }
  int32_t OversampleLatency() const noexcept { return mP.mOversampleLatency.load(std::memory_order_relaxed); }
  int32_t Active() const noexcept { return mP.mActive.load(std::memory_order_relaxed); }
  static void Took(ChunkRoad) noexcept {}

private:
  const ChannelProcessor& mP;
};
