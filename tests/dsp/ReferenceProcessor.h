#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/Biquad.h"
#include "dsp/HalfbandFir.h"
#include "dsp/MatchedLowpass.h"
#include "dsp/ParamSmoother.h"
#include "dsp/Saturator.h"

// Places of the readings within a frame, in the order the processing takes them. kPhase + j: the
// drive read for phase j and the factor read after it.
namespace ReadPoint
{
inline constexpr int kSetUp = -1;     // the block's set-up and its first reading of Active
inline constexpr int kFrameStart = 0; // the factor read at the start of the frame
inline constexpr int kPhase = 1;
inline constexpr int kFrameEnd = 100; // the drive of the host-rate saturator, the gains, Active
inline constexpr int kBlockEnd = 200; // the latency and Active, on the block's last frame
} // namespace ReadPoint

// Where a settings source without places (ChannelProcessor::LiveSettings, the benchmark's
// constants) is told them: nowhere.
template <class Source>
concept TellsPlaces = requires(Source& s)
{
  s.MoveTo(int64_t{0}, 0);
};

// The per-block processing written out plainly from the steps in dsp/ChannelProcessor.h, one call at
// a time: the oracle for the output bits of every road of ChannelProcessor, and the benchmark's
// bare kernel. It reads each setting from its source where and as often as the processing does,
// and tells a source that follows places (tests/dsp/ScheduledSettings.h) the place of each reading. No
// low-rate rule (rates from 44.1 kHz up) and six powers per frame.
struct ReferenceProcessor
{
  ParamSmoother lowSmoother, highSmoother, presenceSmoother;
  double offset = 1e-15;
  HalfbandFir up[2], down[2];
  Biquad highPass[2], lowBell[2], lowDip[2], shelf[2], presence[2];
  MatchedLowpass lowpass[2] = {};
  int32_t reportedLatency = 0;
  int64_t frame = 0;           // frames of all blocks so far: the place of the readings
  bool compensateLevel = true; // false: the chain output itself, for checks of the factors

  ReferenceProcessor()
  {
    for (HalfbandFir* f : {&up[0], &up[1], &down[0], &down[1]})
    {
      f->offset = 1e-15;
      f->Reset();
    }
  }

  // The processing reset, with the band gains it snaps the smoothers to.
  void Reset(double lowGainDb, double highGainDb, double presenceGainDb)
  {
    for (int c = 0; c < 2; ++c)
    {
      lowpass[c].Reset();
      up[c].Reset();
      down[c].Reset();
    }
    lowSmoother.SnapTo(lowGainDb);
    highSmoother.SnapTo(highGainDb);
    presenceSmoother.SnapTo(presenceGainDb);
  }

  static double Factor(double x) { return std::pow(10.0, (1.0 - std::pow(10.0, x / 20.0)) / 20.0); }

  template <class Source> static void Place(Source& s, int64_t frame, int point)
  {
    if constexpr (TellsPlaces<Source>) s.MoveTo(frame, point);
  }

  template <class Source> void SetUp(Source& s, double fs)
  {
    lowSmoother.SetSampleRate(fs);
    presenceSmoother.SetSampleRate(fs);
    highSmoother.SetSampleRate(fs);
    for (int c = 0; c < 2; ++c)
      highPass[c].SetAll(kHighpass, 1.0 / fs, 0.3, -0.5);
    for (int c = 0; c < 2; ++c)
      lowpass[c].Design(19100.0f, 0.7f, static_cast<float>(fs));
    for (int c = 0; c < 2; ++c)
      lowBell[c].SetAll(kPeak, 5.0 / fs, 0.1, lowSmoother.Step(s.LowGainDb()));
    for (int c = 0; c < 2; ++c)
      lowDip[c].SetAll(kPeak, 500.0 / fs, 0.6, lowSmoother.Step(s.LowGainDb()) * -0.1);
    for (int c = 0; c < 2; ++c)
      shelf[c].SetAll(kHighShelf, 10000.0 / fs, 0.3, highSmoother.Step(s.HighGainDb()));
    for (int c = 0; c < 2; ++c)
    {
      const double fraction = s.PresenceFreqHz() / fs;
      const double q = s.PresenceQ();
      presence[c].SetAll(kPeak, fraction, q, presenceSmoother.Step(s.PresenceGainDb()));
    }
  }

