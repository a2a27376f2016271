#pragma once
// The processing settings in tests: as plain values, stored into and read from a processor.

#include <atomic>
#include <cstdint>
#include <limits>

#include "dsp/ChannelProcessor.h"

// The nine processing settings as plain values, at their start values.
struct Settings
{
  double lowGainDb = 0.0;
  double highGainDb = 0.0;
  double presenceFreqHz = 700.0;
  double presenceGainDb = 0.0;
  double presenceQ = 0.1;
  double driveGain = 1.0;
  int32_t oversampleFactor = 0;
  int32_t oversampleLatency = 0;
  int32_t active = 1;

  bool operator==(const Settings&) const = default;
};

// Stores the settings into the processor's atomics, as the parameter-change hook would.
inline void Apply(ChannelProcessor& p, const Settings& s)
{
  constexpr auto relaxed = std::memory_order_relaxed;
  p.mLowGainDb.store(s.lowGainDb, relaxed);
  p.mHighGainDb.store(s.highGainDb, relaxed);
  p.mPresenceFreqHz.store(s.presenceFreqHz, relaxed);
  p.mPresenceGainDb.store(s.presenceGainDb, relaxed);
  p.mPresenceQ.store(s.presenceQ, relaxed);
  p.mDriveGain.store(s.driveGain, relaxed);
  p.mOversampleFactor.store(s.oversampleFactor, relaxed);
  p.mOversampleLatency.store(s.oversampleLatency, relaxed);
  p.mActive.store(s.active, relaxed);
}

// The settings as the processor holds them, each read whole.
inline Settings SettingsOf(const ChannelProcessor& p)
{
  return {p.mLowGainDb.load(),        p.mHighGainDb.load(),        p.mPresenceFreqHz.load(),
          p.mPresenceGainDb.load(),   p.mPresenceQ.load(),         p.mDriveGain.load(),
          p.mOversampleFactor.load(), p.mOversampleLatency.load(), p.mActive.load()};
}

// One of the nine settings, in the order of Settings.
enum class Setting
{
  kLowGainDb,
  kHighGainDb,
  kPresenceFreqHz,
  kPresenceGainDb,
  kPresenceQ,
  kDriveGain,
  kOversampleFactor,
  kOversampleLatency,
  kActive,
  kCount
};

// One setting of the processor, read as a double.
inline double Read(const ChannelProcessor& p, Setting s)
{
  switch (s)
  {
  case Setting::kLowGainDb:
    return p.mLowGainDb.load();
  case Setting::kHighGainDb:
    return p.mHighGainDb.load();
  case Setting::kPresenceFreqHz:
    return p.mPresenceFreqHz.load();
  case Setting::kPresenceGainDb:
    return p.mPresenceGainDb.load();
  case Setting::kPresenceQ:
    return p.mPresenceQ.load();
  case Setting::kDriveGain:
    return p.mDriveGain.load();
  case Setting::kOversampleFactor:
    return p.mOversampleFactor.load();
  case Setting::kOversampleLatency:
    return p.mOversampleLatency.load();
  case Setting::kActive:
    return p.mActive.load();
  case Setting::kCount:
    break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}
