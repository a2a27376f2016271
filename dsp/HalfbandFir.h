#pragma once

#include <array>

// Coefficients c0..c64 of the 129-tap half-band low-pass; c(128 - k) = c(k). Even taps other than
// the centre are zero.
inline constexpr int kHalfbandTaps = 129;
inline constexpr std::array<double, 65> kHalfbandCoefficients = {
    0.0, -0.000005, 0.0, 0.000012, 0.0, -0.000025, 0.0, 0.000045, 0.0, -0.000075, 0.0, 0.000118,
    0.0, -0.00018,  0.0, 0.000264, 0.0, -0.000377, 0.0, 0.000524, 0.0, -0.000713, 0.0, 0.000954,
    0.0, -0.001255, 0.0, 0.001627, 0.0, -0.002082, 0.0, 0.002635, 0.0, -0.003301, 0.0, 0.004099,
    0.0, -0.005051, 0.0, 0.006187, 0.0, -0.007542, 0.0, 0.009163, 0.0, -0.011119, 0.0, 0.013505,
    0.0, -0.01647,  0.0, 0.020254, 0.0, -0.025272, 0.0, 0.032309, 0.0, -0.043056, 0.0, 0.061915,
    0.0, -0.105047, 0.0, 0.317956, 0.5,
};

// 129-tap linear-phase half-band FIR for one channel, one sample in and one out per call; group
// delay 64 samples of the rate it runs at. Carries its own anti-denormal offset of magnitude 1e-15,
// negated on every call, added to the stored input and taken off the output.
//
// No constructor: the owner sets offset = 1e-15 and calls Reset before the first Process.
// A non-finite input makes exactly 129 outputs non-finite.
struct HalfbandFir
{
  double offset;
  double delayLine[kHalfbandTaps]; // newest first

  // All 64 pair sums and 65 products are formed in this fixed order (zero taps included), so the
  // output is bit-exact.
  double Process(double input) noexcept
  {
    Push(input);
    return Sum() - offset;
  }

  // Process on two blocks (left and right) at once: the same arithmetic for each, with the two
  // sums interleaved so that their dependency chains overlap.
  static void ProcessPair(HalfbandFir& l, HalfbandFir& r, double inputL, double inputR, double& outputL,
                          double& outputR) noexcept
  {
    l.Push(inputL);
    r.Push(inputR);
    double accL = (l.delayLine[0] + l.delayLine[kHalfbandTaps - 1]) * kHalfbandCoefficients[0];
    double accR = (r.delayLine[0] + r.delayLine[kHalfbandTaps - 1]) * kHalfbandCoefficients[0];
    for (int k = 1; k < 64; ++k)
    {
      accL = accL + (l.delayLine[k] + l.delayLine[kHalfbandTaps - 1 - k]) * kHalfbandCoefficients[k];
      accR = accR + (r.delayLine[k] + r.delayLine[kHalfbandTaps - 1 - k]) * kHalfbandCoefficients[k];
    }
    accL = accL + l.delayLine[64] * kHalfbandCoefficients[64];
    accR = accR + r.delayLine[64] * kHalfbandCoefficients[64];
    outputL = accL - l.offset;
    outputR = accR - r.offset;
  }

  // Clears the delay line; the offset keeps its sign.
  void Reset() noexcept;

private:
  // Flips the offset, shifts the line by one place and stores input + offset as the newest value.
  void Push(double input) noexcept
  {
    offset = -offset;
    for (int i = kHalfbandTaps - 1; i > 0; --i)
      delayLine[i] = delayLine[i - 1];
    delayLine[0] = input + offset;
  }

  double Sum() const noexcept
  {
    double acc = (delayLine[0] + delayLine[kHalfbandTaps - 1]) * kHalfbandCoefficients[0];
    for (int k = 1; k < 64; ++k)
      acc = acc + (delayLine[k] + delayLine[kHalfbandTaps - 1 - k]) * kHalfbandCoefficients[k];
    return acc + delayLine[64] * kHalfbandCoefficients[64];
  }
};
