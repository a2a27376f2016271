// Stand-in for the plug-in framework kit: the multi-channel delay line that passes audio through
// while the host's master bypass is on, delayed by the plug-in's latency.

#include "platform/iplug/IPlugDelayLine.h"

#include <algorithm>

namespace iplug
{

NChanDelayLine::NChanDelayLine(int32_t nChannels)
    : mNChannels(std::max(nChannels, 0)), mBuffer(size_t(mNChannels) * size_t(kLength), 0.0)
{
}

void NChanDelayLine::SetDelay(int32_t delaySamples) noexcept
{
  mDelay = std::clamp(delaySamples, 0, kMaxDelaySamples);
  mWritePos = 0;
  std::fill(mBuffer.begin(), mBuffer.end(), 0.0);
}

void NChanDelayLine::Process(const double* const* inputs, double* const* outputs, int32_t nChannels,
                             int32_t nFrames) noexcept
{
  const int32_t channels = std::min(nChannels, mNChannels);
  int32_t writePos = mWritePos;
  for (int32_t c = 0; c < channels; ++c)
  {
    double* line = mBuffer.data() + size_t(c) * size_t(kLength);
    writePos = mWritePos;
    for (int32_t i = 0; i < nFrames; ++i)
    {
      line[writePos] = inputs[c][i];
      int32_t readPos = writePos - mDelay;
      if (readPos < 0) readPos += kLength;
      outputs[c][i] = line[readPos];
      writePos = writePos + 1 == kLength ? 0 : writePos + 1;
    }
  }
  if (channels > 0) mWritePos = writePos;
}

} // namespace iplug