  // One oversampling phase of channel c: the phase input up-sampled, doubled, saturated with drive
  // g and down-sampled.
  double Phase(int c, double input, double g)
  {
    return down[c].Process(Saturate(2.0 * up[c].Process(input), g));
  }

  // The drive stage of the frame `frame`: x (input plus offset) to the saturated samples sat.
  template <class Source> void DriveStage(Source& s, const double x[2], double sat[2])
  {
    Place(s, frame, ReadPoint::kFrameStart);
    const int32_t start = s.OversampleFactor();
    int32_t factor = start;
    for (int32_t phase = 0; phase < factor; ++phase)
    {
      Place(s, frame, ReadPoint::kPhase + phase);
      const double g = s.DriveGain();
      for (int c = 0; c < 2; ++c)
      {
        const double d = Phase(c, phase == 0 ? x[c] : 0.0, g);
        if (phase == 0) sat[c] = d;
      }
      factor = s.OversampleFactor();
    }
    Place(s, frame, ReadPoint::kFrameEnd);
    if (start <= 0 || factor == 0)
    {
      const double g = s.DriveGain();
      for (int c = 0; c < 2; ++c)
        sat[c] = Saturate(x[c], g);
    }
  }

  // The stages of channel c's equaliser chain, in their order.
  double ChainStages(int c, double sat)
  {
    float v = static_cast<float>(sat);
    v = lowBell[c].Process(v);
    v = shelf[c].Process(v);
    v = lowDip[c].Process(v);
    v = highPass[c].Process(v);
    v = presence[c].Process(v);
    return lowpass[c].Process(v);
  }

  // The equaliser chain of channel c; a non-finite output clears its state.
  double Chain(int c, double sat)
  {
    const double out = ChainStages(c, sat);
    if (!std::isfinite(out))
    {
      for (Biquad* b : {&lowBell[c], &shelf[c], &lowDip[c], &highPass[c], &presence[c]})
        b->z1 = b->z2 = 0.0;
      lowpass[c].Reset();
    }
    return out;
  }

  template <class Source>
  void Block(Source& s, double fs, const double* inL, const double* inR, double* outL, double* outR, int n)
  {
    Place(s, frame, ReadPoint::kSetUp);
    SetUp(s, fs);
    if (s.Active() == 0)
    {
      for (int i = 0; i < n; ++i)
      {
        outL[i] = inL[i];
        outR[i] = inR[i];
      }
      reportedLatency = 0;
      frame += n;
      return;
    }
    const double* in[2] = {inL, inR};
    double* out[2] = {outL, outR};
    for (int i = 0; i < n; ++i, ++frame)
    {
      offset = -offset;
      const double x[2] = {inL[i] + offset, inR[i] + offset};
      double sat[2];
      DriveStage(s, x, sat);
      const double chain[2] = {Chain(0, sat[0]), Chain(1, sat[1])};
      Place(s, frame, ReadPoint::kFrameEnd);
      const double fLow = Factor(s.LowGainDb());
      const double fHigh = Factor(s.HighGainDb());
      const double fPresence = Factor(s.PresenceGainDb());
      const bool active = s.Active() != 0;
      for (int c = 0; c < 2; ++c)
      {
        const double y = compensateLevel ? ((chain[c] * fLow) * fHigh) * fPresence : chain[c];
        out[c][i] = active ? y - offset : in[c][i] - offset;
      }
    }
    Place(s, n > 0 ? frame - 1 : frame, n > 0 ? ReadPoint::kBlockEnd : ReadPoint::kSetUp);
    reportedLatency = s.OversampleLatency() * s.Active();
  }
};
