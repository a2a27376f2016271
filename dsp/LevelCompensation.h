#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// Output factor for a band gain X in dB: 10^((1 - 10^(X/20)) / 20). The linear difference 1 - G is
// used as decibels, so the factor is not the inverse of the band gain.
inline double LevelCompensationFactor(double gainDb) noexcept
{
  const double linear = std::pow(10.0, gainDb / 20.0);
  return std::pow(10.0, (1.0 - linear) / 20.0);
}

// The three factors of the low, high and presence gains, recomputed only when a gain's bit
// pattern changes (so -0 versus +0 or a NaN cannot return a stale factor).
struct LevelCompensation
{
  uint64_t lowKey = std::bit_cast<uint64_t>(0.0);
  uint64_t highKey = std::bit_cast<uint64_t>(0.0);
  uint64_t presenceKey = std::bit_cast<uint64_t>(0.0);
  double low = LevelCompensationFactor(0.0);
  double high = LevelCompensationFactor(0.0);
  double presence = LevelCompensationFactor(0.0);

  void Update(double lowGainDb, double highGainDb, double presenceGainDb) noexcept
  {
    Refresh(lowKey, low, lowGainDb);
    Refresh(highKey, high, highGainDb);
    Refresh(presenceKey, presence, presenceGainDb);
  }

private:
  static void Refresh(uint64_t& key, double& factor, double gainDb) noexcept
  {
    const uint64_t bits = std::bit_cast<uint64_t>(gainDb);
    if (bits != key) [[unlikely]]
    {
      key = bits;
      factor = LevelCompensationFactor(gainDb);
    }
  }
};
