/*
 * Sets the smoother's pole and step weight from the sample rate.
 */
#include "dsp/ParamSmoother.h"

#include <numbers>

void ParamSmoother::SetSampleRate(double sampleRateHz) noexcept
{
  // At 48000 Hz this is exp(-2 pi / 48), about 0.877.
  a = std::exp(-(2.0 * std::numbers::pi) / (sampleRateHz * 0.001));
  // Weights summing to 1 give unity gain, so a steady target is approached without bias.
  b = 1.0 - a;
}
