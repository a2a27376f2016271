#pragma once

#include <cstdint>

// Response types of a Biquad (int32 codes).
enum BiquadType : int32_t
{
  kLowpass = 0,
  kHighpass = 1,
  kBandpass = 2, // gain 1 at the centre
  kNotch = 3,
  kPeak = 4,      // gainDb at the centre
  kLowShelf = 5,  // gainDb below the corner
  kHighShelf = 6, // gainDb above the corner
};

// Second-order filter: bilinear-transform design with K = tan(pi * frequency), transposed direct
// form II. Coefficients and state are double; the sample enters and leaves in single precision.
// H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2).
//
// The design checks nothing: q must be > 0 and frequency inside (0, 0.5); anything else is the
// caller's error and gives no meaningful filter. An unknown type keeps the previous coefficients.
// One thread at a time designs and runs a record (the audio thread in the plug-in).
struct Biquad
{
  int32_t type = kLowpass;
  double a0 = 1.0;
  double a1 = 0.0;
  double a2 = 0.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double frequency = 0.5; // fraction of the sample rate
  double q = 0.707;
  double gainDb = 0.0; // read by kPeak, kLowShelf and kHighShelf only
  double z1 = 0.0;
  double z2 = 0.0;

  // Passes its input through (as single precision) until first designed.
  Biquad() = default;
  // Designs the filter and clears the state.
  Biquad(int32_t type, double frequency, double q, double gainDb) noexcept;

  // Redesign; the state carries over into the new coefficients.
  void SetAll(int32_t type, double frequency, double q, double gainDb) noexcept;
  void SetType(int32_t type) noexcept;
  void SetFrequency(double frequency) noexcept;
  void SetQ(double q) noexcept;
  void SetGain(double gainDb) noexcept;
  void UpdateCoefficients() noexcept;

  float Process(float input) noexcept
  {
    const double x = input;
    const double out = x * a0 + z1;
    z1 = (x * a1 + z2) - out * b1;
    z2 = x * a2 - out * b2;
    return static_cast<float>(out);
  }
};
