/*
 * Computes the five coefficients of a second-order filter from its type, frequency, q and gain.
 * Each setter stores its field and then redesigns all five coefficients through
 * UpdateCoefficients. The constructor designs the filter and also zeroes z1 and z2, while the
 * setters leave them as they were. For the peak and shelf types, a cut uses the reciprocal of the
 * boost of the same size.
 */
#include "dsp/Biquad.h"

#include <cmath>
#include <numbers>

Biquad::Biquad(int32_t type_, double frequency_, double q_, double gainDb_) noexcept
    : type(type_), frequency(frequency_), q(q_), gainDb(gainDb_)
{
  // UpdateCoefficients writes only a0 to b2, so clearing the state after the design gives the same
  // result as clearing it before.
  UpdateCoefficients();
  z1 = 0.0;
  z2 = 0.0;
}

void Biquad::SetAll(int32_t type_, double frequency_, double q_, double gainDb_) noexcept
{
  type = type_;
  frequency = frequency_;
  q = q_;
  gainDb = gainDb_;
  UpdateCoefficients();
}

void Biquad::SetType(int32_t type_) noexcept
{
  type = type_;
  UpdateCoefficients();
}

void Biquad::SetFrequency(double frequency_) noexcept
{
  frequency = frequency_;
  UpdateCoefficients();
}

void Biquad::SetQ(double q_) noexcept
{
  q = q_;
  UpdateCoefficients();
}

void Biquad::SetGain(double gainDb_) noexcept
{
  gainDb = gainDb_;
  UpdateCoefficients();
}

// Every sum is evaluated left to right as grouped here; the results are bit-exact only without
// fused multiply-add (-ffp-contract=off).
void Biquad::UpdateCoefficients() noexcept
{
  // V is the linear amplitude of the gain's magnitude: 6 dB and -6 dB both give V = 10^0.3 ≈
  // 1.995. The sign of the gain is carried by boost alone.
  const double V = std::pow(10.0, std::fabs(gainDb) / 20.0);
  // Worked example: frequency 0.25 gives K = 1. For kLowpass with q 0.707 this gives k ≈ 1.414, n
  // ≈ 0.293, a0 ≈ 0.293 and b1 = 0.
  const double K = std::tan(frequency * std::numbers::pi);
  const double K2 = K * K;
  const bool boost = gainDb >= 0.0; // -0 boosts

  switch (type)
  {
  case kLowpass:
  {
    const double k = K / q;
    const double n = 1.0 / ((k + 1.0) + K2);
    a0 = K2 * n;
    a1 = 2.0 * a0;
    a2 = K2 * n;
    b1 = (2.0 * (K2 - 1.0)) * n;
    b2 = ((1.0 - k) + K2) * n;
    break;
  }
  case kHighpass:
  {
    const double k = K / q;
    const double n = 1.0 / ((k + 1.0) + K2);
    a0 = n;
    a1 = -2.0 * n;
    a2 = n;
    b1 = (2.0 * (K2 - 1.0)) * n;
    b2 = ((1.0 - k) + K2) * n;
    break;
  }
  case kBandpass:
  {
    const double k = K / q;
    const double n = 1.0 / ((k + 1.0) + K2);
    a0 = k * n;
    a1 = 0.0;
    a2 = -a0;
    b1 = (2.0 * (K2 - 1.0)) * n;
    b2 = ((1.0 - k) + K2) * n;
    break;
  }
  case kNotch:
  {
    const double k = K / q;
    const double n = 1.0 / ((k + 1.0) + K2);
    a0 = (K2 + 1.0) * n;
    a1 = (2.0 * (K2 - 1.0)) * n;
    a2 = a0;
    b1 = a1;
    b2 = ((1.0 - k) + K2) * n;
    break;
  }
  case kPeak:
  {
    const double k = (1.0 / q) * K;
    const double v = (V / q) * K;
    // The cut branch swaps k and v between the numerator and the denominator, so its response is
    // exactly 1 over the boost response. At 0 dB, V = 1 and v = k, so the filter is flat.
    if (boost)
    {
      const double n = 1.0 / ((k + 1.0) + K2);
      a0 = ((v + 1.0) + K2) * n;
      a1 = (2.0 * (K2 - 1.0)) * n;
      a2 = ((1.0 - v) + K2) * n;
      b1 = a1;
      b2 = ((1.0 - k) + K2) * n;
    }
    else
    {
      const double n = 1.0 / ((v + 1.0) + K2);
      a0 = ((k + 1.0) + K2) * n;
      a1 = (2.0 * (K2 - 1.0)) * n;
      a2 = ((1.0 - k) + K2) * n;
      b1 = a1;
      b2 = ((1.0 - v) + K2) * n;
    }
    break;
  }
  case kLowShelf:
  {
    const double k = (1.0 / q) * K;
    const double v = (V / q) * K;
    // VK2 is V times K squared; the grouping (K * V) * K is part of the bit-exact order.
    const double VK2 = (K * V) * K;
    if (boost)
    {
      const double n = 1.0 / ((k + 1.0) + K2);
      a0 = ((v + 1.0) + VK2) * n;
      a1 = (2.0 * (VK2 - 1.0)) * n;
      a2 = ((1.0 - v) + VK2) * n;
      b1 = (2.0 * (K2 - 1.0)) * n;
      b2 = ((1.0 - k) + K2) * n;
    }
    else
    {
      const double n = 1.0 / ((v + 1.0) + VK2);
      a0 = ((k + 1.0) + K2) * n;
      a1 = (2.0 * (K2 - 1.0)) * n;
      a2 = ((1.0 - k) + K2) * n;
      b1 = (2.0 * (VK2 - 1.0)) * n;
      b2 = ((1.0 - v) + VK2) * n;
    }
    break;
  }
  case kHighShelf:
  {
    const double k = (1.0 / q) * K;
    const double v = (V / q) * K;
    if (boost)
    {
      const double n = 1.0 / ((k + 1.0) + K2);
      // In the boost branch, V takes the place of the 1 terms of the numerator. The cut branch
      // again uses the reciprocal.
      a0 = ((v + V) + K2) * n;
      a1 = (2.0 * (K2 - V)) * n;
      a2 = ((V - v) + K2) * n;
      b1 = (2.0 * (K2 - 1.0)) * n;
      b2 = ((1.0 - k) + K2) * n;
    }
    else
    {
      const double n = 1.0 / ((v + V) + K2);
      a0 = ((k + 1.0) + K2) * n;
      a1 = (2.0 * (K2 - 1.0)) * n;
      a2 = ((1.0 - k) + K2) * n;
      b1 = (2.0 * (K2 - V)) * n;
      b2 = ((V - v) + K2) * n;
    }
    break;
  }
  default:
    break;
  }
}
