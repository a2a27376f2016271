#pragma once

#include <cmath>
#include <complex>

#include "dsp/Biquad.h"
#include "dsp/MatchedLowpass.h"

// Magnitude responses computed from designed coefficients; f is a fraction of the sample rate.
inline double Magnitude(double n0, double n1, double n2, double d1, double d2, double f)
{
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((n0 + n1 * z1 + n2 * z2) / (1.0 + d1 * z1 + d2 * z2));
}

inline double Magnitude(const Biquad& b, double f)
{
  return Magnitude(b.a0, b.a1, b.a2, b.b1, b.b2, f);
}

inline double Magnitude(const MatchedLowpass& m, double f)
{
  return Magnitude(m.b0, m.b1, m.b2, m.a1, m.a2, f);
}

inline double ToDb(double linear)
{
  return 20.0 * std::log10(linear);
}
