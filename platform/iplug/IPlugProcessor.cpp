// Stand-in for the plug-in framework kit: the processor part of a plug-in, with its sample rate,
// latency, channel configurations and per-block hooks.

#include "platform/iplug/IPlugProcessor.h"

#include <algorithm>

namespace iplug
{

// The channel I/O text is parsed once here; the latency starts at the configured value until
// ReportLatency replaces it.
IPlugProcessor::IPlugProcessor(const PluginConfig& config)
    : mChannelIO(ParseChannelIO(config.channelIO)), mLatency(config.latency)
{
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::ProcessAudioBlock(const double* const* inputs, double* const* outputs,
                                       int32_t nFrames) noexcept
{
  const int32_t nIn = MaxNChannels(kInput);
  const int32_t nOut = MaxNChannels(kOutput);
  // Loops over the largest output count, not the connected count: with 2 inputs and 4 outputs,
  // outputs 2 and 3 are zeroed.
  for (int32_t c = 0; c < nOut; ++c)
    for (int32_t i = 0; i < nFrames; ++i)
      outputs[c][i] = c < nIn ? inputs[c][i] : 0.0;
}

void IPlugProcessor::ResetProcessing() noexcept {}

void IPlugProcessor::ReportLatency(int32_t latencySamples) noexcept
{
  // Relaxed order is enough because only this value is shared; no other data is published through
  // it.
  mLatency.store(latencySamples, std::memory_order_relaxed);
}

int32_t IPlugProcessor::CountConnectedChannels(ERoute direction) const noexcept
{
  // ERoute values 0 and 1 index the two-element array directly.
  return mConnectedChannels[direction];
}

int32_t IPlugProcessor::MaxNChannels(ERoute direction) const noexcept
{
  return direction == kInput ? mChannelIO.mMaxInputChannels : mChannelIO.mMaxOutputChannels;
}

void IPlugProcessor::SetSampleRate(double sampleRateHz) noexcept
{
  mSampleRateHz.store(sampleRateHz, std::memory_order_relaxed);
}

void IPlugProcessor::SetConnectedChannels(ERoute direction, int32_t nChannels) noexcept
{
  // A host count outside the range is clamped: with a maximum of 2, a count of 6 stores 2 and a
  // count of -1 stores 0.
  mConnectedChannels[direction] = std::clamp(nChannels, 0, MaxNChannels(direction));
}

} // namespace iplug
