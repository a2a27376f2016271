#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// One-pole smoother of a gain in dB, stepped a few times per block (not per sample), so its glide
// in time depends on the block size. Used on the audio thread only.
struct ParamSmoother
{
  // Pole of a new smoother, exp(-2 pi / 240); replaced by SetSampleRate before every block.
  double a = std::exp(-0.02617993877991494);
  double b = 1.0 - a;
  double z = 0.0; // unit of the target

  // a = exp(-2 pi / (fs * 0.001)); z is kept.
  void SetSampleRate(double sampleRateHz) noexcept;

  // One step towards target; +-0 and subnormal results become +0.
  double Step(double target) noexcept
  {
    z = a * z + b * target;
    if ((std::bit_cast<uint64_t>(z) & 0x7FF0000000000000ull) == 0) z = 0.0;
    return z;
  }

  // No flush.
  void SnapTo(double value) noexcept { z = value; }
};
