/*
 * Turns one parameter's value into the processor's atomic settings. Integer parameters pick an
 * entry from the tables in ParamSettings.h through TableIndex, while Drive is converted from dB
 * directly.
 */
#include "core/ParamSettings.h"

#include <cmath>

#include "core/Params.h"
#include "dsp/ChannelProcessor.h"

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;

// The whole number an integer parameter holds, when it selects entry 0..size - 1 of a table.
bool TableIndex(double value, size_t size, size_t& index)
{
  // Truncation toward zero; values outside the 32-bit range select nothing.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  // Truncation toward zero: 5.9 gives 5, which is 0 dB in kGainStepsDb, and -0.5 gives 0, so it
  // selects entry 0.
  const int32_t k = int32_t(value);
  if (k < 0 || size_t(k) >= size) return false;
  index = size_t(k);
  return true;
}

} // namespace

void ApplyParamToSettings(int32_t paramIdx, double value, ChannelProcessor& processor) noexcept
{
  // The unsigned cast turns negative indices into large ones, so one comparison rejects both
  // sides. NaN is rejected here because the Drive case has no check of its own.
  if (uint32_t(paramIdx) > uint32_t(kOversample) || std::isnan(value)) return;

  size_t k = 0;
  switch (paramIdx)
  {
  case kLowGain:
    if (TableIndex(value, kGainStepsDb.size(), k)) processor.mLowGainDb.store(kGainStepsDb[k], kRelaxed);
    break;
  case kHighGain:
    if (TableIndex(value, kGainStepsDb.size(), k)) processor.mHighGainDb.store(kGainStepsDb[k], kRelaxed);
    break;
  case kPresenceFreq:
    if (TableIndex(value, kPresenceFreqsHz.size(), k))
      processor.mPresenceFreqHz.store(kPresenceFreqsHz[k], kRelaxed);
    break;
  case kPresenceGain:
    if (TableIndex(value, kPresenceGainsDb.size(), k))
    {
      processor.mPresenceGainDb.store(kPresenceGainsDb[k], kRelaxed);
      processor.mPresenceQ.store(kPresenceQs[k], kRelaxed);
    }
    break;
  case kDrive:
    // From dB to a linear factor: 0 dB gives 1.0, +24 dB about 15.85 and -24 dB about 0.063.
    processor.mDriveGain.store(std::pow(10.0, value / 20.0), kRelaxed);
    break;
  case kBypass:
    if (TableIndex(value, 2, k)) processor.mActive.store(k == 0 ? 1 : 0, kRelaxed);
    break;
  case kOversample:
    if (TableIndex(value, 2, k))
    {
      processor.mOversampleFactor.store(k == 0 ? 0 : kOversampleFactorOn, kRelaxed);
      processor.mOversampleLatency.store(k == 0 ? 0 : kOversampleLatencySamples, kRelaxed);
    }
    break;
  default:
    break;
  }
}
