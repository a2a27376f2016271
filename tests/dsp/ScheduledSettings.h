#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/ChannelProcessor.h"
#include "tests/dsp/ReferenceProcessor.h"
#include "tests/dsp/Settings.h"

// A setting taking a new value from a chosen reading of it on: either the read-th reading (from 0,
// counted over the source's life), or the first reading at or after a place (frame, counted over
// the source's blocks, and a ReadPoint), which only the ReferenceProcessor tells.
struct SettingChange
{
  Setting setting;
  int64_t frame;
  int point;
  double value;
  int64_t read = -1; // set when a place is reached
};

// The settings read from a schedule of changes, and a count of the roads the processing took.
// Run through the ReferenceProcessor first, every change by place learns its reading; Changes()
// then gives the schedule by readings alone, which drives ChannelProcessor::ProcessAudioBlockWith
// through exactly the same values.
class ScheduledSettings
{
public:
  explicit ScheduledSettings(const Settings& start, std::vector<SettingChange> changes = {})
      : mValues{start.lowGainDb,
                start.highGainDb,
                start.presenceFreqHz,
                start.presenceGainDb,
                start.presenceQ,
                start.driveGain,
                static_cast<double>(start.oversampleFactor),
                static_cast<double>(start.oversampleLatency),
                static_cast<double>(start.active)},
        mChanges(std::move(changes))
  {
  }

  double LowGainDb() noexcept { return Read(Setting::kLowGainDb); }
  double HighGainDb() noexcept { return Read(Setting::kHighGainDb); }
  double PresenceFreqHz() noexcept { return Read(Setting::kPresenceFreqHz); }
  double PresenceGainDb() noexcept { return Read(Setting::kPresenceGainDb); }
  double PresenceQ() noexcept { return Read(Setting::kPresenceQ); }
  double DriveGain() noexcept { return Read(Setting::kDriveGain); }
  int32_t OversampleFactor() noexcept { return static_cast<int32_t>(Read(Setting::kOversampleFactor)); }
  int32_t OversampleLatency() noexcept { return static_cast<int32_t>(Read(Setting::kOversampleLatency)); }
  int32_t Active() noexcept { return static_cast<int32_t>(Read(Setting::kActive)); }

  void Took(ChunkRoad road) noexcept { ++mRoads[static_cast<size_t>(road)]; }
  void MoveTo(int64_t frame, int point) noexcept
  {
    mFrame = frame;
    mPoint = point;
  }

  const std::vector<SettingChange>& Changes() const { return mChanges; }
  int64_t Taken(ChunkRoad road) const { return mRoads[static_cast<size_t>(road)]; }

private:
  double Read(Setting setting) noexcept
  {
    const int64_t n = mReads[static_cast<size_t>(setting)]++;
    for (SettingChange& c : mChanges)
    {
      if (c.setting != setting) continue;
      const bool reached = c.read < 0 && (mFrame > c.frame || (mFrame == c.frame && mPoint >= c.point));
      if (reached) c.read = n;
      if (c.read == n) mValues[static_cast<size_t>(setting)] = c.value;
    }
    return mValues[static_cast<size_t>(setting)];
  }

  std::array<double, static_cast<size_t>(Setting::kCount)> mValues;
  std::array<int64_t, static_cast<size_t>(Setting::kCount)> mReads{};
  std::array<int64_t, static_cast<size_t>(ChunkRoad::kCount)> mRoads{};
  std::vector<SettingChange> mChanges;
  int64_t mFrame = -1; // no place told: only changes by reading apply
  int mPoint = 0;
};
