#pragma once
// Stand-in for the plug-in framework kit: the multi-channel delay line that passes audio through
// while the host's master bypass is on, delayed by the plug-in's latency.

#include <cstdint>
#include <vector>

namespace iplug
{

// Storage is allocated once, at construction, for delays up to kMaxDelaySamples; changing the
// delay and processing allocate nothing (audio thread).
class NChanDelayLine
{
public:
  static constexpr int32_t kMaxDelaySamples = 4096;

  explicit NChanDelayLine(int32_t nChannels);

  // Sets the delay in samples, held within 0..kMaxDelaySamples, and clears the line.
  void SetDelay(int32_t delaySamples) noexcept;
  int32_t Delay() const noexcept { return mDelay; }

  // out[c][i] = the input of channel c delayed by Delay() samples, for c below nChannels (at most
  // the channel count of the line). in and out may be the same buffers.
  void Process(const double* const* inputs, double* const* outputs, int32_t nChannels,
               int32_t nFrames) noexcept;

private:
  // One more than the longest delay, so that a sample is read before its slot is overwritten.
  static constexpr int32_t kLength = kMaxDelaySamples + 1;

  int32_t mNChannels;
  int32_t mDelay = 0;
  int32_t mWritePos = 0;
  std::vector<double> mBuffer; // mNChannels rows of kLength
};

} // namespace iplug
