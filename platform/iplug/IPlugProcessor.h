#pragma once
// Stand-in for the plug-in framework kit: the processor part of a plug-in, with its sample rate,
// latency, channel configurations and per-block hooks.

#include <atomic>
#include <cstdint>

#include "platform/iplug/IPlugChannelIO.h"
#include "platform/iplug/IPlugConfig.h"

namespace iplug
{

enum ERoute
{
  kInput = 0,
  kOutput = 1
};

// Threads: ProcessAudioBlock, ResetProcessing (also at initialisation), ReportLatency and the
// queries run on the audio thread and never allocate, lock or throw.
class IPlugProcessor
{
public:
  static constexpr double kDefaultSampleRateHz = 48000.0;
  static constexpr int32_t kDefaultBlockSize = 512;

  explicit IPlugProcessor(const PluginConfig& config);
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;
  virtual ~IPlugProcessor();

  // inputs and outputs hold MaxNChannels pointers each, every buffer nFrames long. Here each input
  // is copied to its output and any further output is silenced.
  virtual void ProcessAudioBlock(const double* const* inputs, double* const* outputs,
                                 int32_t nFrames) noexcept;
  // Does nothing here.
  virtual void ResetProcessing() noexcept;

  // Hertz.
  double SampleRate() const noexcept { return mSampleRateHz.load(std::memory_order_relaxed); }
  // Samples at the host's rate, as last reported.
  int32_t ReportedLatency() const noexcept { return mLatency.load(std::memory_order_relaxed); }
  // Stores the latency; a format tells its host as well.
  virtual void ReportLatency(int32_t latencySamples) noexcept;
  // Channels that the host has connected in the block being rendered.
  int32_t CountConnectedChannels(ERoute direction) const noexcept;
  // Largest channel count over all configurations.
  int32_t MaxNChannels(ERoute direction) const noexcept;
  const ChannelIOList& GetChannelIO() const noexcept { return mChannelIO; }
  // Frames; grows when the host hands over a longer block.
  int32_t BlockSize() const noexcept { return mBlockSize; }

protected:
  void SetSampleRate(double sampleRateHz) noexcept;
  void SetBlockSize(int32_t nFrames) noexcept { mBlockSize = nFrames; }
  void SetConnectedChannels(ERoute direction, int32_t nChannels) noexcept;

private:
  ChannelIOList mChannelIO;
  std::atomic<double> mSampleRateHz{kDefaultSampleRateHz};
  std::atomic<int32_t> mLatency;
  int32_t mBlockSize = kDefaultBlockSize;
  int32_t mConnectedChannels[2] = {0, 0};
};

} // namespace iplug
