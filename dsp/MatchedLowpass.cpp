#include "dsp/MatchedLowpass.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kLowestCornerFraction = 0.0625f; // of the sample rate

// Squares and fourth powers are taken as pow in double, as the design was fixed.
double Sq(double x) noexcept
{
  return std::pow(x, 2.0);
}

// Prototype magnitude at w (radians per sample): the quotients are single, the rest double.
float PrototypeGain(float w, float wc, float qw) noexcept
{
  const float r = w / wc;
  const float s = w / qw;
  return static_cast<float>(1.0 / std::sqrt(Sq(1.0 - Sq(r)) + Sq(s)));
}
} // namespace

// Each step's precision is fixed: double unless a value is stored as float. Float arguments of
// std::tan/atan/sqrt/fmin select the single-precision overloads.
void MatchedLowpass::Design(float cornerHz, float q, float sampleRateHz) noexcept
{
  const float wc = static_cast<float>((kTwoPi * cornerHz) / sampleRateHz);
  const float qw = q * wc;
  const double sqrt2Pi = std::sqrt(2.0) * kPi;
  const float g1 = static_cast<float>(2.0 / std::sqrt(Sq(2.0 - Sq(sqrt2Pi / wc)) + Sq(kTwoPi / qw)));

  const double qd = q;
  float omegaS;
  if (qd > std::sqrt(0.5))
  {
    const float twoQ = q + q;
    const float wr = static_cast<float>(wc * std::sqrt(1.0 - 1.0 / Sq(twoQ)));
    omegaS = std::tan(wr * 0.5f);
  }
  else
  {
    const float t = 4.0f / g1;
    const double q2 = Sq(qd);
    const double q4 = std::pow(qd, 4.0);
    const float wm = static_cast<float>(
        wc * std::sqrt(0.5 * (std::sqrt((1.0 - 4.0 * q2) / q4 + t) + (2.0 - 1.0 / (q2 + q2)))));
    const float omegaM = std::tan(wm * 0.5f);
    omegaS = std::fmin(wc * 0.5f, omegaM);
  }

  const float wp = std::atan(omegaS) + std::atan(omegaS);
  const float wz = 2.0f * std::atan(omegaS / std::sqrt(g1));
  const float gp = PrototypeGain(wp, wc, qw);
  const float gz = PrototypeGain(wz, wc, qw);

  const double gp2 = Sq(gp);
  const double gz2 = Sq(gz);
  const double d = gp2 - gz2;
  const float e = g1 - 1.0f;
  const double e2 = Sq(e);
  const float qp = static_cast<float>(std::sqrt(g1 * d / ((gz2 + g1) * e2)));
  const float qz = static_cast<float>(std::sqrt(Sq(g1) * d / (((gp2 + g1) * gz2) * e2)));

  const float tp = (1.0f / qp) * omegaS;
  const float tz = (std::sqrt(g1) / qz) * omegaS;
  const double omegaS2 = Sq(omegaS);
  const float A0 = static_cast<float>((omegaS2 + tp) + 1.0);

  b0 = static_cast<float>((omegaS2 + tz) + g1) / A0;
  b1 = static_cast<float>(2.0 * (omegaS2 - g1)) / A0;
  b2 = static_cast<float>((omegaS2 - tz) + g1) / A0;
  a1 = static_cast<float>(2.0 * (omegaS2 - 1.0)) / A0;
  a2 = static_cast<float>((omegaS2 - tp) + 1.0) / A0;
}

bool IsSoundMatchedLowpass(float cornerHz, float q, float sampleRateHz) noexcept
{
  if (!(cornerHz > 0.0f) || !(cornerHz < 0.5f * sampleRateHz)) return false;
  MatchedLowpass lp{};
  lp.Design(cornerHz, q, sampleRateHz);
  const float c[] = {lp.b0, lp.b1, lp.b2, lp.a1, lp.a2};
  for (float v : c)
    if (!std::isfinite(v)) return false;
  // Both poles strictly inside the unit circle (the stability triangle of 1 + a1 z^-1 + a2 z^-2).
  return std::fabs(lp.a2) < 1.0f && std::fabs(lp.a1) < 1.0f + lp.a2;
}

float HighestSoundCornerHz(float cornerHz, float q, float sampleRateHz) noexcept
{
  if (IsSoundMatchedLowpass(cornerHz, q, sampleRateHz)) return cornerHz;
  // Very low corners are unsound too (the poles crowd z = 1 beyond single precision), so the
  // search starts from a corner well inside the sound range.
  const float lowestCornerHz = sampleRateHz * kLowestCornerFraction;
  if (!(cornerHz > lowestCornerHz) || !IsSoundMatchedLowpass(lowestCornerHz, q, sampleRateHz)) return 0.0f;
  // Positive floats order like their bit patterns: bisect on those, lo sound, hi not.
  uint32_t lo = std::bit_cast<uint32_t>(lowestCornerHz);
  uint32_t hi = std::bit_cast<uint32_t>(cornerHz);
  while (hi - lo > 1)
  {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (IsSoundMatchedLowpass(std::bit_cast<float>(mid), q, sampleRateHz))
      lo = mid;
    else
      hi = mid;
  }
  return std::bit_cast<float>(lo);
}
