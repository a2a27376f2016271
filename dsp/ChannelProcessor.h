#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/Biquad.h"
#include "dsp/HalfbandFir.h"
#include "dsp/LevelCompensation.h"
#include "dsp/MatchedLowpass.h"
#include "dsp/ParamSmoother.h"
#include "dsp/ProcessingHost.h"

// The effect's whole signal processing for one instance: drive stage with optional 2x oversampling,
// the equaliser chain of each channel, level compensation, bypass and the latency request.
// All state is held by value; nothing is allocated after construction.
//
// Threads: ProcessAudioBlock and ResetProcessing run on the audio thread (ResetProcessing also on
// the thread that initialises the effect, before audio starts). The nine settings are written by
// the parameter-change hook on other threads; each is an atomic written and read whole with
// relaxed ordering.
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

private:
  void SetUpBlock(double sampleRateHz) noexcept;
  void ProcessFrames(const double* const* inputs, double* const* outputs, int32_t nFrames) noexcept;
  void ProcessChunk(const double* const* inputs, double* const* outputs, int32_t nFrames) noexcept;

  // Level-compensation factors of the gains last read (per frame).
  LevelCompensation mLevelCompensation;
  // Closing low-pass corner for mLowpassRateBits's sample rate: 19100 Hz where that design is
  // sound, lower where it is not, 0 when no corner is (the stage then passes its input).
  uint64_t mLowpassRateBits;
  float mLowpassCornerHz;
};
