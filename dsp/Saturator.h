#pragma once

#include <cmath>

// Soft saturation of the drive stage, with driveGain g a linear factor:
// S(x) = (1e-9 sin(v^3) + 0.001 sin(v^2) + tanh(v)) / g, v = g x. |S| <= 1.001000001 / g; the
// sin(v^2) term makes the curve asymmetric. Terms are added left to right.
inline double Saturate(double x, double driveGain) noexcept
{
  const double v = driveGain * x;
  const double v2 = v * v;
  const double v3 = v2 * v;
  return ((1e-9 * std::sin(v3) + 0.001 * std::sin(v2)) + std::tanh(v)) / driveGain;
}
