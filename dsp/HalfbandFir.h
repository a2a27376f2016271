#pragma once

#include <array>
#include <cstdint>

// Coefficients c0..c64 of the 129-tap half-band low-pass; c(128 - k) = c(k). Even taps other than
// the centre are zero.
inline constexpr int kHalfbandTaps = 129;
// Values before the newest one that a window holds, and the centre tap (the only even tap not zero).
inline constexpr int kHalfbandHistory = kHalfbandTaps - 1;
inline constexpr int kHalfbandCentre = kHalfbandHistory / 2;
inline constexpr std::array<double, kHalfbandCentre + 1> kHalfbandCoefficients = {
    0.0, -0.000005, 0.0, 0.000012, 0.0, -0.000025, 0.0, 0.000045, 0.0, -0.000075, 0.0, 0.000118,
    0.0, -0.00018,  0.0, 0.000264, 0.0, -0.000377, 0.0, 0.000524, 0.0, -0.000713, 0.0, 0.000954,
    0.0, -0.001255, 0.0, 0.001627, 0.0, -0.002082, 0.0, 0.002635, 0.0, -0.003301, 0.0, 0.004099,
    0.0, -0.005051, 0.0, 0.006187, 0.0, -0.007542, 0.0, 0.009163, 0.0, -0.011119, 0.0, 0.013505,
    0.0, -0.01647,  0.0, 0.020254, 0.0, -0.025272, 0.0, 0.032309, 0.0, -0.043056, 0.0, 0.061915,
    0.0, -0.105047, 0.0, 0.317956, 0.5,
};

// Slots of the delay line. The 129 newest values are a window that moves along the slots, one slot
// per call, and is copied back to the front when it reaches the end (once per 384 calls), so no call
// shifts the history and the windows of successive calls are contiguous.
inline constexpr int kHalfbandLineLength = 512;
// Most calls that LookAheadZeroStuffed can prepare at once.
inline constexpr int kHalfbandMaxLookAhead = kHalfbandLineLength - kHalfbandTaps - 7;

// 129-tap linear-phase half-band FIR for one channel, one sample in and one out per call; group
// delay 64 samples of the rate it runs at. Carries its own anti-denormal offset of magnitude 1e-15,
// negated on every call, added to the stored input and taken off the output.
//
// No constructor: the owner sets offset = 1e-15 and calls Reset before the first Process.
// A non-finite input makes exactly 129 outputs non-finite.
//
// Every output is one sum: (d[0] + d[128]) c0, then + (d[k] + d[128 - k]) c(k) for k = 1..63 in
// this order, then + d[64] c64, with d[k] the value stored k calls ago; Process forms all 64 pair
// sums and 65 products (zero taps included) and nothing is fused, so the output is bit-exact. The
// faster forms below compute several such sums side by side, and where every pair sum of a window is
// finite they leave out the zero taps, whose products cannot change the output's bits: a sum may
// then differ from the full one only in the sign of a zero, which taking off the (non-zero) offset
// erases.
struct HalfbandFir
{
  double offset;
  int32_t newest; // slot of the latest stored value; the window is delayLine[newest - 128 .. newest]
  double delayLine[kHalfbandLineLength];

  double Process(double input) noexcept
  {
    Push(input);
    return Sum(&delayLine[newest]) - offset;
  }

  // The state change of Process without its output, for a call whose output is not used.
  void Push(double input) noexcept
  {
    offset = -offset;
    if (newest == kHalfbandLineLength - 1) [[unlikely]]
      Slide();
    delayLine[++newest] = input + offset;
  }

  // Prepares the next 2 * frames calls of a zero-stuffed interpolation, Process(inputs[0]),
  // Process(0), Process(inputs[1]), Process(0), ..., and writes what they would return to
  // outputs[0 .. 2 * frames - 1], computing the sums side by side (without the zero taps where the
  // windows are finite; over the de-interleaved values where the history is zero-stuffed too). The filter's
  // state does not change (the prepared values lie past the window) until Advance makes the first calls of
  // them current; any other call drops them. frames is at most kHalfbandMaxLookAhead / 2.
  void LookAheadZeroStuffed(const double* inputs, int32_t frames, double* outputs) noexcept;

  // The output sum, before the offset is taken off, of the window whose newest value is newest[0],
  // all taps in the fixed order. A window stays valid while its slot is in the line: until the
  // first Push that finds Full() true.
  static double Sum(const double* newest) noexcept
  {
    const double* d = newest;
    double acc = (d[0] + d[-kHalfbandHistory]) * kHalfbandCoefficients[0];
    for (int k = 1; k < kHalfbandCentre; ++k)
      acc = acc + (d[-k] + d[k - kHalfbandHistory]) * kHalfbandCoefficients[k];
    return acc + d[-kHalfbandCentre] * kHalfbandCoefficients[kHalfbandCentre];
  }
  // True when every value in [first, end) is finite and below 2^1023 in magnitude, so that every sum
  // of two of them is finite as well.
  static bool AllFinite(const double* first, const double* end) noexcept;
  // The sums of Sum for the count windows whose newest values are newest[0], newest[2], ...,
  // newest[2 (count - 1)] (the kept outputs of every other call), computed side by side over the
  // de-interleaved values without the zero taps: every pair sum of the windows must be finite
  // (AllFinite). count is at most kHalfbandMaxLookAhead / 2.
  static void EverySecondSums(const double* newest, int32_t count, double* sums) noexcept;
  bool Full() const noexcept { return newest == kHalfbandLineLength - 1; }

  // Makes the first `calls` prepared calls of LookAheadZeroStuffed current, as if they had been made.
  void Advance(int32_t calls) noexcept
  {
    newest += calls;
    if (calls % 2 != 0) offset = -offset;
  }

  // Clears the history; the offset keeps its sign.
  void Reset() noexcept;

private:
  // Copies the window to the front of the slots.
  void Slide() noexcept;
};
