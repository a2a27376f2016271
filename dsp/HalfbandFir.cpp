#include "dsp/HalfbandFir.h"

void HalfbandFir::Reset() noexcept
{
  for (double& v : delayLine)
    v = 0.0;
}
