#include "dsp/ParamSmoother.h"

void ParamSmoother::SetSampleRate(double sampleRateHz) noexcept
{
  a = std::exp(-6.283185307179586 / (sampleRateHz * 0.001));
  b = 1.0 - a;
}
